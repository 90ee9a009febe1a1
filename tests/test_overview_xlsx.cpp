// The class and school spreadsheets written from the overview and the school view, read back by
// independent readers (openpyxl, and LibreOffice where installed) and compared with the store.
#include "data/common/wholefile.h"
#include "data/export/xlsx.h"
#include "support/overview_helpers.h"
#include "ui/overview/schooloverview.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The system's python3 first (a python of one's own may lack the system's modules), with openpyxl.
QString python()
{
    for (const QString& candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))})
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable() &&
            QProcess::execute(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0)
            return candidate;
    return QString();
}

// Runs python3 with openpyxl on a workbook: every sheet's name, direction, frozen cell and values.
QJsonObject readWorkbook(const QString& file)
{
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
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString cellText(const QJsonValue& v)
{
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

// The rows a class sheet must hold, read from the store: pupils in Persian order, courses in
// report order, level as text.
QList<QStringList> expectedSheet(int klass, int grade, const QList<int>& courseOrder, int exam)
{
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
            if (!q.next())
                continue;
            int level = 0;
            for (int v = 0; v < 4; ++v)
                if (q.value(1 + v).toInt())
                    level = v + 1;
            out << QStringList{QString::number(p.code), u8(p.firstName),       u8(p.lastName),
                               QString::number(course), q.value(0).toString(), names.at(level),
                               q.value(5).toString(),   q.value(6).toString(), q.value(7).toString(),
                               q.value(8).toString()};
        }
    return out;
}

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
    return QString();
}

QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> out;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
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
            row << cell;
            out << row;
            row.clear();
            cell.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty())
        out << (row << cell);
    return out;
}

QHash<QString, QList<QStringList>> readWithLibreOffice(const QString& file, const QString& work)
{
    const QString base = QFileInfo(file).completeBaseName();
    QProcess p;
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
    const QString prefix = base + QLatin1Char('-');
    for (const QString& name : QDir(work).entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(QDir(work).filePath(name));
        if (!name.startsWith(prefix) || !f.open(QIODevice::ReadOnly))
            continue;
        out.insert(name.mid(prefix.size()).chopped(4), parseCsv(QString::fromUtf8(f.readAll())));
    }
    return out;
}

} // namespace

class TestOverviewXlsx : public QObject {
    Q_OBJECT
private slots:
    void spreadsheetsReadBackAsTheStore();
};

void TestOverviewXlsx::spreadsheetsReadBackAsTheStore()
{
    if (python().isEmpty())
        QSKIP("python3 with openpyxl is not installed (scripts/install-deps.sh installs python3-openpyxl)");
    Windows w;
    setRow(fixture::ClassA, 9001, 301, 1,
           QStringLiteral("Val3 = 1, Tosifi1 = 'خوب می خواند', Tosifi4 = 'a''b'"));
    setRow(fixture::ClassA, 9003, 309, 1, QStringLiteral("Val1 = 1, Tosifi2 = 'تمرین'"));
    setRow(fixture::ClassB, 9005, 602, 1, QStringLiteral("Val4 = 1"));
    // Under a Persian folder and file name, as a teacher's documents folder often is.
    const QString persianFolder = QDir(w.store.dir()).filePath(u8("کارنامه ها/پایه سوم"));
    QVERIFY(QDir().mkpath(persianFolder));
    const QString classFile = QDir(persianFolder).filePath(u8("کلاس سوم الف.xlsx"));
    const QString schoolFile = QDir(w.store.dir()).filePath(QStringLiteral("school"));
    w.recorder.fileNames = {classFile, schoolFile};
    QVERIFY(withOverview(0, true, [&](ClassOverviewDialog* o) {
        o->xlsxbtn->click();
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
    QCOMPARE(sheetA.size(), 12);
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
    QCOMPARE(sheets.size(), 3);
    const QJsonObject done = sheets.at(0).toObject();
    QVERIFY(done.value(QStringLiteral("rtl")).toBool());
    QCOMPARE(done.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
    const QList<QStringList> completionRows = sheetRows(done);
    QCOMPARE(completionRows.value(0), xlsx::completionHeaders());
    QCOMPARE(completionRows.value(1).mid(0, 6),
             (QStringList{u8("سوم"), QStringLiteral("1001"), u8("سوم الف"), QStringLiteral("12"),
                          QStringLiteral("2"), QStringLiteral("10")}));
    QCOMPARE(completionRows.value(2).mid(0, 6),
             (QStringList{u8("ششم"), QStringLiteral("1002"), u8("ششم ب"), QStringLiteral("6"),
                          QStringLiteral("1"), QStringLiteral("5")}));
    QCOMPARE(sheetRows(sheets.at(1).toObject()).mid(1), sheetA);
    QCOMPARE(sheets.at(2).toObject().value(QStringLiteral("name")).toString(), u8("ششم ب (1002)"));
    QCOMPARE(sheetRows(sheets.at(2).toObject()).mid(1), sheetB);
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
    const QList<QStringList> loDone = lo.value(done.value(QStringLiteral("name")).toString());
    QCOMPARE(loDone.size(), completionRows.size());
    for (int r = 0; r < loDone.size(); ++r)
        QCOMPARE(loDone.at(r).mid(0, 6), completionRows.at(r).mid(0, 6));
}

QTEST_MAIN(TestOverviewXlsx)
#include "test_overview_xlsx.moc"
