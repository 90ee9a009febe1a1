// The class and school spreadsheets written from the overview and the school view, read back by
// independent readers (openpyxl, and LibreOffice where installed) and compared with the store.
#include "data/common/persiantext.h"
#include "data/common/wholefile.h"
#include "data/export/xlsx.h"
#include "data/store/sqltext.h"
#include "support/overview_helpers.h"
#include "ui/common/uiport.h"
#include "ui/overview/schooloverview.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The system's python3 first (a python of one's own may lack the system's modules), with openpyxl.
QString python()
{
    // The emptiness test comes first because findExecutable gives an empty string when nothing is
    // found, and the && chain runs the probe only on a file that exists and is executable. The
    // probe is a real import: its exit code is 0 only when that interpreter can load openpyxl, so
    // a python3 without the module is passed over.
    for (const QString& candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))})
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable() &&
            QProcess::execute(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0)
            return candidate;
    // An empty path means that no interpreter qualified; the tests turn it into a skip rather than
    // a failure.
    return QString();
}

// Runs python3 with openpyxl on a workbook: every sheet's name, direction, frozen cell and values.
QJsonObject readWorkbook(const QString& file)
{
    // None becomes '' so that a blank cell and an empty string in the store compare equal. Numbers
    // stay JSON numbers, which cellText turns back into text. json.dumps escapes non-ASCII
    // characters by default, so Persian text comes through whatever encoding the child's output
    // has.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "out = []\n"
        "for ws in wb.worksheets:\n"
        "    rows = [[('' if v is None else v) for v in r] for r in ws.iter_rows(values_only=True)]\n"
        "    out.append({'name': ws.title, 'rtl': bool(ws.sheet_view.rightToLeft), 'freeze': ws.freeze_panes, "
        "'rows': rows})\n"
        "print(json.dumps({'sheets': out}))\n");
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), script, file});
    // waitForFinished is also false when the process never started, so a missing interpreter, a
    // script that raises and a run over 60 seconds all end here.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        // The empty object has no "sheets" key, so callers get an empty array and fail on their
        // count or comparison of sheets.
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Brings a cell to the text form expectedSheet uses. JSON numbers arrive as doubles; 15
// significant digits print 9001 as "9001" and keep longer codes out of exponent form, which the
// default of 6 digits would not: 1234567 would become "1.23457e+06".
QString cellText(const QJsonValue& v)
{
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

// The rows a class sheet must hold, read from the store: pupils in Persian order, courses in
// report order, level as text.
QList<QStringList> expectedSheet(int klass, int grade, const QList<int>& courseOrder, int exam)
{
    // Indexed by level: 0 is a row with no level set, 1 to 4 follow Val1 to Val4. The null string
    // at 0 compares equal to the empty text read from a blank cell.
    const QStringList names = {QString(), u8("نیاز به تلاش"), u8("قابل قبول"), u8("خوب"), u8("خیلی خوب")};
    QList<QStringList> out;
    for (const fixture::Pupil& p : fixture::pupilsOf(klass))
        for (int course : courseOrder) {
            QSqlQuery q = store::query(
                QStringLiteral(
                    "select C.CourseName, T.Val1, T.Val2, T.Val3, T.Val4, T.Tosifi1, T.Tosifi2, "
                    "T.Tosifi3, T.Tosifi4 from TosifiScore T join Courses C on C.CourseCode = T.CourseCode "
                    "and C.GradeId = T.GradeId where T.StudentCode = %1 and T.CourseCode = %2 and "
                    "T.exammodel = %3 and T.GradeId = %4")
                    .arg(p.code)
                    .arg(course)
                    .arg(exam)
                    .arg(grade));
            // A pupil with no stored row for this course and turn adds no line at all, unlike a
            // row without a level, which stays with an empty level cell.
            if (!q.next())
                continue;
            int level = 0;
            // The level is the position of the Val column that is set: Val3 = 1 gives v = 2, level
            // 3, "خوب". If more than one were set, the highest would win.
            for (int v = 0; v < 4; ++v)
                if (q.value(1 + v).toInt())
                    level = v + 1;
            // These ten cells are columns 0 to 9 and the three trend cells follow as 10 to 12; the
            // test's mid(10) and its lookups by columns 0 and 3 rely on this order.
            QStringList row{QString::number(p.code), u8(p.firstName),       u8(p.lastName),
                            QString::number(course), q.value(0).toString(), names.at(level),
                            q.value(5).toString(),   q.value(6).toString(), q.value(7).toString(),
                            q.value(8).toString()};
            // The trend columns: the row's level in each of the three turns.
            for (int turn = 1; turn <= 3; ++turn) {
                // The turns are always 1 to 3, whatever exam was asked for, so the trend cells do
                // not depend on the turn of the sheet.
                QSqlQuery t =
                    store::query(QStringLiteral("select Val1, Val2, Val3, Val4 from TosifiScore where "
                                                "StudentCode = %1 and CourseCode = %2 and exammodel = %3 "
                                                "and GradeId = %4")
                                     .arg(p.code)
                                     .arg(course)
                                     .arg(turn)
                                     .arg(grade));
                // Reset for each turn, so a turn without a row gives an empty cell instead of the
                // level of the turn before.
                int l = 0;
                if (t.next())
                    for (int v = 0; v < 4; ++v)
                        if (t.value(v).toInt())
                            l = v + 1;
                row << names.at(l);
            }
            out << row;
        }
    return out;
}

// Turns one sheet of readWorkbook's result into lists of text, header row included; a sheet
// without "rows" gives an empty list.
QList<QStringList> sheetRows(const QJsonObject& sheet)
{
    QList<QStringList> out;
    for (const QJsonValue& r : sheet.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue& v : r.toArray())
            cells << cellText(v);
        out << cells;
    }
    return out;
}

