/*
 * Lists the courses or the pupils of the class held in handoff and passes the confirmed row on to
 * the score window. Each program-made show runs FormShow, which reads the mode from the radio
 * buttons of kelasfrm and calls coursepro or studentpro. Both set m_counts and then go through
 * fillList, which loads Query, has countpro fill its count column and hands it to the grid.
 * AddbtnClick writes the choice back into handoff, runs the score window and counts again.
 */
#include "ui/select/studentunit.h"

#include "data/entry/completion.h"
#include "data/entry/statements.h"
#include "data/overview/trend.h"
#include "data/store/localdb.h"
#include "ui/common/dbgrid.h"
#include "ui/common/forms.h"
#include "ui/common/gridfill.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/modal.h"
#include "ui/common/polish.h"
#include "ui/common/selectlayout.h"
#include "ui/common/tabchain.h"
#include "ui/overview/trendtab.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace {

// The rows of a course or pupil that still have no level.
QString missingTitle()
{
    return QStringLiteral("مانده");
}

} // namespace

Tstudentfrm::Tstudentfrm(QWidget* parent) : LazyDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("studentfrm"),
                               .title = QStringLiteral("انتخاب دانش آموزان"),
                               .size = QSize(590, 454), // covers the class dialog under it
                               .flags = polish::FixedDialog,
                               .font = polish::windowFont()});

    Query = new CountedList(this);
}

// The controls must exist before wireHandlers connects them and setTabChain orders them.
void Tstudentfrm::build()
{
    buildControls();
    wireHandlers();
    setTabChain({filteredt, DBTable, trendbtn, Addbtn, RzBitBtn1});
}

void Tstudentfrm::buildControls()
{
    // The list panel takes what the 128 px button column leaves of the window: 128 + 462 = 590.
    RzPanel1 = selectlayout::gradientPanel(this, QRect(128, 0, 462, 454));
    RzGroupBox1 = new QGroupBox(RzPanel1);
    RzGroupBox1->setGeometry(0, 0, 462, 454);
    RzToolbar1 = new QFrame(RzGroupBox1);
    RzToolbar1->setGeometry(1, 14, 460, 25);
    RzToolbar1->setFrameShape(QFrame::NoFrame);
    filteredt = new QLineEdit(RzToolbar1);
    filteredt->setObjectName(QStringLiteral("filteredt"));
    filteredt->setGeometry(85, 2, 363, 21);
    filteredt->setClearButtonEnabled(true);
    filteredt->installEventFilter(this);
    // Starts right under the filter bar: 14 + 25 = 39.
    DBTable = selectlayout::listGrid(RzGroupBox1, QRect(1, 39, 460, 414));

    RzGroupBox2 = new QGroupBox(this);
    RzGroupBox2->setGeometry(0, 0, 128, 454);
    examlabel = polish::examTurnLabel(RzGroupBox2, QRect(4, 14, 120, 40));
    operations = selectlayout::operationsBox(RzGroupBox2);
    trendbtn = new QPushButton(QStringLiteral("روند نوبت ها"), operations);
    trendbtn->setObjectName(QStringLiteral("trendbtn"));
    trendbtn->setGeometry(10, 322, 112, 32);
    // A push button in a QDialog is auto-default unless told otherwise, so Enter could press this
    // one instead of the confirm button.
    trendbtn->setAutoDefault(false);
    trendbtn->setToolTip(QStringLiteral("سطح این دانش آموز در هر درس در سه نوبت"));
    Addbtn = selectlayout::confirmButton(operations);
    RzBitBtn1 = selectlayout::cancelButton(operations);
    selectlayout::fitOperations(operations);
}

void Tstudentfrm::wireHandlers()
{
    selectlayout::connectButtons(this);
    connectGuarded(trendbtn, &QPushButton::clicked, this, [this] { trendpro(); });
    // Also fires when fillList clears a typed word, which lifts the row filter along with the
    // text.
    connectGuarded(filteredt, &QLineEdit::textChanged, this,
                   [this](const QString& t) { DBTable->setRowFilter(t); });
    DBTable->installEventFilter(this);
}

void Tstudentfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as on restoring a minimized
    // window; reloading then would lose the typed filter and the current row.
    if (!event->spontaneous()) {
        DBTable->setFocus();
        guarded([this] { FormShow(); });
    }
}

void Tstudentfrm::FormShow()
{
    polish::showExamTurn(examlabel, handoff->examTurn());
    // The trend belongs to one pupil, so the button shows in pupil mode only; the box is fitted
    // again because its set of visible buttons may have changed.
    trendbtn->setVisible(kelasfrm->R2->isChecked());
    selectlayout::fitOperations(operations);
    if (kelasfrm->R1->isChecked())
        coursepro();
    if (kelasfrm->R2->isChecked())
        studentpro();
}

