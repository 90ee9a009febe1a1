// Hostile and unusual text in every field a user types into: each input is stored and shown back
// intact (up to the field's width), or refused with a Persian message; never a crash, and never
// another row changed.
#include "support/entry_helpers.h"

#include "data/entry/scoretable.h"
#include "data/entry/statements.h"
#include "data/extract/run.h"
#include "support/extract_support.h"
#include "ui/extract/createdbunit.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/inputscore.h"
#include "ui/select/studentunit.h"
#include "ui/staff/kadredari.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

// One text to try; name labels it in ASCII for failure messages, where the text itself could be
// unreadable.
struct Input {
    const char* name;
    QString text;
};

// Five units with a NUL in the middle: code that treats the text as a C string would stop at "ab",
// and the comparison in the test would then fail.
QString withNul()
{
    return QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
}

// Gives 9992 UTF-16 units: the x and 60 emoji make 121, 1974 repeats of the five-unit word bring
// that to 9991, left(9999) keeps it whole, and the z marks the end. A lost tail therefore shows up
// in a field with no width.
QString tenThousand()
{
    // Starts one unit off so that a cut at any even width up to 120 falls inside an emoji.
    QString s = QStringLiteral("x");
    // An emoji takes two UTF-16 units, so the pairs start at odd offsets. A cut at 50 keeps x, 24
    // whole emoji and the first half of the 25th.
    for (int i = 0; i < 60; ++i)
        s += u8("😀");
    while (s.size() < 9990)
        s += u8("کلاس ");
    return s.left(9999) + QLatin1Char('z');
}

const QList<Input>& inputs()
{
    // Built once, on the first call, so the returned reference stays valid for the whole run. The
    // control character literal is split because a hex escape takes every hex digit after it: \x01
    // followed directly by c would be read as \x01c.
    static const QList<Input> all = {
        {"quote", u8("it's")},
        {"doubled quotes", QStringLiteral("'' and \"\"hi\"\"")},
        {"injection", QStringLiteral("'; drop table Students; --")},
        {"backslashes", QStringLiteral("C:\\path\\ \\' \\\\")},
        {"NUL", withNul()},
        {"control characters", QStringLiteral("a\tb\x01"
                                              "c\x1b"
                                              "d\x7f")},
        {"line breaks", QStringLiteral("a\nb\r\nc")},
        {"bidi marks", u8("\u200Fعلی\u200E 12 \u202Bx\u202C")},
        {"ZWNJ", u8("می‌خواند")},
        {"emoji", u8("👍 خوب 😀")},
        {"Persian kaf and yeh", u8("کیان")},
        {"Persian yeh", u8("یزدانی")},
        {"Arabic kaf and yeh", u8("كيان")},
        {"Arabic yeh", u8("يزداني")},
        {"noncharacter U+FFFF", QStringLiteral("a") + QChar(0xFFFF) + QStringLiteral("b")},
        {"10,000 characters", tenThousand()},
    };
    return all;
}

