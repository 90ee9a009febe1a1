/*
 * Files a new descriptive sentence under a grade and course, and corrects or deletes those already
 * stored. build() creates the editor and the collapsed list, then connects the signals. A change
 * of grade or course code reloads the list through listStoredSentences(), and moving through the
 * list copies the chosen sentence into the edit box through showChosen(). After each addition,
 * correction or deletion the list is reloaded, and a visible score window refills what it offers
 * through filcombo().
 */
#include "ui/scores/TOSIFIEDIT.h"

#include "data/common/grade.h"
#include "data/common/persiantext.h"
#include "data/entry/catalogue.h"
#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "ui/common/dbgrid.h"
#include "ui/common/forms.h"
#include "ui/common/gridfill.h"
#include "ui/common/guard.h"
#include "ui/common/handoff.h"
#include "ui/common/images.h"
#include "ui/common/modal.h"
#include "ui/common/polish.h"
#include "ui/common/tabchain.h"
#include "ui/common/textlimit.h"
#include "ui/common/uiport.h"
#include "ui/scores/inputscore.h"
#include "ui/scores/miniselectformunit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQueryModel>
#include <QToolButton>

namespace {

int sentenceWidth()
{
    // Looked up once and then kept; both sentence boxes and both remaining-length labels use this
    // one limit, so they cannot disagree.
    static const int width = schema::width(QStringLiteral("TosifiTbl"), QStringLiteral("Tosifi"));
    return width;
}

} // namespace

TTOSIFIEDITfrm::TTOSIFIEDITfrm(QWidget* parent) : LazyDialog(parent)
{
    // The editor keeps its 375 x 219 with its buttons at the bottom; the stored sentences open
    // under it only when asked for.
    polish::setUpWindow(this, {.objectName = QStringLiteral("TOSIFIEDITfrm"),
                               .title = QStringLiteral("افزودن موارد توصیفی دروس"),
                               .size = QSize(375, 219),
                               .flags = polish::FixedDialog,
                               .font = polish::windowFont()});
}

void TTOSIFIEDITfrm::build()
{
    buildEditor();
    buildStoredList();
    // Sets the collapsed state and size before wireHandlers() connects the toggle button, and
    // needs both builders to have run, since it touches controls from each.
    showStored(false);
    wireHandlers();
    for (QLabel* left : {tosifileft, editleft}) {
        left->setAlignment(Qt::AlignRight | Qt::AlignTop | Qt::AlignAbsolute);
        left->setWordWrap(true);
        left->setStyleSheet(QStringLiteral("color: #4a5a6a;"));
        // The labels are otherwise written only when a text changes, so they are given the count
        // for an empty text here.
        textlimit::showLeft(left, QString(), sentenceWidth());
    }
    setTabChain(
        {gradeid, coursebtn, tosifimemo, form1btn, Cancelbtn, tosifilist, editmemo, editbtn, deletebtn});
}

