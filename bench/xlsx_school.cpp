// The whole-school spreadsheet of a store ten times the sample school (120 classes of 12 pupils, 9
// courses a grade, three turns, levels and sentences entered) against bare libxlsxwriter writing
// the same cells, already in memory, with the same sheets (goal: at most 1.5 times).
#include "data/common/grade.h"
#include "data/export/xlsx.h"
#include "data/overview/matrix.h"
#include "data/overview/school.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <xlsxwriter.h>

namespace {

constexpr int Classes = 120;
constexpr int Pupils = 12;
constexpr int Courses = 9;
constexpr int Runs = 7;
const int Grades[] = {1, 2, 4, 8, 16, 32};
const char* const FirstNames[] = {"زهرا", "علی", "پویا", "ژاله", "کیان", "مریم", "آرش", "سارا"};
const char* const LastNames[] = {"احمدی", "گودرزی", "لطفی", "یزدانی", "چمران", "پاکزاد", "کاظمی", "رضایی"};

void buildStore()
{
    for (const schema::Table& t : schema::extractionTables())
        store::exec(t.createStatement());
    store::Transaction tx;
    QSqlQuery score(store::db());
    score.prepare(QStringLiteral(
        "insert into TosifiScore values (96, 1, 12345678, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '')"));
    for (int g = 0; g < 6; ++g)
        for (int c = 1; c <= Courses; ++c)
            store::exec(QStringLiteral("insert into Courses values (%1, %2, 'درس %2')")
                            .arg(Grades[g])
                            .arg((g + 1) * 100 + c));
    qint64 pupil = 100000;
    for (int k = 0; k < Classes; ++k) {
        const int grade = Grades[k % 6];
        const int classCode = 1000 + k;
        store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 12345678, %1, 'کلاس %1', 1, %2)")
                        .arg(classCode)
                        .arg(grade));
        for (int p = 0; p < Pupils; ++p, ++pupil) {
            store::exec(QStringLiteral("insert into Students values (%1, '%2', '%3 %4', '', '', '', '', '')")
                            .arg(pupil)
                            .arg(QString::fromUtf8(FirstNames[pupil % 8]),
                                 QString::fromUtf8(LastNames[(pupil / 8) % 8]))
                            .arg(pupil % 97));
            for (int c = 1; c <= Courses; ++c)
                for (int exam = 1; exam <= 3; ++exam) {
                    const int level = int((pupil * 7 + c) % 5);
                    for (const QVariant& v :
                         {QVariant(grade), QVariant(classCode), QVariant((k % 6 + 1) * 100 + c),
                          QVariant(pupil), QVariant(exam), QVariant(level == 1), QVariant(level == 2),
                          QVariant(level == 3), QVariant(level == 4),
                          QVariant(level ? QStringLiteral("در خواندن متن های کوتاه پیشرفت خوبی دارد")
                                         : QString()),
                          QVariant(level > 2 ? QStringLiteral("با دقت می نویسد") : QString())})
                        score.addBindValue(v);
                    if (!score.exec())
                        qFatal("insert failed");
                }
        }
    }
    tx.commit();
}

struct Sheet {
    QByteArray name;
    QList<QList<QVariant>> rows; // numbers as double, texts as UTF-8
};

// The cells the export writes, read once through the same loaders.
QList<Sheet> cells(int exam)
{
    QList<Sheet> out;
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
    for (const overview::ClassMatrix& m : overview::loadSchool(exam)) {
        Sheet s{QByteArray::number(m.classCode), {}};
        for (int p = 0; p < m.pupils.size(); ++p)
            for (int c = 0; c < m.courses.size(); ++c) {
                const overview::Cell& cell = m.at(p, c);
                QList<QVariant> row{double(m.pupils[p].code),
                                    m.pupils[p].firstName.toUtf8(),
                                    m.pupils[p].lastName.toUtf8(),
                                    double(m.courses[c].code),
                                    m.courses[c].name.toUtf8(),
                                    cell.level ? overview::levelName(cell.level).toUtf8() : QByteArray()};
                for (const QString& t : cell.sentences)
                    row << t.toUtf8();
                s.rows << row;
            }
        out << s;
    }
    return out;
}

void writeBare(const QString& path, const QList<Sheet>& sheets)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    for (const Sheet& s : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, s.name.constData());
        worksheet_right_to_left(ws);
        worksheet_freeze_panes(ws, 1, 0);
        for (int c = 0; c < 10; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), "header", header);
        for (int r = 0; r < s.rows.size(); ++r)
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant& v = s.rows[r][c];
                if (v.typeId() == QMetaType::Double)
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
                else if (!v.toByteArray().isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toByteArray().constData(),
                                           nullptr);
            }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("bare workbook failed");
}

QList<double> medianMs(const QList<std::function<void()>>& cases)
{
    QList<QList<double>> times(cases.size());
    for (int i = 0; i < Runs; ++i)
        for (int c = 0; c < cases.size(); ++c) {
            QElapsedTimer t;
            t.start();
            cases[c]();
            times[c] << t.nsecsElapsed() / 1e6;
        }
    QList<double> out;
    for (QList<double>& t : times) {
        std::sort(t.begin(), t.end());
        out << t.at(Runs / 2);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    store::setPath(QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    store::openOrCreate();
    buildStore();
    const QList<Sheet> sheets = cells(1);
    qsizetype rows = 0;
    for (const Sheet& s : sheets)
        rows += s.rows.size();
    const QString ours = QDir(dir.path()).filePath(QStringLiteral("school.xlsx"));
    const QString bare = QDir(dir.path()).filePath(QStringLiteral("bare.xlsx"));
    const QList<double> ms =
        medianMs({[&] { xlsx::writeSchool(ours, 1); }, [&] { writeBare(bare, sheets); }});
    std::printf("xlsx: %d score rows in the store, %lld rows on %lld sheets for the first turn\n",
                store::scalar(QStringLiteral("select count(*) from TosifiScore")).toInt(), qlonglong(rows),
                qlonglong(sheets.size()));
    std::printf("xlsx: whole school from the store %.1f ms, bare libxlsxwriter over the same cells %.1f ms\n",
                ms[0], ms[1]);
    std::printf("xlsx: export / bare libxlsxwriter = %.2f (goal <= 1.5)\n", ms[0] / ms[1]);
    return 0;
}