void Tstudentfrm::coursepro()
{
    // Set before fillList, which calls countpro and so needs the statement that matches the new
    // list.
    m_counts = completion::courseStatement;
    fillList(entry::courseListStatement,
             {QStringLiteral("کد درس"), QStringLiteral("نام درس"), missingTitle()},
             QStringLiteral("courseCode"), {QStringLiteral("courseCode"), QStringLiteral("coursename")});
}

void Tstudentfrm::studentpro()
{
    m_counts = completion::pupilStatement;
    fillList(entry::studentListStatement,
             {QStringLiteral("کد دانش آموز"), QStringLiteral("نام"), QStringLiteral("نام خانوادگی"),
              missingTitle()},
             QStringLiteral("StudentCode"),
             {QStringLiteral("StudentCode"), QStringLiteral("FirstName"), QStringLiteral("LastName")});
}

// Loads one list from the given statement. keyField ties the counts to the rows, filterFields are
// the columns the typed word is matched against, and the last title is that of the count column.
void Tstudentfrm::fillList(Statement statement, const QStringList& titles, const QString& keyField,
                           const QStringList& filterFields)
{
    const ClassChoice cls = handoff->chosenClass();
    // Each list starts unfiltered: a word typed for another class or mode would hide its rows.
    filteredt->clear();
    DBTable->setFilterFields(filterFields);
    // Emptied before the blank check, so that without a class no rows of an earlier one stay
    // behind.
    Query->clear();
    // No class handed over: no list.
    if (cls.isBlank())
        return;
    store::openModel(Query, statement(cls.gradeCode, cls.classCode, handoff->examTurn()));
    // Must precede countpro, which returns early while Query has no count column.
    Query->addCountColumn({keyField}, CountedList::Show::Missing);
    countpro();
    fillGrid(Query, DBTable, titles, {QStringLiteral("gradeid")}, {});
}

// Runs the count query for the same class and turn as the list and sets only the counts. It does
// nothing before a first list has chosen m_counts, without a count column or with a blank class.
void Tstudentfrm::countpro()
{
    const ClassChoice cls = handoff->chosenClass();
    if (!m_counts || Query->countColumn() < 0 || cls.isBlank())
        return;
    Query->setCounts(completion::counts(m_counts(cls.gradeCode, cls.classCode, handoff->examTurn())));
}

void Tstudentfrm::AddbtnClick()
{
    // Nothing listed, or every row filtered away: nothing to confirm.
    if (DBTable->currentRow() < 0)
        return;
    // Dropped first, so that an earlier choice does not remain if neither mode is checked.
    handoff->selectedstr2.clear();
    if (kelasfrm->R1->isChecked())
        handoff->chooseCourse(DBTable->fieldText(QStringLiteral("CourseCode")),
                              DBTable->fieldText(QStringLiteral("CourseName")));
    if (kelasfrm->R2->isChecked())
        handoff->choosePupil(DBTable->fieldText(QStringLiteral("StudentCode")),
                             DBTable->fieldText(QStringLiteral("FirstName")),
                             DBTable->fieldText(QStringLiteral("LastName")));
    showModal(inputscorefrm);
    // Scores registered in the window just closed may have changed how many rows still lack a
    // level.
    countpro();
}

void Tstudentfrm::trendpro()
{
    const ClassChoice cls = handoff->chosenClass();
    if (!kelasfrm->R2->isChecked() || DBTable->currentRow() < 0 || cls.isBlank())
        return;
    // The codes are texts in handoff but numbers here; a text that is not a number becomes 0.
    const overview::ClassTrend t =
        overview::loadTrend(cls.gradeCode.trimmed().toInt(), cls.classCode.trimmed().toInt());
    const int pupil = t.pupilIndex(DBTable->fieldText(QStringLiteral("StudentCode")).toLongLong());
    // The trend is loaded separately from the list, so the current pupil may have no entry in it;
    // then no dialog opens.
    if (pupil < 0)
        return;
    // The dialog and its trend are locals, so showModal has to last until the dialog is closed.
    TrendPupilDialog dialog(t, pupil, this);
    showModal(&dialog);
}

void Tstudentfrm::RzBitBtn1Click()
{
    reject();
}

// Sees the events of both filteredt and DBTable, on which it is installed. Returning true stops an
// event that routeListKeys has handled; the others go on as usual.
bool Tstudentfrm::eventFilter(QObject* watched, QEvent* event)
{
    if (selectlayout::routeListKeys(filteredt, DBTable, watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}