// Grade, course and the new sentence, with confirm and cancel under them.
void TTOSIFIEDITfrm::buildEditor()
{
    RzGroupBox1 = new QGroupBox(this);
    RzGroupBox1->setGeometry(0, 0, 375, 154);
    RzGroupBox2 = new QGroupBox(this);
    RzGroupBox2->setGeometry(0, 154, 375, 65);

    RzLabel10 = new QLabel(QStringLiteral("پایه :"), RzGroupBox1);
    RzLabel10->setGeometry(300, 16, 60, 21);
    RzLabel4 = new QLabel(QStringLiteral("درس :"), RzGroupBox1);
    RzLabel4->setGeometry(300, 48, 60, 21);
    RzLabel3 = new QLabel(QStringLiteral("توصیف :"), RzGroupBox1);
    RzLabel3->setGeometry(300, 80, 60, 21);
    for (QLabel* l : {RzLabel10, RzLabel4, RzLabel3})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);

    gradeid = new QComboBox(RzGroupBox1);
    gradeid->setObjectName(QStringLiteral("gradeid"));
    gradeid->setGeometry(164, 16, 128, 21);
    // The item's data holds the grade code as a string; gradeValue() returns it and selectGrade()
    // searches by it, so the type must stay the same in all three places.
    for (const int g : grade::Codes)
        gradeid->addItem(grade::name(g), QString::number(g));
    // Adding items to an empty combo box selects the first one. Clearing that makes the user
    // choose a grade, which form1btnClick() checks for.
    gradeid->setCurrentIndex(-1);

    coursecode = new QLineEdit(RzGroupBox1);
    coursecode->setObjectName(QStringLiteral("coursecode"));
    coursecode->setGeometry(235, 48, 57, 21);
    coursename = new QLineEdit(RzGroupBox1);
    coursename->setObjectName(QStringLiteral("coursename"));
    coursename->setGeometry(61, 48, 170, 21);
    for (QLineEdit* e : {coursecode, coursename}) {
        // The course is set only through selectCourse(), so the code and the name shown stay a
        // pair.
        e->setReadOnly(true);
        polish::tooltipBase(e);
    }
    coursebtn = new QPushButton(QStringLiteral("..."), RzGroupBox1);
    coursebtn->setGeometry(16, 48, 41, 21);

    tosifimemo = new textlimit::SentenceMemo(sentenceWidth(), RzGroupBox1);
    tosifimemo->setObjectName(QStringLiteral("tosifimemo"));
    tosifimemo->setGeometry(12, 80, 280, 63);
    polish::tooltipBase(tosifimemo);
    tosifimemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would put a tab character into the sentence instead of moving to the next
    // control.
    tosifimemo->setTabChangesFocus(true);
    tosifileft = new QLabel(RzGroupBox1);
    tosifileft->setObjectName(QStringLiteral("tosifileft"));
    tosifileft->setGeometry(292, 104, 74, 30);

    form1btn = new QPushButton(images::icon(images::Confirm), QStringLiteral("تایید"), RzGroupBox2);
    form1btn->setGeometry(244, 14, 123, 37);
    Cancelbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("انصراف"), RzGroupBox2);
    Cancelbtn->setGeometry(115, 14, 123, 37);
    // In a dialog, a push button with autoDefault takes over Enter when it has the focus.
    // Switching it off leaves the confirm button as the default, also for the buttons of the
    // stored list.
    for (QPushButton* b : {form1btn, Cancelbtn, coursebtn})
        b->setAutoDefault(false);
    form1btn->setDefault(true);
    storedbtn = new QToolButton(RzGroupBox2);
    storedbtn->setObjectName(QStringLiteral("storedbtn"));
    storedbtn->setGeometry(8, 14, 101, 37);
    storedbtn->setCheckable(true);
    storedbtn->setArrowType(Qt::DownArrow);
    storedbtn->setText(QStringLiteral("اصلاح و حذف"));
    storedbtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    storedbtn->setToolTip(
        QStringLiteral("موارد ثبت شده این پایه و درس را زیر پنجره نشان می دهد تا اصلاح یا حذف شوند"));
}

// The stored sentences of the grade and course shown, to correct or remove.
void TTOSIFIEDITfrm::buildStoredList()
{
    RzGroupBox3 = new QGroupBox(this);
    RzGroupBox3->setGeometry(0, 219, 375, 225);
    RzLabel5 = new QLabel(QStringLiteral("ثبت شده :"), RzGroupBox3);
    RzLabel5->setGeometry(300, 14, 60, 21);
    RzLabel6 = new QLabel(QStringLiteral("اصلاح :"), RzGroupBox3);
    RzLabel6->setGeometry(300, 128, 60, 21);
    for (QLabel* l : {RzLabel5, RzLabel6})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    tosifilist = new DBGrid(RzGroupBox3);
    tosifilist->setObjectName(QStringLiteral("tosifilist"));
    tosifilist->setGeometry(12, 14, 280, 108);
    // The grid only selects; corrections are typed into editmemo and saved by editbtnClick().
    tosifilist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tosifilist->setWordWrap(false);
    tosifilist->horizontalHeader()->setStretchLastSection(true);
    tosifiQuery = new QSqlQueryModel(this);
    editmemo = new textlimit::SentenceMemo(sentenceWidth(), RzGroupBox3);
    editmemo->setObjectName(QStringLiteral("editmemo"));
    editmemo->setGeometry(12, 128, 280, 44);
    polish::tooltipBase(editmemo);
    editmemo->setTabChangesFocus(true);
    editleft = new QLabel(RzGroupBox3);
    editleft->setObjectName(QStringLiteral("editleft"));
    editleft->setGeometry(292, 150, 74, 30);
    editbtn = new QPushButton(QStringLiteral("ذخیره اصلاح"), RzGroupBox3);
    editbtn->setGeometry(196, 180, 123, 33);
    editbtn->setToolTip(QStringLiteral("متن اصلاح شده به جای مورد انتخاب شده ثبت می شود"));
    deletebtn = new QPushButton(images::icon(images::Delete), QStringLiteral("حذف"), RzGroupBox3);
    deletebtn->setGeometry(56, 180, 123, 33);
    for (QPushButton* b : {editbtn, deletebtn})
        b->setAutoDefault(false);
}

