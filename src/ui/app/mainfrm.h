#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "ui/common/handoff.h"

class DBGrid;
class QFrame;
class QLabel;
class QRadioButton;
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

    // Exam-turn code from the radio buttons at this moment: 1, 2, 3 (0 when none is checked).
    int examTurn() const override;

    void filldbgridR(QSqlQueryModel* Query, DBGrid* dbtable, const QStringList& rptmp,
                     const QStringList& removelist, const QStringList& lenlist);
    void filldbgridR2(QSqlTableModel* table, DBGrid* dbtable, const QStringList& rptmp,
                      const QStringList& removelist, const QStringList& lenlist);

    // The welcome document as shown (fonts resolved to what is installed).
    static QString welcomeHtml();

public slots:
    void RzToolButton5Click();
    void tosifimbtnClick();
    void inputscorebtnClick();
    void exportbtnClick();
    void edaribtnClick();
    void mergebtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildCommands();
    void buildExamTurn();
    void buildWelcome();
    void wireHandlers();
    void FormCreate();
    void FormShow();
    QToolButton* addCommand(const QString& caption, int image, int left, int width);
};
