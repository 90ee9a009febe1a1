/*
 * Lists the classes with their completion for the chosen exam turn and leads from the selected one
 * to score entry, printing or an overview. The mode comes from handoff->command(): FormShow
 * arranges the controls for it and AddbtnClick acts on it. Each showing lists the classes first
 * and counts afterwards, in work the user can stop. The counts are taken again after a window that
 * may have registered scores closes. The class last confirmed or viewed is remembered, and the
 * next listing starts on it.
 */
#include "ui/select/kelasunit.h"

#include "data/common/examturn.h"
#include "data/common/persiantext.h"
#include "data/entry/completion.h"
#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "ui/common/dbgrid.h"
#include "ui/common/forms.h"
#include "ui/common/gridfill.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/offthread.h"
#include "ui/common/polish.h"
#include "ui/common/selectlayout.h"
#include "ui/common/tabchain.h"
#include "ui/common/uiport.h"
#include "ui/overview/classoverview.h"
#include "ui/overview/schooloverview.h"
#include "ui/report/reportrun.h"
#include "ui/select/studentunit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlRecord>

Tkelasfrm::Tkelasfrm(QWidget* parent) : LazyDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("kelasfrm"),
                               .title = QStringLiteral("انتخاب کلاس "),
                               .size = QSize(590, 454),
                               .flags = polish::FixedDialog,
                               .font = polish::windowFont()});

    // Both belong to the dialog and exist from construction on, before build() makes the controls.
    Query = new CountedList(this);
    report = new ReportRunner(this);
}

void Tkelasfrm::build()
{
    buildControls();
    wireHandlers();
    setTabChain({DBTable, R1, R2, overviewbtn, schoolbtn, tarahi, allbtn, Addbtn, RzBitBtn1});
    // The button handlers read this member only when clicked, so it may be set after they are
    // wired. The school view is reached through it too.
    overview = new ClassOverviewDialog(this);
}

void Tkelasfrm::buildControls()
{
    RzPanel1 = selectlayout::gradientPanel(this, QRect(128, 0, 462, 454));
    RzGroupBox1 = new QGroupBox(RzPanel1);
    RzGroupBox1->setGeometry(0, 0, 462, 454);
    // The untitled box keeps no band for a title: the list's titles stand at its top.
    DBTable = selectlayout::listGrid(RzGroupBox1, QRect(1, 1, 460, 452));

    RzGroupBox2 = new QGroupBox(this);
    RzGroupBox2->setGeometry(0, 0, 128, 454);
    ng = new QGroupBox(QStringLiteral("نحوه ورود نمرات"), RzGroupBox2);
    ng->setGeometry(0, 14, 123, 91);
    R1 = new QRadioButton(QStringLiteral("به صورت گروهی "), ng);
    // Clear of the frame under the title, which the Persian face makes tall.
    R1->setGeometry(10, 34, 102, 20);
    R2 = new QRadioButton(QStringLiteral("به صورت انفرادی"), ng);
    R2->setGeometry(10, 62, 102, 20);
    // Checked before wireHandlers connects toggled, so this default does not reach
    // handoff->groupEntry; a later change does.
    R1->setChecked(true);
    examlabel = polish::examTurnLabel(RzGroupBox2, QRect(4, 112, 119, 40));
    tarahi = new QCheckBox(QStringLiteral("طراحی"), RzGroupBox2);
    tarahi->setGeometry(70, 335, 52, 15);

    Addbtn = selectlayout::confirmButton(RzGroupBox2);
    RzBitBtn1 = selectlayout::cancelButton(RzGroupBox2);
    allbtn = new QPushButton(images::icon(images::Print), QStringLiteral("PDF همه کلاس ها"), RzGroupBox2);
    allbtn->setGeometry(10, 290, 112, 37);
    allbtn->setToolTip(QStringLiteral("کارنامه همه کلاس ها برای نوبت انتخاب شده، هر کلاس در یک فایل PDF"));
    // Hidden until FormShow knows the mode; the school button below starts the same way.
    allbtn->setVisible(false);
    overviewbtn = new QPushButton(QStringLiteral("نمای کلی کلاس"), RzGroupBox2);
    overviewbtn->setGeometry(10, 160, 112, 37);
    overviewbtn->setToolTip(QStringLiteral("سطح ها و توصیف های کلاس انتخاب شده برای نوبت انتخاب شده"));
    schoolbtn = new QPushButton(QStringLiteral("نمای کلی مدرسه"), RzGroupBox2);
    schoolbtn->setGeometry(10, 202, 112, 37);
    schoolbtn->setVisible(false);
    // Buttons in a QDialog are auto-default from the start, so Enter could go to one of these
    // views; this keeps them from becoming the default button.
    for (QPushButton* b : {overviewbtn, schoolbtn})
        b->setAutoDefault(false);
}