void TTOSIFIEDITfrm::showStored(bool on)
{
    RzGroupBox3->setVisible(on);
    // When the button's own click led here it already has this state, so setChecked() emits
    // nothing and the toggled handler does not call back again.
    storedbtn->setChecked(on);
    storedbtn->setArrowType(on ? Qt::UpArrow : Qt::DownArrow);
    // The open height is the editor's 219 plus the 225 of RzGroupBox3, which starts at y = 219. A
    // change to either box's height has to be repeated here.
    setFixedSize(375, on ? 444 : 219);
    // Growing by 225 pixels can push the lower part off the screen. Before the first showing there
    // is no position to correct yet.
    if (isVisible())
        polish::keepOnScreen(this);
}

void TTOSIFIEDITfrm::wireHandlers()
{
    connect(storedbtn, &QToolButton::toggled, this, [this](bool on) { showStored(on); });
    connect(tosifimemo, &QPlainTextEdit::textChanged, this,
            [this] { textlimit::showLeft(tosifileft, tosifimemo->toPlainText(), sentenceWidth()); });
    connect(editmemo, &QPlainTextEdit::textChanged, this,
            [this] { textlimit::showLeft(editleft, editmemo->toPlainText(), sentenceWidth()); });
    connectGuarded(coursebtn, &QPushButton::clicked, this, [this] { coursebtnClick(); });
    connectGuarded(form1btn, &QPushButton::clicked, this, [this] { form1btnClick(); });
    connectGuarded(Cancelbtn, &QPushButton::clicked, this, [this] { CancelbtnClick(); });
    connectGuarded(editbtn, &QPushButton::clicked, this, [this] { editbtnClick(); });
    connectGuarded(deletebtn, &QPushButton::clicked, this, [this] { deletebtnClick(); });
    connectGuarded(tosifilist, &DBGrid::rowChanged, this, [this](int, int) { showChosen(); });
    connectGuarded(gradeid, &QComboBox::currentIndexChanged, this, [this](int) { listStoredSentences(); });
    // textChanged also fires for text set by code, so selectCourse() reloads the list without
    // calling it.
    connectGuarded(coursecode, &QLineEdit::textChanged, this,
                   [this](const QString&) { listStoredSentences(); });
}

QString TTOSIFIEDITfrm::gradeValue() const
{
    // With no grade chosen the result is an empty string rather than a code.
    return gradeid->currentIndex() < 0 ? QString() : gradeid->currentData().toString();
}

void TTOSIFIEDITfrm::selectGrade(const QString& value)
{
    // An unknown code makes findData() return -1, which leaves no grade selected instead of
    // keeping the old one.
    gradeid->setCurrentIndex(gradeid->findData(value.trimmed()));
}

void TTOSIFIEDITfrm::coursebtnClick()
{
    showModal(miniselectformfrm);
}

void TTOSIFIEDITfrm::form1btnClick()
{
    // Nothing is said, but the focus goes to what is still to be chosen.
    if (gradeid->currentIndex() < 0) {
        gradeid->setFocus();
        return;
    }
    if (coursecode->text().trimmed().isEmpty()) {
        coursebtn->setFocus();
        return;
    }
    // A sentence filed under a course its grade does not have is never offered to any pupil.
    if (!entry::gradeHasCourse(gradeValue(), coursecode->text())) {
        ui().message(this,
                     courseNotInGradeText(coursename->text(), coursecode->text(), gradeid->currentText()));
        coursebtn->setFocus();
        return;
    }
    // From here the sentence is stored. The steps above each return before this call, so a missing
    // grade, a missing course or a wrong pairing changes nothing and keeps the dialog open with
    // its text.
    entry::addCatalogueSentence(gradeValue(), coursecode->text(), tosifimemo->toPlainText());
    listStoredSentences();
    accept();
    // The score window may not exist or may be hidden; only a visible one is refilled and used as
    // the parent of the notice.
    const bool fromScores = inputscorefrm && inputscorefrm->isVisible();
    if (fromScores)
        inputscorefrm->filcombo();
    // Shown after accept() has closed this dialog, so it needs another window as its parent.
    ui().notice(fromScores ? inputscorefrm : parentWidget(), storedText(coursename->text()));
}

QString TTOSIFIEDITfrm::storedText(const QString& course)
{
    return QStringLiteral("مورد توصیفی برای درس «%1» ذخیره شد.").arg(course);
}

