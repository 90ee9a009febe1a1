#pragma once

#include "data/store/restore.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// Lists the backups beside the store, newest first, with what each holds; the one chosen is
// returned to the command, which puts it in place. Copies that are not whole are shown, not offered.
class RestoreDialog : public QDialog {
    Q_OBJECT
public:
    explicit RestoreDialog(const QList<restore::Backup>& backups, QWidget* parent = nullptr);

    // The backup chosen; empty when none.
    QString chosen() const;

    QLabel* note = nullptr;
    QTableWidget* grid = nullptr;
    QPushButton* okbtn = nullptr;
    QPushButton* Cancelbtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildLayout();
    void wireHandlers();
    void selectionChanged();
    QList<restore::Backup> m_backups;
};
