/*
 * Lets the user store one descriptive sentence for a grade and a course in TosifiTbl. The grade
 * comes from the combo box, the course from read-only fields beside a button that opens the
 * selection dialog, and the sentence from a memo that limitSentence() keeps within the column's
 * width while it is edited. form1btnClick() checks the input, runs the text built by
 * insertStatement(), closes the dialog and then notifies the score window if that is open.
 */
#include "scores/TOSIFIEDIT.h"

#include "app/fonts.h"
#include "app/forms.h"
#include "app/guard.h"
#include "app/images.h"
#include "app/modal.h"
#include "app/textlimit.h"
#include "scores/inputscore.h"
#include "scores/miniselectformunit.h"
#include "store/localdb.h"
#include "store/schema.h"
#include "store/sqltext.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Measured as QString::size() does, in UTF-16 units.
constexpr int SentenceWidth = 100;
}

TTOSIFIEDITfrm::TTOSIFIEDITfrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TOSIFIEDITfrm"));
    setWindowTitle(QStringLiteral("افزودن موارد توصیفی دروس"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(375, 219);
    QFont f(fonts::tahoma());
    f.setPixelSize(11);
    setFont(f);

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
    // The stored codes are powers of two, not grade numbers: the third grade is 4 and the sixth is
    // 32. Anything that compares grades must use the item data, not the index.
    const QList<QPair<const char*, const char*>> grades = {{"اول", "1"},   {"دوم", "2"},   {"سوم", "4"},
                                                           {"چهارم", "8"}, {"پنجم", "16"}, {"ششم", "32"}};
    for (const auto& g : grades)
        gradeid->addItem(QString::fromUtf8(g.first), QString::fromLatin1(g.second));
    // Adding the first item makes it current, so the selection is cleared after filling; the user
    // then has to choose a grade.
    gradeid->setCurrentIndex(-1);

    const QString tooltipBase = QStringLiteral("background: palette(tooltip-base);");
    coursecode = new QLineEdit(RzGroupBox1);
    coursecode->setObjectName(QStringLiteral("coursecode"));
    coursecode->setGeometry(235, 48, 57, 21);
    coursename = new QLineEdit(RzGroupBox1);
    coursename->setObjectName(QStringLiteral("coursename"));
    coursename->setGeometry(61, 48, 170, 21);
    // Read-only, so that a course cannot be typed; form1btnClick() relies on the code field being
    // filled by the program.
    for (QLineEdit* e : {coursecode, coursename}) {
        e->setReadOnly(true);
        e->setStyleSheet(tooltipBase);
    }
    coursebtn = new QPushButton(QStringLiteral("..."), RzGroupBox1);
    coursebtn->setGeometry(16, 48, 41, 21);

    tosifimemo = new QPlainTextEdit(RzGroupBox1);
    tosifimemo->setObjectName(QStringLiteral("tosifimemo"));
    tosifimemo->setGeometry(12, 80, 280, 63);
    tosifimemo->setStyleSheet(tooltipBase);
    tosifimemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab would otherwise be inserted into the sentence, and the tab order set below would stop at
    // the memo.
    tosifimemo->setTabChangesFocus(true);
    connect(tosifimemo, &QPlainTextEdit::textChanged, this, [this] { limitSentence(); });

    form1btn = new QPushButton(images::menu(8), QStringLiteral("تایید"), RzGroupBox2);
    form1btn->setGeometry(196, 14, 123, 37);
    Cancelbtn = new QPushButton(images::menu(15), QStringLiteral("انصراف"), RzGroupBox2);
    Cancelbtn->setGeometry(56, 14, 123, 37);
    // Push buttons in a dialog are auto-default, so Enter would press whichever has the focus.
    // With that off, the confirm button stays the default one.
    for (QPushButton* b : {form1btn, Cancelbtn, coursebtn})
        b->setAutoDefault(false);
    form1btn->setDefault(true);
    connectGuarded(coursebtn, &QPushButton::clicked, this, [this] { coursebtnClick(); });
    connectGuarded(form1btn, &QPushButton::clicked, this, [this] { form1btnClick(); });
    connectGuarded(Cancelbtn, &QPushButton::clicked, this, [this] { CancelbtnClick(); });

    setTabOrder(gradeid, coursebtn);
    setTabOrder(coursebtn, tosifimemo);
    setTabOrder(tosifimemo, form1btn);
    setTabOrder(form1btn, Cancelbtn);
}

// Builds the insert with every value, the grade included, as a quoted text literal. sql::quote()
// doubles apostrophes, so grade 4, course 12 and it's give values('4','12','it''s'); it throws
// AppError for text with a NUL or a broken surrogate pair, and then no statement is returned.
QString TTOSIFIEDITfrm::insertStatement(const QString& grade, const QString& course, const QString& sentence)
{
    return QStringLiteral(" insert into TosifiTbl(Gradeid,  CourseCode,  Tosifi) values(") + sql::quote(grade) +
           QStringLiteral(",") + sql::quote(course) + QStringLiteral(",") + sql::quote(sentence) +
           QStringLiteral(") ");
}

QString TTOSIFIEDITfrm::gradeValue() const
{
    // Without a selection the result is an empty string, not a code.
    return gradeid->currentIndex() < 0 ? QString() : gradeid->currentData().toString();
}

// findData() returns -1 for an unknown code, and setting that index clears the selection.
// Surrounding spaces are ignored, so " 4 " selects the third grade.
void TTOSIFIEDITfrm::selectGrade(const QString& value) { gradeid->setCurrentIndex(gradeid->findData(value.trimmed())); }

void TTOSIFIEDITfrm::coursebtnClick() { showModal(miniselectformfrm); }

// Without a grade, or with a blank course code, the click does nothing and the dialog stays open.
// The same holds for the dialog when the length check or the insert throws, since accept() is only
// reached afterwards, so the user's input remains on screen.
void TTOSIFIEDITfrm::form1btnClick()
{
    if (gradeid->currentIndex() < 0 || coursecode->text().trimmed().isEmpty())
        return;
    const QString sentence = tosifimemo->toPlainText();
    schema::checkLength(QStringLiteral("TosifiTbl"), QStringLiteral("Tosifi"), sentence);
    store::exec(insertStatement(gradeValue(), coursecode->text(), sentence));
    accept();
    // Comes after the insert, so the new row is already stored when the score window is called; a
    // hidden or absent window is skipped.
    if (inputscorefrm && inputscorefrm->isVisible())
        inputscorefrm->filcombo();
}

void TTOSIFIEDITfrm::CancelbtnClick() { reject(); }

// The catalogue column holds 100 characters; the box takes no more.
void TTOSIFIEDITfrm::limitSentence()
{
    const QString text = tosifimemo->toPlainText();
    // Exactly 100 units still fit; only longer text is rewritten.
    if (text.size() <= SentenceWidth)
        return;
    QTextCursor cursor = tosifimemo->textCursor();
    // Taken before the text is replaced, because setPlainText() moves the cursor to the start.
    // After pasting up to position 130 it becomes 100.
    const int position = qMin(cursor.position(), SentenceWidth);
    // setPlainText() emits textChanged, which would call this method again from within itself.
    const QSignalBlocker block(tosifimemo);
    tosifimemo->setPlainText(textlimit::leftWhole(text, SentenceWidth));
    // textCursor() returns a copy, so moving it has no effect on the memo until setTextCursor()
    // hands it back.
    cursor = tosifimemo->textCursor();
    cursor.setPosition(position);
    tosifimemo->setTextCursor(cursor);
}