QString TTOSIFIEDITfrm::courseNotInGradeText(const QString& course, const QString& code, const QString& grade)
{
    // A named course reads as its name with the code in brackets; without a name the code stands
    // alone, so the message still says which course was refused.
    const QString named =
        course.trimmed().isEmpty()
            ? persian::digits(code.trimmed())
            : QStringLiteral("%1 (%2)").arg(course.trimmed(), persian::digits(code.trimmed()));
    // Passing both values in one arg() call fills the places in a single pass, so a percent sign
    // and digit inside a course name are not taken for a placeholder.
    return QStringLiteral("پایه %1 درس «%2» را ندارد و مورد توصیفی ذخیره نشد. با دکمه «...» درسی از این پایه "
                          "انتخاب کنید.")
        .arg(grade, named);
}

void TTOSIFIEDITfrm::selectCourse(const QString& code, const QString& name)
{
    // Setting the code starts the reload before the name has changed, which does no harm because
    // the list depends on the grade and the code alone. Choosing the same code again emits no
    // signal and reloads nothing.
    coursecode->setText(code);
    coursename->setText(name);
}

void TTOSIFIEDITfrm::CancelbtnClick()
{
    reject();
}

void TTOSIFIEDITfrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The catalogue may have changed since the last showing (a merge, the score window).
    if (!event->spontaneous()) {
        // Words typed at once go into the sentence, never into the grade or a button.
        tosifimemo->setFocus();
        tosifimemo->moveCursor(QTextCursor::End);
        guarded([this] { listStoredSentences(); });
    }
}

void TTOSIFIEDITfrm::listStoredSentences()
{
    // Read before the model is cleared, because the reload loses the grid's position.
    const int row = tosifilist->currentRow();
    tosifiQuery->clear();
    const QString course = coursecode->text().trimmed();
    if (gradeid->currentIndex() < 0 || course.isEmpty()) {
        // Without both a grade and a course there is nothing to list, so the grid is detached from
        // the model and the edit box refreshed to match.
        tosifilist->setDataSet(nullptr);
        showChosen();
        return;
    }
    store::openModel(tosifiQuery, entry::catalogueListStatement(gradeValue(), course));
    // The row's rowid has to be among the fields, because editbtnClick() and deletebtnClick() read
    // it from the grid to know which sentence to change.
    fillGrid(tosifiQuery, tosifilist, {QStringLiteral("rowid"), QStringLiteral("توصیف")},
             {QStringLiteral("rowid")}, {});
    // After a correction the cursor stays where it was, or on the last row left.
    if (row > 0)
        tosifilist->setCurrentRow(qMin(row, tosifiQuery->rowCount() - 1));
    // After a correction or deletion the same row number can hold another text, so the edit box is
    // refreshed here rather than relying on rowChanged.
    showChosen();
}

void TTOSIFIEDITfrm::showChosen()
{
    // This replaces whatever is in the edit box, including a correction not yet saved, and its
    // textChanged signal updates the remaining length.
    editmemo->setPlainText(tosifilist->fieldText(QStringLiteral("Tosifi")));
}

void TTOSIFIEDITfrm::editbtnClick()
{
    const QString rowid = tosifilist->fieldText(QStringLiteral("rowid"));
    // An empty rowid means no stored sentence is selected, so there is nothing to correct.
    if (rowid.isEmpty())
        return;
    // The corrected text must be read before afterCatalogueChange(), whose reload fills the edit
    // box again from the grid.
    entry::changeCatalogueSentence(rowid, editmemo->toPlainText());
    afterCatalogueChange();
    ui().notice(this, QStringLiteral("اصلاح مورد توصیفی ذخیره شد."));
}

void TTOSIFIEDITfrm::deletebtnClick()
{
    const QString rowid = tosifilist->fieldText(QStringLiteral("rowid"));
    if (rowid.isEmpty())
        return;
    // The question quotes the sentence from the grid, not from the edit box, so the user sees the
    // selected entry even when a correction has been started. Declining leaves the catalogue and
    // the list as they are.
    if (!ui().question(
            this,
            QStringLiteral("مورد توصیفی «%1» حذف شود؟").arg(tosifilist->fieldText(QStringLiteral("Tosifi")))))
        return;
    entry::removeCatalogueSentence(rowid);
    afterCatalogueChange();
}

// Score rows keep the text they were given; only what is offered from now on changes.
void TTOSIFIEDITfrm::afterCatalogueChange()
{
    listStoredSentences();
    // A hidden score window is not refilled here, and the pointer is checked first because that
    // window may not exist.
    if (inputscorefrm && inputscorefrm->isVisible())
        inputscorefrm->filcombo();
}