// LibreOffice when installed: the workbook converted headless to CSV, every sheet by its name.
QString libreOffice()
{
    for (const QString& name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")})
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found;
    // Empty when neither command is on the path; the test then ends after the openpyxl comparison.
    return QString();
}

// Reads the whole text one character at a time, with quoted telling whether commas and line breaks
// are data or separators. Splitting on lines and commas would break cells that hold either. For
// example, "a,b",c gives the two cells a,b and c.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> out;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote inside a quoted cell stands for one quote; ++i steps over the second
            // so that it does not close the cell. This test must come before the one for a closing
            // quote: "a""b" reads as a"b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                cell += text.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                cell += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n') {
            // Ends the last cell as well as the row, since no comma follows it. An empty line
            // therefore becomes a row with one empty cell.
            row << cell;
            out << row;
            row.clear();
            cell.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    // Keeps a last line that has no line break. After a final line break both cell and row are
    // empty, so no extra row is added.
    if (!cell.isEmpty() || !row.isEmpty())
        out << (row << cell);
    return out;
}

// Converts the workbook into work and returns the rows of each sheet, keyed by sheet name. The
// hash is empty when the conversion fails.
QHash<QString, QList<QStringList>> readWithLibreOffice(const QString& file, const QString& work)
{
    const QString base = QFileInfo(file).completeBaseName();
    QProcess p;
    // A profile inside work keeps the run apart from the user's own settings and from a
    // LibreOffice already open, which could otherwise take over the request. The filter options
    // have to agree with the reading below: commas, double quotes, UTF-8 and one file for each
    // sheet.
    p.start(libreOffice(),
            {QStringLiteral("-env:UserInstallation=") +
                 QUrl::fromLocalFile(work + QStringLiteral("/profile")).toString(),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
             QStringLiteral("--outdir"), work, file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    QHash<QString, QList<QStringList>> out;
    // Each sheet lands in a file named after the workbook, a dash and the sheet.
    const QString prefix = base + QLatin1Char('-');
    for (const QString& name : QDir(work).entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(QDir(work).filePath(name));
        if (!name.startsWith(prefix) || !f.open(QIODevice::ReadOnly))
            continue;
        // Cuts the prefix and the four characters of ".csv", so "school-سوم الف (1001).csv" is
        // stored under "سوم الف (1001)".
        out.insert(name.mid(prefix.size()).chopped(4), parseCsv(QString::fromUtf8(f.readAll())));
    }
    return out;
}

} // namespace

// Checks the exports at three levels: the whole path from the buttons to the files, the sheet
// naming alone, and the real file dialog with its replace question. Qt Test pairs each slot with
// the one of the same name ending in _data and runs it once per row, so the two must be renamed
// together.
class TestOverviewXlsx : public QObject {
    Q_OBJECT
private slots:
    void spreadsheetsReadBackAsTheStore();
    void sheetNamesStayValidAfterTheCut_data();
    void sheetNamesStayValidAfterTheCut();
    void classNameCutAtAnApostropheStillWritesTheSchool();
    void nameTypedWithoutExtensionIsAskedAboutBeforeReplacing_data();
    void nameTypedWithoutExtensionIsAskedAboutBeforeReplacing();
};

// Sets levels in the store, exports the class and then the school through the windows, and
// compares both workbooks with rows built from the store by expectedSheet. The expected rows are
// read by separate SQL here, so a mistake in the export's own reading shows as a difference.
void TestOverviewXlsx::spreadsheetsReadBackAsTheStore()
{
    if (python().isEmpty())
        QSKIP("python3 with openpyxl is not installed (scripts/install-deps.sh installs python3-openpyxl)");
    Windows w;
    // The last argument is SQL text, so 'a''b' is stored as a'b; it checks that an apostrophe in a
    // cell survives the export.
    setRow(fixture::ClassA, 9001, 301, 1,
           QStringLiteral("Val3 = 1, Tosifi1 = 'خوب می خواند', Tosifi4 = 'a''b'"));
    setRow(fixture::ClassA, 9003, 309, 1, QStringLiteral("Val1 = 1, Tosifi2 = 'تمرین'"));
    setRow(fixture::ClassB, 9005, 602, 1, QStringLiteral("Val4 = 1"));
    // Later turns for the trend columns.
    setRow(fixture::ClassA, 9001, 301, 2, QStringLiteral("Val4 = 1"));
    // With turn 1 at Val3 and turn 2 at Val4, this gives pupil 9001 a different level in each turn
    // for course 301, so swapped trend columns would be noticed.
    setRow(fixture::ClassA, 9001, 301, 3, QStringLiteral("Val2 = 1"));
    setRow(fixture::ClassA, 9003, 302, 3, QStringLiteral("Val1 = 1"));
    setRow(fixture::ClassB, 9005, 602, 2, QStringLiteral("Val3 = 1"));
    // Under a Persian folder and file name, as a teacher's documents folder often is.
    const QString persianFolder = QDir(w.store.dir()).filePath(u8("کارنامه ها/پایه سوم"));
    QVERIFY(QDir().mkpath(persianFolder));
    const QString classFile = QDir(persianFolder).filePath(u8("کلاس سوم الف.xlsx"));
    // Left without an extension on purpose: the workbook is looked for below as "school.xlsx", so
    // the export has to add it.
    const QString schoolFile = QDir(w.store.dir()).filePath(QStringLiteral("school"));
    // In the order of the clicks below: the class export first, then the school's.
    w.recorder.fileNames = {classFile, schoolFile};
    QVERIFY(withOverview(0, true, [&](ClassOverviewDialog* o) {
        o->xlsxbtn->click();
        // The answers for the school window are set up before the click that opens it, and
        // finished() afterwards confirms that they were used.
        ModalDriver d;
        d.when(QStringLiteral("SchoolOverviewDialog"), [](QWidget* ws) {
            auto* s = static_cast<SchoolOverviewDialog*>(ws);
            s->xlsxbtn->click();
            s->closebtn->click();
        });
        o->schoolbtn->click();
        QVERIFY(d.finished());
    }));
    QCOMPARE(w.recorder.errors, QStringList());

    const QList<QStringList> sheetA = expectedSheet(fixture::ClassA, fixture::GradeA, ReportOrderA, 1);
    const QList<QStringList> sheetB = expectedSheet(fixture::ClassB, fixture::GradeB, {601, 602, 606}, 1);
    // Guards against an empty comparison: if the query found nothing, two empty lists would match.
    // The same 12 is expected in the completion sheet.
    QCOMPARE(sheetA.size(), 12);
    // Finds a row by pupil code and course code; a missing row gives an empty list, which then
    // fails the comparison.
    const auto rowOf = [&sheetA](const QString& pupil, const QString& course) {
        for (const QStringList& r : sheetA)
            if (r.value(0) == pupil && r.value(3) == course)
                return r;
        return QStringList();
    };
    QCOMPARE(rowOf(QStringLiteral("9001"), QStringLiteral("301")).mid(10),
             (QStringList{u8("خوب"), u8("خیلی خوب"), u8("قابل قبول")}));
    const QJsonObject one = readWorkbook(classFile);
    const QJsonArray oneSheets = one.value(QStringLiteral("sheets")).toArray();
    QCOMPARE(oneSheets.size(), 1);
    const QJsonObject classSheet = oneSheets.at(0).toObject();
    QCOMPARE(classSheet.value(QStringLiteral("name")).toString(), u8("سوم الف (1001)"));
    QVERIFY(classSheet.value(QStringLiteral("rtl")).toBool());
    QCOMPARE(classSheet.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
    QList<QStringList> got = sheetRows(classSheet);
    QCOMPARE(got.value(0), xlsx::classHeaders());
    QCOMPARE(got.mid(1), sheetA);

    const QJsonArray sheets =
        readWorkbook(schoolFile + QStringLiteral(".xlsx")).value(QStringLiteral("sheets")).toArray();
    // The completion sheet comes first, then one sheet for each of the two classes.
    QCOMPARE(sheets.size(), 3);
    const QJsonObject done = sheets.at(0).toObject();
    QVERIFY(done.value(QStringLiteral("rtl")).toBool());
    QCOMPARE(done.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
    const QList<QStringList> completionRows = sheetRows(done);
    QCOMPARE(completionRows.value(0), xlsx::completionHeaders());
    // Class A has 12 rows for turn 1, of which the two set above (9001 in 301, 9003 in 309) have a
    // level, leaving 10. The levels set for turns 2 and 3 must not be counted.
    QCOMPARE(completionRows.value(1).mid(0, 6),
             (QStringList{u8("سوم"), QStringLiteral("1001"), u8("سوم الف"), QStringLiteral("12"),
                          QStringLiteral("2"), QStringLiteral("10")}));
    QCOMPARE(completionRows.value(2).mid(0, 6),
             (QStringList{u8("ششم"), QStringLiteral("1002"), u8("ششم ب"), QStringLiteral("6"),
                          QStringLiteral("1"), QStringLiteral("5")}));
    QCOMPARE(sheetRows(sheets.at(1).toObject()).mid(1), sheetA);
    QCOMPARE(sheets.at(2).toObject().value(QStringLiteral("name")).toString(), u8("ششم ب (1002)"));
    QCOMPARE(sheetRows(sheets.at(2).toObject()).mid(1), sheetB);
    // A finished export leaves no temporary file behind in the store's folder.
    for (const QString& name : QDir(w.store.dir()).entryList(QDir::Files))
        QVERIFY2(!wholefile::isTemporaryName(name), qPrintable(name));
    QCOMPARE(QDir(persianFolder).entryList(QDir::Files), QStringList{u8("کلاس سوم الف.xlsx")});

    // The school's workbook opens in LibreOffice, where installed, with the same cells.
    if (libreOffice().isEmpty()) {
        qInfo("LibreOffice is not installed: the workbook was read by openpyxl only");
        return;
    }
    const QString work = QDir(w.store.dir()).filePath(QStringLiteral("lo"));
    QVERIFY(QDir().mkpath(work));
    const QHash<QString, QList<QStringList>> lo =
        readWithLibreOffice(schoolFile + QStringLiteral(".xlsx"), work);
    QCOMPARE(lo.size(), 3);
    QCOMPARE(lo.value(u8("سوم الف (1001)")).value(0), xlsx::classHeaders());
    QCOMPARE(lo.value(u8("سوم الف (1001)")).mid(1), sheetA);
    QCOMPARE(lo.value(u8("ششم ب (1002)")).mid(1), sheetB);
    // The name is taken from the openpyxl reading, so both readers must agree on the completion
    // sheet's name as well as its cells.
    const QList<QStringList> loDone = lo.value(done.value(QStringLiteral("name")).toString());
    QCOMPARE(loDone.size(), completionRows.size());
    for (int r = 0; r < loDone.size(); ++r)
        QCOMPARE(loDone.at(r).mid(0, 6), completionRows.at(r).mid(0, 6));
}

void TestOverviewXlsx::sheetNamesStayValidAfterTheCut_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("name");
    // Eight characters and 22 more make 30, one short of the 31 a sheet name may have.
    const QString thirty = QStringLiteral("سوم الف ") + QString(22, u'ب');
    // The apostrophe is the 31st character, so the cut leaves it at the end, where it must go too;
    // the 30 characters before it remain.
    QTest::newRow("cut right after an apostrophe") << thirty + QStringLiteral("'ی (1001)") << thirty;
    // Here 29 characters, a space and an apostrophe fill the 31. Removing only the apostrophe
    // would leave a trailing space, so both have to go.
    QTest::newRow("cut after an apostrophe and a space")
        << thirty.left(29) + QStringLiteral(" '' (1001)") << thirty.left(29);
    QTest::newRow("apostrophes and spaces at both ends") << QStringLiteral("' 'سوم الف' '") << u8("سوم الف");
    // Nothing is left after trimming, so a fallback name is expected.
    QTest::newRow("apostrophes only") << QStringLiteral("'''") << u8("برگه");
    QTest::newRow("apostrophe inside stays")
        << QStringLiteral("کلاس 'ویژه'ها") << QStringLiteral("کلاس 'ویژه'ها");
}

void TestOverviewXlsx::sheetNamesStayValidAfterTheCut()
{
    QFETCH(QString, wanted);
    QFETCH(QString, name);
    QSet<QString> taken;
    const QString got = xlsx::sheetName(wanted, taken);
    QCOMPARE(got, name);
    // Excel's rules for a sheet name: at most 31 characters, and no apostrophe at either end.
    QVERIFY(got.size() <= 31 && !got.startsWith(u'\'') && !got.endsWith(u'\''));
}

// The class's name reaches the sheet's cut with an apostrophe as its 31st character.
void TestOverviewXlsx::classNameCutAtAnApostropheStillWritesTheSchool()
{
    TempStore t;
    t.openWithFixture();
    const QString thirty = QStringLiteral("سوم الف ") + QString(22, u'ب');
    // The name holds an apostrophe, so it needs sql::quote; put in bare quotes it would end the
    // SQL string early.
    store::exec(QStringLiteral("update ClassGroups set ClassName = %1 where ClassCode = %2")
                    .arg(sql::quote(thirty + QStringLiteral("'ی")))
                    .arg(fixture::ClassA));
    const QString file = QDir(t.dir()).filePath(QStringLiteral("school.xlsx"));
    xlsx::writeSchool(file, 1);
    // An xlsx file is a zip archive, which starts with "PK". This check comes before the skip so
    // that it also runs without openpyxl.
    QVERIFY(readAll(file).startsWith("PK"));
    if (python().isEmpty())
        QSKIP("python3 with openpyxl is not installed: the sheet names were not read back");
    QStringList names;
    for (const QJsonValue& sheet : readWorkbook(file).value(QStringLiteral("sheets")).toArray())
        names << sheet.toObject().value(QStringLiteral("name")).toString();
    // The long name loses its apostrophe and everything after it, class code included, while the
    // short one keeps its " (1002)".
    QCOMPARE(names, (QStringList{u8("تکمیل مدرسه"), thirty, u8("ششم ب (1002)")}));
}

void TestOverviewXlsx::nameTypedWithoutExtensionIsAskedAboutBeforeReplacing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("final");
    QTest::newRow("no extension") << u8("مدرسه") << u8("مدرسه.xlsx");
    // ".1405" is part of the name, not an extension to swap, so ".xlsx" is added after it.
    QTest::newRow("another extension") << u8("مدرسه.1405") << u8("مدرسه.1405.xlsx");
    QTest::newRow("its extension") << u8("مدرسه.xlsx") << u8("مدرسه.xlsx");
}

// The real file dialog, through the school view: a name typed without ".xlsx" where that file is
// already there is asked about before anything is replaced; the question is the program's own,
// Persian and right to left, whatever Qt's translation holds.
void TestOverviewXlsx::nameTypedWithoutExtensionIsAskedAboutBeforeReplacing()
{
    QFETCH(QString, typed);
    QFETCH(QString, final);
    Windows w;
    const QString folder = w.store.dir();
    const QString existing = QDir(folder).filePath(final);
    // Plain text, so the file's first bytes tell later whether it was replaced: a workbook starts
    // with "PK".
    writeAll(existing, "a spreadsheet kept from last year");
    QStringList asked;
    QList<bool> rightToLeft;
    const auto typeName = [folder, typed](QWidget* dialog) {
        auto* d = static_cast<QFileDialog*>(dialog);
        d->setDirectory(folder);
        // "fileNameEdit" is the object name inside Qt's own file dialog; a native system dialog
        // has no such child and would fail the check below.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // Makes a handler that notes the box's text and direction and then presses the given button.
    // The button is captured by value because the parameter is gone by the time the handler runs;
    // the two lists are captured by reference so that all the boxes add to the same ones.
    const auto answer = [&asked, &rightToLeft](QMessageBox::StandardButton button) {
        return [&asked, &rightToLeft, button](QWidget* box) {
            auto* b = static_cast<QMessageBox*>(box);
            asked << b->text();
            rightToLeft << (b->layoutDirection() == Qt::RightToLeft);
            // A box without that button is accepted instead, so that the dialog closes and the
            // test goes on to its checks rather than hanging.
            if (QAbstractButton* chosen = b->button(button))
                chosen->click();
            else
                b->accept();
        };
    };
    const auto cancel = [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); };
    setUi(nullptr); // the program's own dialogs and message boxes
    QVERIFY(withOverview(0, true, [&](ClassOverviewDialog* o) {
        ModalDriver d;
        d.when(QStringLiteral("SchoolOverviewDialog"), [&](QWidget* ws) {
            auto* s = static_cast<SchoolOverviewDialog*>(ws);
            {
                // Answered no: the dialog stays, and is then cancelled.
                ModalDriver inner;
                // Answering no brings the file dialog back, hence the third step, which cancels
                // it. finished() fails if that dialog never returns.
                inner.when(QStringLiteral("QFileDialog"), typeName)
                    .when(QStringLiteral("QMessageBox"), answer(QMessageBox::No))
                    .when(QStringLiteral("QFileDialog"), cancel);
                s->xlsxbtn->click();
                QVERIFY2(inner.finished(), qPrintable(inner.pending().join(QLatin1Char(','))));
            }
            QCOMPARE(asked.size(), 1);
            // After no and cancel, the old bytes must still be there.
            QCOMPARE(readAll(existing), QByteArray("a spreadsheet kept from last year"));
            {
                // Answered yes: that file, and only it, is replaced.
                ModalDriver inner;
                // After yes the file dialog does not return; the second box is the message that
                // the file was written.
                inner.when(QStringLiteral("QFileDialog"), typeName)
                    .when(QStringLiteral("QMessageBox"), answer(QMessageBox::Yes))
                    .when(QStringLiteral("QMessageBox"), answer(QMessageBox::Ok));
                s->xlsxbtn->click();
                QVERIFY2(inner.finished(), qPrintable(inner.pending().join(QLatin1Char(','))));
            }
            s->closebtn->click();
        });
        o->schoolbtn->click();
        QVERIFY(d.finished());
    }));
    // Puts back the recorder that setUi(nullptr) took out.
    setUi(&w.recorder);
    // Two replace questions, one answered no and one yes, and then the message that the file was
    // written.
    QCOMPARE(asked.size(), 3);
    for (int i : {0, 1}) {
        QCOMPARE(asked.at(i), replaceFileText(existing));
        // The file name is shown with direction marks around or inside it, so they are removed
        // before looking for the plain name.
        QVERIFY2(persian::withoutIsolates(asked.at(i)).contains(final), qPrintable(asked.at(i)));
    }
    QCOMPARE(rightToLeft, QList<bool>({true, true, true}));
    QVERIFY2(asked.at(2).contains(u8("نوشته شد")), qPrintable(asked.at(2)));
    QVERIFY(readAll(existing).startsWith("PK"));
    // Only the name with its extension may exist; a second file under the name as typed would show
    // up here.
    QCOMPARE(QDir(folder).entryList({u8("مدرسه*")}, QDir::Files), QStringList{final});
}

QTEST_MAIN(TestOverviewXlsx)
#include "test_overview_xlsx.moc"
