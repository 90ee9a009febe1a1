// The descriptive item editor and its course picker.
#include "support/entry_helpers.h"

#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/miniselectformunit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QStringList catalogue()
{
    return rows(QStringLiteral("select Gradeid, CourseCode, Tosifi from TosifiTbl order by rowid"));
}

// Opens the editor from the main window's command, runs act (which may leave it open: the
// driver then cancels it), and tells whether the editor was still open when act ended.
bool editor(const std::function<void(TTOSIFIEDITfrm*)>& act)
{
    bool open = false;
    ModalDriver d;
    d.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* w) {
        auto* e = static_cast<TTOSIFIEDITfrm*>(w);
        act(e);
        open = e->isVisible();
        if (open)
            e->Cancelbtn->click();
    });
    mainfrm->tosifimbtn->click();
    [&] { QVERIFY(d.finished()); }();
    return open;
}

// In the open editor: "..." then act on the picker (act must close it).
void picker(TTOSIFIEDITfrm* e, const std::function<void(Tminiselectformfrm*)>& act)
{
    ModalDriver d;
    d.when(QStringLiteral("Tminiselectformfrm"),
           [&](QWidget* w) { act(static_cast<Tminiselectformfrm*>(w)); });
    e->coursebtn->click();
    QVERIFY(d.finished());
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void nothingStoredWithoutGradeOrCourse();
    void storesThroughThePickerAndKeepsTheFields();
    void pickerListsTheGradesCourses();
    void sentenceStopsAtTheColumnWidth();
};

void TestCatalogue::nothingStoredWithoutGradeOrCourse()
{
    Windows w;
    QVERIFY(editor([](TTOSIFIEDITfrm* e) {
        QCOMPARE(e->gradeid->currentIndex(), -1);
        e->tosifimemo->setPlainText(QStringLiteral("no grade"));
        e->form1btn->click();
    }));
    QVERIFY(editor([](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2);
        e->coursecode->setText(QStringLiteral("   "));
        e->form1btn->click();
    }));
    QVERIFY(catalogue().isEmpty());
    QVERIFY(w.recorder.errors.isEmpty() && w.recorder.messages.isEmpty());
}

void TestCatalogue::storesThroughThePickerAndKeepsTheFields()
{
    Windows w;
    const QString sentence = u8("\"خوب\" می‌خواند و 'روان'\nمی‌نویسد");
    QStringList kept;
    QVERIFY(!editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2); // سوم, grade code 4
        picker(e, [](Tminiselectformfrm* p) {
            p->DBTable->setCurrentRow(1);
            p->Addbtn->click();
        });
        e->tosifimemo->setPlainText(sentence);
        e->form1btn->click();
    }));
    QVERIFY(!editor([&](TTOSIFIEDITfrm* e) {
        kept << e->gradeid->currentText() << e->coursecode->text() << e->coursename->text()
             << e->tosifimemo->toPlainText();
        e->form1btn->click(); // the same sentence again
    }));
    QVERIFY(!editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(5); // another grade keeps the course
        picker(e, [](Tminiselectformfrm* p) { p->RzBitBtn1->click(); });
        e->tosifimemo->clear();
        e->form1btn->click(); // an empty sentence is stored too
    }));
    QCOMPARE(kept, QStringList({u8("سوم"), QStringLiteral("302"), u8("ریاضی"), sentence}));
    QCOMPARE(catalogue(),
             QStringList({u8("4|302|") + sentence, u8("4|302|") + sentence, QStringLiteral("32|302|")}));
    QCOMPARE(
        store::scalar(QStringLiteral("select typeof(Gradeid) || typeof(CourseCode) from TosifiTbl limit 1"))
            .toString(),
        QStringLiteral("integerinteger"));
}

void TestCatalogue::pickerListsTheGradesCourses()
{
    Windows w;
    QStringList grade4, grade1, noGrade;
    QString codeAfterEmpty = QStringLiteral("unset");
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        picker(e, [&](Tminiselectformfrm* p) {
            noGrade = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->RzBitBtn1->click();
        });
        e->gradeid->setCurrentIndex(2);
        picker(e, [&](Tminiselectformfrm* p) {
            grade4 = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->Addbtn->click();
        });
        e->gradeid->setCurrentIndex(0); // no course of grade one in the store
        picker(e, [&](Tminiselectformfrm* p) {
            grade1 = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->Addbtn->click();
        });
        codeAfterEmpty = e->coursecode->text() + e->coursename->text();
        e->tosifimemo->setPlainText(QStringLiteral("x"));
        e->form1btn->click(); // no course: stays open
    }));
    QVERIFY(noGrade.isEmpty());
    QCOMPARE(grade4, QStringList({"301", "302", "303", "309"})); // 309 too, with no score rows of its own
    QVERIFY(grade1.isEmpty());
    QCOMPARE(codeAfterEmpty, QString());
    QVERIFY(catalogue().isEmpty());
}

void TestCatalogue::sentenceStopsAtTheColumnWidth()
{
    Windows w;
    QVERIFY(!editor([](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2);
        e->coursecode->setText(QStringLiteral("301"));
        e->tosifimemo->clear();
        e->tosifimemo->setFocus();
        typeText(e->tosifimemo, QString(120, QChar(0x0628)));
        e->form1btn->click();
    }));
    QCOMPARE(store::scalar(QStringLiteral("select length(Tosifi) from TosifiTbl")).toInt(), 100);
}

QTEST_MAIN(TestCatalogue)
#include "test_scores_catalogue.moc"
