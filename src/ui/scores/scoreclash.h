#pragma once

#include "data/entry/registration.h"
#include "ui/common/choicegrid.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The rows that changed in the store while the score window was open, each with the value in the
// store now and the value in the window, so that the user keeps or replaces each one.
class ScoreClashDialog : public QDialog {
    Q_OBJECT
public:
    ScoreClashDialog(const QList<registration::Row>& rows, const QList<registration::Clash>& clashes,
                     QWidget* parent = nullptr);

    QList<registration::Clash> clashes() const; // with the choices made

    QLabel* note = nullptr;
    ChoiceGrid* grid = nullptr;
    QPushButton* allNowbtn = nullptr;
    QPushButton* allHerebtn = nullptr;
    QPushButton* okbtn = nullptr;
    QPushButton* Cancelbtn = nullptr;

    void setAll(bool takeHere);

private:
    void buildControls(const QList<registration::Row>& rows);
    void buildLayout();
    void wireHandlers();
    QList<registration::Clash> m_clashes;
};