void Tkelasfrm::wireHandlers()
{
    // The score window reads the entry mode from the registers, not from this dialog.
    connect(R1, &QRadioButton::toggled, this, [](bool group) {
        // R2 needs no handler of its own: the two buttons share a parent and exclude each other,
        // so choosing R2 unchecks R1 and sends false here.
        if (handoff)
            handoff->groupEntry = group;
    });
    selectlayout::connectButtons(this);
    connectGuarded(allbtn, &QPushButton::clicked, this, [this] { report->writeSchool(handoff->examTurn()); });
    connectGuarded(overviewbtn, &QPushButton::clicked, this, [this] { overviewbtnClick(); });
    connectGuarded(schoolbtn, &QPushButton::clicked, this, [this] { overview->schoolfrm->showSchool(); });
}

// Titles go by column position. The fifth belongs to the count column that kelasspro appends, so a
// change to the listed columns must be matched here.
QStringList Tkelasfrm::classListTitles()
{
    return {QStringLiteral("کدپایه"), QStringLiteral("پایه"), QStringLiteral("کد کلاس"),
            QStringLiteral("کلاس"), QStringLiteral("سطح داده شده")};
}

void Tkelasfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window sends a spontaneous event; skipping it avoids listing and
    // counting everything again.
    if (!event->spontaneous()) {
        DBTable->setFocus();
        guarded([this] { FormShow(); });
    }
}

void Tkelasfrm::FormShow()
{
    polish::showExamTurn(examlabel, handoff->examTurn());
    // In print mode there is no entry mode above the exam turn: it and the views move up.
    const int top = handoff->command() == Command::ScoreEntry ? 112 : 24;
    // The views keep their distance from the label: with top 112 the buttons stand at 160 and 202,
    // as buildControls placed them, and with top 24 at 72 and 114.
    examlabel->move(examlabel->x(), top);
    overviewbtn->move(overviewbtn->x(), top + 48);
    schoolbtn->move(schoolbtn->x(), top + 90);
    // One dialog serves both modes in turn, so each branch sets the same controls in full; one
    // left out would keep its state from the previous showing.
    if (handoff->command() == Command::ScoreEntry) {
        ng->setVisible(true);
        tarahi->setVisible(false);
        allbtn->setVisible(false);
        schoolbtn->setVisible(false);
        Addbtn->setText(QStringLiteral("تایید"));
        Addbtn->setIcon(images::icon(images::Confirm));
    } else if (handoff->command() == Command::ReportOutput) {
        ng->setVisible(false);
        tarahi->setVisible(true);
        allbtn->setVisible(true);
        schoolbtn->setVisible(true);
        Addbtn->setText(QStringLiteral("چاپ"));
        Addbtn->setIcon(images::icon(images::Print));
    }
    kelasspro();
}

void Tkelasfrm::kelasspro()
{
    Query->clear();
    store::openModel(Query, entry::classListStatement());
    // Grade and class code together form the key that ties a count to its row. The column is added
    // before fillGrid so that the grid gives it the last title.
    Query->addCountColumn({QStringLiteral("gradeid"), QStringLiteral("ClassCode")}, CountedList::Show::Done);
    fillGrid(Query, DBTable, classListTitles(), {QStringLiteral("gradeid")}, {});
    // The list starts on the class chosen last, in either mode.
    const QSqlRecord fields = Query->record();
    for (int row = 0; row < Query->rowCount(); ++row)
        if (Query->index(row, fields.indexOf(QStringLiteral("gradeid"))).data().toString() == m_lastGrade &&
            Query->index(row, fields.indexOf(QStringLiteral("ClassCode"))).data().toString() == m_lastClass) {
            // Both fields had to match. If the remembered class is no longer listed, the loop ends
            // without moving the cursor.
            DBTable->setCurrentRow(row);
            DBTable->scrollTo(DBTable->currentIndex());
            break;
        }
    // The classes are listed even when the score rows cannot be counted.
    countpro();
}