// What a field that stops at width keeps of a text: never half of a surrogate pair.
QString keptOf(const QString& text, int width)
{
    // A width of 0 means the field has no stop, so the text is expected back whole.
    if (width <= 0 || text.size() <= width)
        return text;
    QString kept = text.left(width);
    // With the long text and a width of 50, unit 50 is a high surrogate whose partner was cut off.
    // Dropping it leaves 49 units.
    if (kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

// A refusal counts only if exactly one error was shown and it holds at least one character from
// the Arabic block, U+0600 to U+06FF. Two messages for one input fail, as does a purely Latin one.
bool persianMessage(const QStringList& errors)
{
    static const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return errors.size() == 1 && errors.first().contains(persian);
}

// Every table but the working table, row by row; of `table` only the rows `keep` selects.
QString dumpExcept(const QString& table, const QStringList& keep)
{
    // The test compares two of these dumps as plain strings, so the tables are read in a fixed
    // order by name. A field that names no table gets all of them dumped in full, apart from the
    // one the query leaves out.
    QStringList out;
    QSqlQuery tables = store::query(QStringLiteral(
        "select name from sqlite_master where type = 'table' and name <> 'TosifiScore2' order by name"));
    while (tables.next()) {
        const QString name = tables.value(0).toString();
        out << QStringLiteral("-- ") + name;
        for (const QString& statement :
             name == table ? keep : QStringList{QStringLiteral("select * from \"%1\"").arg(name)})
            out << rows(statement);
    }
    return out.join(QLatin1Char('\n'));
}

// One field: what it keeps, what must stay, and how a user enters a text and sees it again.
struct Outcome {
    QString stored; // as the store holds it (or as it reached the source)
    QString shown;  // as the program shows it afterwards
    // Set when the program rightly did nothing with the input; the test then skips the text
    // comparisons but has already checked the other rows.
    bool ignored = false;
};
// The functions below fill this by position, so the order of the members matters.
struct Field {
    QString name;
    int width;                       // 0: no stop
    bool plainText = false;          // a multi-line box: a pasted CR LF or CR becomes its line feed
    bool dropsNoncharacters = false; // a line that stops at a width keeps no U+FFFE or U+FFFF
    QString table;
    // Select statements that replace the full dump of table. They must leave out whatever enter is
    // meant to change, or every accepted input would count as damage.
    QStringList rest; // the rows of `table` that must not change
    // Runs once before the first input, and may be empty.
    std::function<void()> setUp;
    // Runs once per input, and must leave windows and data ready for the next one.
    std::function<Outcome(const QString&)> enter;
};

// Not owned: the source itself is moved into createdbfrm. The test sets this before any field
// runs, because the server and school code fields read from it what reached the source.
extracttest::ScriptedSource* g_source = nullptr;

// Opens the score window on a fixed class and course, runs act while it is open, then closes it.
// The selection is set before show(), and the row chosen here must be the pupil that scoreRow
// names.
void openScoreWindow(const std::function<void(Tinputscorefrm*)>& act)
{
    mainfrm->selectedstr = {QStringLiteral("4"), QStringLiteral("1001"), u8("سوم"), u8("سوم الف")};
    mainfrm->selectedstr2 = {QStringLiteral("302"), u8("ریاضی")};
    kelasfrm->R1->setChecked(true);
    inputscorefrm->show();
    inputscorefrm->DBTable->setCurrentRow(0); // 9001
    act(inputscorefrm);
    // act may already have closed the window, for instance through a button it clicked.
    if (inputscorefrm->isVisible())
        inputscorefrm->reject();
}

// The single score row the sentence fields edit. It has to agree with the course 302 and the pupil
// 9001 that openScoreWindow selects.
const QString scoreRow = QStringLiteral("StudentCode = 9001 and CourseCode = 302 and exammodel = 1");

// The two staff names sit in the same table, so while one is edited the other is the part that
// must not change. The lambda captures the column name by value because it outlives this call.
Field staffField(const char* column)
{
    const QString col = QString::fromLatin1(column);
    const QString other =
        col == QLatin1String("modirname") ? QStringLiteral("mejraee") : QStringLiteral("modirname");
    return {col,
            50,
            false,
            true,
            QStringLiteral("schoolmanager"),
            {QStringLiteral("select %1 from schoolmanager").arg(other)},
            {},
            [col](const QString& text) {
                QLineEdit* edit =
                    col == QLatin1String("modirname") ? kadredarifrm->modirname : kadredarifrm->mejraee;
                kadredarifrm->show();
                edit->setText(text);
                kadredarifrm->form1btn->click();
                kadredarifrm->hide();
                Outcome o;
                o.stored = store::scalar(QStringLiteral("select %1 from schoolmanager").arg(col)).toString();
                kadredarifrm->show(); // reads the names again
                o.shown = edit->text();
                kadredarifrm->hide();
                return o;
            }};
}

// box runs from 0 to 3 and picks both the column from sentenceFields() and the combo box t1 to t4,
// so the two lists must keep the same order.
Field sentenceField(int box)
{
    const QString col = ScoreTable::sentenceFields().at(box);
    // Guards the edited row itself: its level fields and the three other sentences must stay as
    // they were, while the first rest statement covers all other rows.
    QStringList others = ScoreTable::levelFields() + ScoreTable::sentenceFields();
    others.removeAll(col);
    return {
        QStringLiteral("t%1").arg(box + 1),
        100,
        false,
        true,
        QStringLiteral("TosifiScore"),
        {QStringLiteral("select * from TosifiScore where not (%1)").arg(scoreRow),
         QStringLiteral("select %1 from TosifiScore where %2").arg(others.join(QLatin1Char(',')), scoreRow)},
        {},
        [box, col](const QString& text) {
            Outcome o;
            openScoreWindow([&](Tinputscorefrm* f) {
                QComboBox* b = QList<QComboBox*>{f->t1, f->t2, f->t3, f->t4}.at(box);
                b->setEditText(text);
                f->chapbtn->click();
            });
            o.stored = store::scalar(QStringLiteral("select %1 from TosifiScore where %2").arg(col, scoreRow))
                           .toString();
            // The window is opened a second time, so the text shown comes from a fresh load and
            // not from what was just typed.
            openScoreWindow([&](Tinputscorefrm* f) {
                o.shown = QList<QComboBox*>{f->t1, f->t2, f->t3, f->t4}.at(box)->currentText();
            });
            return o;
        }};
}

// The rest query and the clean-up in enter both count on the two rows from setUp having rowids 1
// and 2. Texts are kept with their noncharacters here, but line endings are normalised.
Field catalogueField()
{
    return {QStringLiteral("tosifimemo"),
            100,
            true,
            false,
            QStringLiteral("TosifiTbl"),
            {QStringLiteral("select * from TosifiTbl where rowid <= 2")},
            [] {
                store::exec(
                    entry::catalogueInsertStatement(QStringLiteral("4"), QStringLiteral("302"), u8("اول")));
                store::exec(
                    entry::catalogueInsertStatement(QStringLiteral("4"), QStringLiteral("301"), u8("دوم")));
            },
            [](const QString& text) {
                // The new row is recognised by a rowid above this one. If the text is refused
                // there is no such row, and stored stays empty.
                const QVariant before = store::scalar(QStringLiteral("select max(rowid) from TosifiTbl"));
                TOSIFIEDITfrm->selectGrade(QStringLiteral("4"));
                TOSIFIEDITfrm->coursecode->setText(QStringLiteral("302"));
                TOSIFIEDITfrm->tosifimemo->setPlainText(text);
                TOSIFIEDITfrm->form1btn->click();
                Outcome o;
                QSqlQuery q = store::query(
                    QStringLiteral("select Tosifi from TosifiTbl where rowid > %1").arg(before.toLongLong()));
                if (q.next())
                    o.stored = q.value(0).toString();
                // Shown back as the score window offers it for the course.
                openScoreWindow([&](Tinputscorefrm* f) {
                    // shown is filled only if the list offers exactly the stored text; otherwise
                    // it stays empty and the comparison with the expected text fails.
                    for (int i = 0; i < f->t1->count(); ++i)
                        if (f->t1->itemText(i) == o.stored)
                            o.shown = o.stored;
                });
                // Removes what this input added, so the next one starts again from the two set-up
                // rows.
                store::exec(QStringLiteral("delete from TosifiTbl where rowid > 2"));
                return o;
            }};
}

Field serverField()
{
    return {QStringLiteral("edtservername"), 0, false, false, QString(), {}, {}, [](const QString& text) {
                createdbfrm->show();
                createdbfrm->edtservername->setText(text);
                createdbfrm->schoolcode->setText(QString::number(fixture::SchoolCode));
                createdbfrm->RzBitBtn1->click();
                createdbfrm->hide();
                return Outcome{g_source->server, createdbfrm->edtservername->text()};
            }};
}

Field schoolCodeField()
{
    return {QStringLiteral("schoolcode"), 0, false, false, QString(), {}, {}, [](const QString& text) {
                const int connects = g_source->connects;
                // Cleared first, so a code from the previous input cannot pass for this one.
                g_source->database.clear();
                createdbfrm->show();
                createdbfrm->edtservername->setText(QStringLiteral("school-pc"));
                createdbfrm->schoolcode->setText(text);
                createdbfrm->RzBitBtn1->click();
                createdbfrm->hide();
                // The first six characters of the database name are skipped; what follows must be
                // the code as typed.
                Outcome o{g_source->database.mid(6), createdbfrm->schoolcode->text()};
                // A code of nothing but spaces and control characters does nothing, as designed.
                o.ignored = g_source->connects == connects && extract::blankCode(text);
                return o;
            }};
}

// The filter keeps what was typed and shows the pupils it names, whichever form of ی and ک is typed.
Field filterField()
{
    return {QStringLiteral("filteredt"), 0, false, false, QString(), {}, {}, [](const QString& text) {
                mainfrm->selectedstr = {QString::number(fixture::GradeB), QString::number(fixture::ClassB),
                                        u8("x"), u8("x")};
                kelasfrm->R2->setChecked(true);
                studentfrm->show();
                studentfrm->filteredt->setText(text);
                Outcome o;
                o.shown = studentfrm->filteredt->text();
                o.stored =
                    columnTexts(studentfrm->DBTable, QStringLiteral("StudentCode")).join(QLatin1Char(','));
                // The filter is emptied only after both results are read, so the next input starts
                // with an unfiltered list.
                studentfrm->filteredt->clear();
                studentfrm->hide();
                return o;
            }};
}

// The Persian and Arabic spellings of a name must find the same pupil. Every other input matches
// nobody, and the null string returned compares equal to an empty list of codes.
QString filterExpected(const QString& input)
{
    if (input == u8("کیان") || input == u8("كيان"))
        return QStringLiteral("9005");
    if (input == u8("یزدانی") || input == u8("يزداني"))
        return QStringLiteral("9004");
    return QString();
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void everyFieldTakesOrRefusesEveryInput();
};

// Runs each field against every input in one pass over shared windows and one store. QVERIFY2
// returns on failure, so the first mismatch ends the run and the later fields are not tried.
void TestBadInput::everyFieldTakesOrRefusesEveryInput()
{
    Windows w;
    QTemporaryDir dir;
    const QString sample = dir.filePath(QStringLiteral("source.db"));
    sample::buildSource(sample);
    auto source = std::make_unique<extracttest::ScriptedSource>(sample);
    // The raw pointer has to be taken before the move on the next line empties source.
    g_source = source.get();
    createdbfrm->setConnection(std::move(source));

    const QList<Field> fields = {
        staffField("modirname"), staffField("mejraee"), serverField(),    schoolCodeField(), sentenceField(0),
        sentenceField(1),        sentenceField(2),      sentenceField(3), catalogueField(),  filterField()};
    for (const Field& field : fields) {
        if (field.setUp)
            field.setUp();
        int tried = 0, refused = 0;
        for (const Input& in : inputs()) {
            const QString where = field.name + QStringLiteral(" / ") + QString::fromUtf8(in.name);
            // Taken afresh for every input, so changes made by setUp or by earlier inputs do not
            // count against this one.
            const QString before = dumpExcept(field.table, field.rest);
            w.recorder.errors.clear();
            w.recorder.messages.clear();
            const Outcome o = field.enter(in.text);
            ++tried;
            // Checked before the refusal branch, so a refused input must leave the other rows
            // alone too.
            QVERIFY2(dumpExcept(field.table, field.rest) == before,
                     qPrintable(where + QStringLiteral(": other rows changed")));
            if (!w.recorder.errors.isEmpty()) {
                QVERIFY2(
                    persianMessage(w.recorder.errors),
                    qPrintable(where + QStringLiteral(": ") + w.recorder.errors.join(QLatin1Char('\n'))));
                ++refused;
                continue;
            }
            if (o.ignored)
                continue;
            if (field.name == QLatin1String("filteredt")) {
                QVERIFY2(o.shown == in.text, qPrintable(where));
                QVERIFY2(o.stored == filterExpected(in.text),
                         qPrintable(where + QStringLiteral(": shows ") + o.stored));
                continue;
            }
            QString text = in.text;
            // CR LF is replaced first; the other way round it would become two line feeds. The
            // input a\nb\r\nc is expected back as a\nb\nc.
            if (field.plainText)
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // Done before the cut, because removed characters must not use up any of the width.
            if (field.dropsNoncharacters)
                text.remove(QChar(0xFFFE)).remove(QChar(0xFFFF));
            const QString kept = keptOf(text, field.width);
            // The stored text is printed percent-encoded, so NULs, bidi marks and other invisible
            // characters can be told apart in the failure message.
            QVERIFY2(o.stored == kept,
                     qPrintable(where + QStringLiteral(": stored «%1»")
                                            .arg(QString::fromLatin1(
                                                o.stored.left(200).toUtf8().toPercentEncoding()))));
            QVERIFY2(o.shown == kept,
                     qPrintable(where + QStringLiteral(": shown «%1»").arg(o.shown.left(200))));
        }
        qInfo("%s: %d inputs tried, %d refused with a message", qPrintable(field.name), tried, refused);
    }
    g_source = nullptr;
}

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
