#pragma once

#include "data/merge/merge.h"
#include "ui/common/choicegrid.h"

#include <QDialog>

class QLabel;
class QPushButton;

// Lists the rows entered differently in this copy and in a teacher's copy, side by side, and lets
// the user keep this copy's value or take the other's, row by row or all at once.
class MergeDialog : public QDialog {
    Q_OBJECT
public:
    explicit MergeDialog(const merge::Plan& plan, QWidget* parent = nullptr);

    merge::Plan plan() const; // with the choices made

    QLabel* note = nullptr;
    ChoiceGrid* grid = nullptr;
    QPushButton* allOursbtn = nullptr;
    QPushButton* allTheirsbtn = nullptr;
    QPushButton* okbtn = nullptr;
    QPushButton* Cancelbtn = nullptr;

    void setAll(bool takeTheirs);

private:
    void buildGrid();
    void buildControls();
    void buildLayout();
    void wireHandlers();
    merge::Plan m_plan;
};