void Tkelasfrm::countpro()
{
    // Every score row of the school of the turn is counted: a second at a large school.
    const QString statement = completion::classStatement(handoff->examTurn());
    // The statement is made before the work starts, so the work itself does not read handoff. Its
    // result lands in this local, and the model changes only after run returns true.
    QHash<QString, completion::Count> counts;
    if (!offthread::run(this, windowTitle().trimmed(),
                        QStringLiteral("شمارش ردیف های سطح داده شده هر کلاس ..."),
                        [&](Progress&) { counts = completion::counts(statement); }))
        return; // stopped: the classes stay listed with what was counted before
    Query->setCounts(counts);
    DBTable->resizeColumnToContents(Query->countColumn());
}

void Tkelasfrm::AddbtnClick()
{
    // An empty list leaves nothing to confirm.
    if (DBTable->currentRow() < 0)
        return;
    // Done before the check for score rows, so a class refused below is still the one the next
    // listing starts on.
    rememberClass();
    if (handoff->command() == Command::ScoreEntry) {
        // A class without score rows of the turn would open an empty list with nothing to confirm.
        if (Query->countAt(DBTable->currentRow()).rows == 0) {
            // The test is on the total, not on the finished part: a class with 30 rows and no
            // level yet goes on, one with 0 rows stops here.
            ui().message(this,
                         noPupilsText(DBTable->fieldText(QStringLiteral("ClassName")),
                                      DBTable->fieldText(QStringLiteral("ClassCode")), handoff->examTurn()));
            return;
        }
        // The class is handed over before studentfrm opens, and the counts are read again once it
        // closes, since scores may have been registered meanwhile.
        handoff->chooseClass(
            {DBTable->fieldText(QStringLiteral("gradeid")), DBTable->fieldText(QStringLiteral("ClassCode")),
             DBTable->fieldText(QStringLiteral("Grade")), DBTable->fieldText(QStringLiteral("ClassName"))});
        showModal(studentfrm);
        countpro();
    }
    // The class code comes before the grade here, the reverse of chooseClass and setClass. These
    // are all strings, so a swap would compile unnoticed.
    if (handoff->command() == Command::ReportOutput)
        report->run(
            DBTable->fieldText(QStringLiteral("ClassCode")), DBTable->fieldText(QStringLiteral("gradeid")),
            DBTable->fieldText(QStringLiteral("ClassName")), handoff->examTurn(), tarahi->isChecked());
}

void Tkelasfrm::overviewbtnClick()
{
    if (DBTable->currentRow() < 0)
        return;
    rememberClass();
    // The overview must know its class before it is shown.
    overview->setClass(
        DBTable->fieldText(QStringLiteral("gradeid")), DBTable->fieldText(QStringLiteral("ClassCode")),
        DBTable->fieldText(QStringLiteral("Grade")), DBTable->fieldText(QStringLiteral("ClassName")));
    showModal(overview);
    // Scores registered from the overview change the completion column.
    countpro();
}

void Tkelasfrm::rememberClass()
{
    // Reads the current row, so callers first make sure there is one.
    m_lastGrade = DBTable->fieldText(QStringLiteral("gradeid"));
    m_lastClass = DBTable->fieldText(QStringLiteral("ClassCode"));
}

QString Tkelasfrm::noPupilsText(const QString& className, const QString& classCode, int exam)
{
    // Both values go into a single arg call, which replaces the markers in one pass, so a class
    // name that itself contains %2 is shown as it stands.
    return QStringLiteral("کلاس «%1» در %2 دانش آموزی برای ورود نمره ندارد.")
        .arg(persian::classLabel(className, classCode), examturn::name(exam));
}

void Tkelasfrm::RzBitBtn1Click()
{
    // The remembered class stays the last one confirmed or viewed, not the row merely under the
    // cursor.
    reject();
}
