// The whole-school spreadsheet of the 10x store (ten times the 1x school of the scale benchmark:
// 360 classes of 42 pupils, built through the real extraction from the scaled sample source), with
// levels and sentences entered (the same in every turn, so that the trend columns are full), against
// bare libxlsxwriter writing the same cells, already in memory, with the same sheets (goal: at most
// 1.5 times).
#include "data/common/grade.h"
#include "data/export/xlsx.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/overview/matrix.h"
#include "data/overview/school.h"
#include "data/overview/trend.h"
#include "data/store/localdb.h"
#include "median.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <xlsxwriter.h>

namespace {

// Passed to sample::scaled and printed in the first result line, so both follow a change here.
constexpr int Factor = 10;
constexpr int Runs = 5;

// Leaves the store at path open, filled and scored. The remainder of (StudentCode * 7 +
// CourseCode) % 5 picks the level column: pupil 12 in course 4 gives 88 % 5 = 3, which sets Val3
// and both sentences. Remainders 1 and 2 get the first sentence alone, 0 gets neither level nor
// sentence.
void buildStore(const QString& path)
{
    const QString source = path + QStringLiteral(".source");
    sample::buildSource(source, sample::scaled(Factor));
    store::setPath(path);
    store::openOrCreate();
    {
        // The block ends the source's life before its file is removed below.
        extract::SampleSource s(source);
        s.connect();
        extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    }
    QFile::remove(source);
    // Levels and sentences as a class part-way through the turn holds them: a fifth without a level.
    store::exec(QStringLiteral(
        "update TosifiScore set Val1 = ((StudentCode * 7 + CourseCode) % 5 = 1), Val2 = ((StudentCode * 7 + CourseCode) % 5 = 2), Val3 = ((StudentCode * 7 + CourseCode) % 5 = 3), Val4 = ((StudentCode * 7 + CourseCode) % 5 = 4), "
        "Tosifi1 = case when (StudentCode * 7 + CourseCode) % 5 > 0 then 'در خواندن متن های کوتاه پیشرفت خوبی دارد' else '' end, "
        "Tosifi2 = case when (StudentCode * 7 + CourseCode) % 5 > 2 then 'با دقت می نویسد' else '' end"));
}

// A worksheet held in memory, so that writeBare's time includes no store reading or UTF-8
// conversion. Whole numbers have to be stored as double: an int would take writeBare's string
// branch and come out as text.
struct Sheet {
    QByteArray name;
    QList<QList<QVariant>> rows; // numbers as double, texts as UTF-8
};

// The cells the export writes, read once through the same loaders.
QList<Sheet> cells(int exam)
{
    QList<Sheet> out;
    // One row for each class. The last cell is the share done as a fraction: 30 of 40 rows gives
    // 10 left and 0.75. A class without rows gets 0.0 instead of a division by zero.
    Sheet done{QByteArrayLiteral("completion"), {}};
    for (const overview::ClassCompletion& c : overview::schoolCompletion(exam))
        done.rows << QList<QVariant>{grade::name(c.grade).toUtf8(),
                                     double(c.classCode),
                                     c.className.toUtf8(),
                                     double(c.rows),
                                     double(c.done),
                                     double(c.rows - c.done),
                                     c.rows ? double(c.done) / c.rows : 0.0};
    out << done;
    // Loaded once, before the loop, and then looked up for each pupil and course of every class.
    const overview::TurnLevels turns = overview::TurnLevels::load();
    for (const overview::ClassMatrix& m : overview::loadSchool(exam)) {
        Sheet s{QByteArray::number(m.classCode), {}};
        // Each pupil gets a row for each course of the class, whether or not a level is entered:
        // 42 pupils and 12 courses give 504 rows.
        for (int p = 0; p < m.pupils.size(); ++p)
            for (int c = 0; c < m.courses.size(); ++c) {
                const overview::Cell& cell = m.at(p, c);
                // Level 0 means none is entered. It becomes an empty text, which still takes its
                // place in the row so that the later cells keep their columns.
                QList<QVariant> row{double(m.pupils[p].code),
                                    m.pupils[p].firstName.toUtf8(),
                                    m.pupils[p].lastName.toUtf8(),
                                    double(m.courses[c].code),
                                    m.courses[c].name.toUtf8(),
                                    cell.level ? overview::levelName(cell.level).toUtf8() : QByteArray()};
                for (const QString& t : cell.sentences)
                    row << t.toUtf8();
                // The levels of the turns come after the sentences; a value not above 0 again
                // holds its column with an empty text.
                for (int level : turns.of(m.grade, m.classCode, m.pupils[p].code, m.courses[c].code))
                    row << (level > 0 ? overview::levelName(level).toUtf8() : QByteArray());
                s.rows << row;
            }
        out << s;
    }
    return out;
}

// Makes the library calls with nothing around them. The workbook is put together and written to
// disk in workbook_close, so that call has to stay within the timed function.
void writeBare(const QString& path, const QList<Sheet>& sheets)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    for (const Sheet& s : sheets) {
        // Sheet names must be unique within a workbook, so a class code may occur only once in the
        // list.
        lxw_worksheet* ws = workbook_add_worksheet(book, s.name.constData());
        worksheet_right_to_left(ws);
        worksheet_freeze_panes(ws, 1, 0);
        // Every sheet gets 13 header cells, the completion sheet too, although its rows hold
        // seven.
        for (int c = 0; c < 13; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), "header", header);
        // Row 0 is the header, so data row r goes to sheet row r + 1.
        for (int r = 0; r < s.rows.size(); ++r)
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant& v = s.rows[r][c];
                // The stored type alone decides between number and text. An empty text writes no
                // cell at all.
                if (v.typeId() == QMetaType::Double)
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
                else if (!v.toByteArray().isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toByteArray().constData(),
                                           nullptr);
            }
    }
    // Ends the process, so that no ratio is printed for a workbook that was not written.
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("bare workbook failed");
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    buildStore(QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    // Read before the timing starts and for the same turn as the export below. The export's own
    // time does include reading the store.
    const QList<Sheet> sheets = cells(1);
    // Counts the completion sheet's rows along with the score rows, but no header rows.
    qsizetype rows = 0;
    for (const Sheet& s : sheets)
        rows += s.rows.size();
    const QString ours = QDir(dir.path()).filePath(QStringLiteral("school.xlsx"));
    const QString bare = QDir(dir.path()).filePath(QStringLiteral("bare.xlsx"));
    // The results keep the order of the two functions: ms[0] is the export, ms[1] the bare writer.
    const QList<double> ms =
        medianMs({[&] { xlsx::writeSchool(ours, 1); }, [&] { writeBare(bare, sheets); }}, Runs);
    std::printf("xlsx: %dx store, %d pupils, %d score rows; %lld rows on %lld sheets for the first turn\n",
                Factor, store::scalar(QStringLiteral("select count(*) from Students")).toInt(),
                store::scalar(QStringLiteral("select count(*) from TosifiScore")).toInt(), qlonglong(rows),
                qlonglong(sheets.size()));
    std::printf("xlsx: whole school from the store %.1f ms, bare libxlsxwriter over the same cells %.1f ms\n",
                ms[0], ms[1]);
    // The goal is only printed: the exit code is 0 whatever the ratio, so a caller has to read
    // this line.
    std::printf("xlsx: export / bare libxlsxwriter = %.2f (goal <= 1.5)\n", ms[0] / ms[1]);
    return 0;
}
