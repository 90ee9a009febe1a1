#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <future>

#include "data/store/integrity.h"

#include "ui/common/handoff.h"

class DBGrid;
class QFrame;
class QAction;
class QLabel;
class QRadioButton;
class QTimer;
class QSqlQueryModel;
class QSqlTableModel;
class QTextBrowser;
class QToolButton;
class MergeProgressDialog;

// The main window: welcome text, the five commands, the exam-turn choice, and the hand-off
// registers through which the dialogs pass their selections.
class Tmainfrm : public QWidget, public Handoff {
    Q_OBJECT
public:
    explicit Tmainfrm(QWidget* parent = nullptr);

    QList<QIcon> ImageList1;
    QTextBrowser* Panel = nullptr;
    QFrame* RzPanel1 = nullptr;
    QFrame* RzToolbar2 = nullptr;
    QToolButton* RzToolButton5 = nullptr;
    QToolButton* tosifimbtn = nullptr;
    QToolButton* inputscorebtn = nullptr;
    QToolButton* exportbtn = nullptr;
    QList<QIcon> ilMenu;
    QRadioButton* R1 = nullptr;
    QRadioButton* R2 = nullptr;
    QRadioButton* R3 = nullptr;
    QLabel* RzLabel5 = nullptr;
    QToolButton* edaribtn = nullptr;
    QToolButton* mergebtn = nullptr;              // brings a teacher's copy into this store
    MergeProgressDialog* mergeprogress = nullptr; // shown while a long merge runs, with its stop button
    QToolButton* headbtn = nullptr;               // the head's tasks with the store's copies, as a menu
    QAction* handoutAction = nullptr;             // makes a teacher's copy that a merge later recognises
    QAction* restoreAction = nullptr;             // puts a backup in place of the store

    // Exam-turn code from the radio buttons at this moment: 1, 2, 3 (0 when none is checked).
    int examTurn() const override;

    void filldbgridR(QSqlQueryModel* Query, DBGrid* dbtable, const QStringList& rptmp,
                     const QStringList& removelist, const QStringList& lenlist);
    void filldbgridR2(QSqlTableModel* table, DBGrid* dbtable, const QStringList& rptmp,
                      const QStringList& removelist, const QStringList& lenlist);

    // The welcome document as shown (fonts resolved to what is installed).
    static QString welcomeHtml();

    // Waits for the store's start-up check and acts on what it found; false when the store is
    // damaged, so that no command reads it as a smaller school.
    bool awaitStoreCheck();

public slots:
    void RzToolButton5Click();
    void tosifimbtnClick();
    void inputscorebtnClick();
    void exportbtnClick();
    void edaribtnClick();
    void mergebtnClick();
    void handoutClick();
    void restoreClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildCommands();
    void buildExamTurn();
    void buildWelcome();
    void wireHandlers();
    void FormCreate();
    void FormShow();
    void explainClosedCommands(bool writable);
    QToolButton* addCommand(const QString& caption, int image, int left, int width);
    void afterFirstPaint();
    void startStoreCheck();
    void settleStoreCheck();
    void enableCommands();

    // The start-up integrity check, run on a thread of its own from the first paint on (or from
    // the first command, whichever comes first) so that the first paint neither waits for it nor
    // shares the processor with it; the commands wait for it.
    bool m_checkDue = false; // the store opened and its check not started yet
    std::future<integrity::Finding> m_check;
    QTimer* m_checkPoll = nullptr;
    bool m_painted = false;
};
