// The class overview through the real windows on the fixture: the level matrix against the score
// table, the score window opened from a cell, proof-reading with find and replace, the printed
// summary, the school view, and the spreadsheets read back by an independent reader.
#include "support/entry_helpers.h"
#include "support/pdfread.h"

#include "data/common/wholefile.h"
#include "data/entry/completion.h"
#include "data/export/xlsx.h"
#include "data/overview/matrix.h"
#include "data/overview/summary.h"
#include "data/store/backup.h"
#include "data/store/sqltext.h"
#include "ui/common/guard.h"
#include "ui/overview/levelchart.h"
#include "ui/overview/matrixmodel.h"
#include "ui/overview/classoverview.h"
#include "ui/overview/schooloverview.h"
#include "ui/report/preview.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>

namespace {

const QList<int> ReportOrderA = {302, 301, 303, 309}; // 309 has no courseradif row: last

void setRow(int klass, qint64 pupil, int course, int exam, const QString& assignments)
{
    store::exec(QStringLiteral("update TosifiScore set %1 where ClassCode = %2 and StudentCode = %3 and "
                               "CourseCode = %4 and exammodel = %5")
                    .arg(assignments)
                    .arg(klass)
                    .arg(pupil)
                    .arg(course)
                    .arg(exam));
}

// Opens the class dialog (entry or print mode), the overview of the class at classRow, runs act on
// the overview, then closes both.
bool withOverview(int classRow, bool print, const std::function<void(ClassOverviewDialog*)>& act)
{
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"),
           [classRow](QWidget* w) {
               auto* k = static_cast<Tkelasfrm*>(w);
               QVERIFY(k->overviewbtn->isVisible());
               k->DBTable->setCurrentRow(classRow);
               k->overviewbtn->click();
           })
        .when(QStringLiteral("ClassOverviewDialog"),
              [act](QWidget* w) {
                  auto* o = static_cast<ClassOverviewDialog*>(w);
                  act(o);
                  o->closebtn->click();
              })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* w) { static_cast<Tkelasfrm*>(w)->RzBitBtn1->click(); });
    (print ? mainfrm->exportbtn : mainfrm->inputscorebtn)->click();
    if (!d.finished())
        qWarning() << "steps never reached:" << d.pending();
    return d.finished();
}

struct Expected {
    int level = 0;
    bool sentences = false;
};

// What the score table holds for a class and turn, read on its own: the highest tick, any sentence.
QHash<QString, Expected> scoreTable(int klass, int exam)
{
    QHash<QString, Expected> out;
    QSqlQuery q =
        store::query(QStringLiteral("select StudentCode, CourseCode, Val1, Val2, Val3, Val4, Tosifi1, "
                                    "Tosifi2, Tosifi3, Tosifi4 from TosifiScore where ClassCode = %1 and "
                                    "exammodel = %2")
                         .arg(klass)
                         .arg(exam));
    while (q.next()) {
        Expected e;
        for (int v = 0; v < 4; ++v)
            if (sql::isTrue(q.value(2 + v)))
                e.level = v + 1;
        for (int t = 0; t < 4; ++t)
            e.sentences = e.sentences || !q.value(6 + t).toString().trimmed().isEmpty();
        out.insert(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString(), e);
    }
    return out;
}

// Every score and catalogue row, for comparing the whole store before and after.
QStringList dump()
{
    return rows(QStringLiteral(
               "select * from TosifiScore order by ClassCode, StudentCode, CourseCode, exammodel")) +
           rows(QStringLiteral("select rowid, * from TosifiTbl order by rowid"));
}

QString scoreLine(qint64 pupil, int course, int exam)
{
    return rows(QStringLiteral(
                    "select * from TosifiScore where StudentCode = %1 and CourseCode = %2 and exammodel = %3")
                    .arg(pupil)
                    .arg(course)
                    .arg(exam))
        .value(0);
}

void doubleClick(QTableView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // As the system delivers a double click: a click, then the second press as a double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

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

class TestOverview : public QObject {
    Q_OBJECT
private slots:
    void matrixEqualsTheScoreTable();
    void doubleClickOpensTheCourseOnThePupil();
    void findAndReplaceChangesExactlyTheMatchingRows();
    void replaceRefusesWhatItMust();
    void copyThatOnlyReadsChangesNothing();
    void summaryIsOnePageThroughThePreview();
    void schoolViewCountsEveryClass();
    void chartNamesEveryCourseInTheHeightItAsks();
    void spreadsheetsReadBackAsTheStore();
};

void TestOverview::matrixEqualsTheScoreTable()
{
    Windows w;
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Val3 = 1, Tosifi1 = 'خوب می خواند'"));
    setRow(fixture::ClassA, 9001, 302, 1, QStringLiteral("Val1 = 1"));
    setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Val2 = 1, Val4 = 1")); // two ticks: the higher
    setRow(fixture::ClassA, 9002, 302, 1, QStringLiteral("Val2 = 0.5"));         // any non-zero is a tick
    setRow(fixture::ClassA, 9002, 303, 1, QStringLiteral("Val1 = 'False', Val3 = 'TRUE'")); // as text
    setRow(fixture::ClassA, 9003, 303, 1, QStringLiteral("Tosifi4 = 'تمرین بیشتر'")); // a sentence, no level
    setRow(fixture::ClassA, 9003, 309, 1, QStringLiteral("Val4 = 1"));
    setRow(fixture::ClassA, 9001, 303, 2, QStringLiteral("Val4 = 1")); // another turn

    for (int exam : {1, 2}) {
        (exam == 1 ? mainfrm->R1 : mainfrm->R2)->setChecked(true);
        const QHash<QString, Expected> expected = scoreTable(fixture::ClassA, exam);
        QVERIFY(withOverview(0, exam == 2, [&](ClassOverviewDialog* o) {
            QVERIFY(o->toplabel->text().contains(exam == 1 ? u8("نوبت اول") : u8("نوبت دوم")));
            const overview::ClassMatrix& m = o->model->matrix();
            QList<qint64> pupils;
            for (const fixture::Pupil& p : fixture::pupilsOf(fixture::ClassA))
                pupils << p.code;
            QList<qint64> shown;
            for (const overview::Pupil& p : m.pupils)
                shown << p.code;
            QCOMPARE(shown, pupils);
            QList<int> courses;
            for (const overview::Course& c : m.courses)
                courses << c.code;
            QCOMPARE(courses, ReportOrderA);
            MatrixModel* model = o->model;
            QCOMPARE(model->rowCount(), int(pupils.size()) + 5);
            QCOMPARE(model->columnCount(), int(courses.size()) + 5);
            std::array<QHash<int, int>, 5> perCourse;
            for (int r = 0; r < pupils.size(); ++r) {
                std::array<int, 5> perPupil{};
                for (int c = 0; c < courses.size(); ++c) {
                    const Expected e =
                        expected.value(QString::number(pupils[r]) + u'|' + QString::number(courses[c]));
                    const QModelIndex i = model->index(r, c);
                    QCOMPARE(i.data(MatrixModel::LevelRole).toInt(), e.level);
                    QCOMPARE(i.data(MatrixModel::SentencesRole).toBool(), e.sentences);
                    QCOMPARE(i.data(MatrixModel::BlankRole).toBool(), e.level == 0);
                    QCOMPARE(i.data().toString(), overview::levelLabel(e.level));
                    QCOMPARE(i.data(Qt::BackgroundRole).value<QColor>(), overview::levelColour(e.level));
                    ++perPupil[e.level];
                    ++perCourse[e.level][c];
                }
                // The count columns: highest level first, the blanks last.
                for (int k = 0; k < 5; ++k)
                    QCOMPARE(model->index(r, int(courses.size()) + k).data(Qt::EditRole).toInt(),
                             perPupil[4 - k]);
            }
            for (int c = 0; c < courses.size(); ++c)
                for (int k = 0; k < 5; ++k)
                    QCOMPARE(model->index(int(pupils.size()) + k, c).data(Qt::EditRole).toInt(),
                             perCourse[4 - k].value(c));
            // A blank cell stands apart from every level in colour.
            for (int level = 1; level <= 4; ++level)
                QVERIFY(overview::levelColour(0) != overview::levelColour(level));
        }));
    }
    QCOMPARE(w.recorder.errors, QStringList());
}

void TestOverview::doubleClickOpensTheCourseOnThePupil()
{
    Windows w;
    const QStringList classBefore = {QStringLiteral("x")};
    handoff->selectedstr = classBefore;
    handoff->selectedstr2 = {QStringLiteral("y")};
    QVERIFY(withOverview(0, false, [&](ClassOverviewDialog* o) {
        const overview::ClassMatrix& m = o->model->matrix();
        const int pupil = 2,
                  course = 1; // the third pupil in Persian order, the second course in report order
        const qint64 code = m.pupils.at(pupil).code;
        QCOMPARE(code, qint64(9003));
        QCOMPARE(m.courses.at(course).code, 301);
        QCOMPARE(o->model->index(pupil, course).data(MatrixModel::LevelRole).toInt(), 0);
        ModalDriver d;
        d.when(QStringLiteral("Tinputscorefrm"), [&](QWidget* sw) {
            auto* s = static_cast<Tinputscorefrm*>(sw);
            QCOMPARE(handoff->groupEntry, true);
            QVERIFY(s->toplabel->text().contains(u8("بخوانیم")));
            QCOMPARE(columnTexts(s->DBTable, QStringLiteral("CourseCode")).value(0), QStringLiteral("301"));
            QCOMPARE(s->DBTable->fieldText(QStringLiteral("StudentCode")), QString::number(code));
            s->levelKey(2); // "خوب" on this pupil's row
            s->chapbtn->click();
        });
        doubleClick(o->matrix, o->model->index(pupil, course));
        QVERIFY(d.finished());
        // The cell and the counts follow at once; the other cells stay.
        QCOMPARE(o->model->index(pupil, course).data(MatrixModel::LevelRole).toInt(), 3);
        QCOMPARE(o->model->index(pupil, int(m.courses.size()) + 1).data(Qt::EditRole).toInt(), 1);
        QCOMPARE(o->model->index(0, course).data(MatrixModel::LevelRole).toInt(), 0);
        QCOMPARE(o->matrix->currentIndex(), o->model->index(pupil, course));
        QCOMPARE(scoreTable(fixture::ClassA, 1).value(QStringLiteral("9003|301")).level, 3);
        // Cancelling the score window leaves the matrix as it was.
        ModalDriver cancel;
        cancel.when(QStringLiteral("Tinputscorefrm"), [](QWidget* sw) {
            auto* s = static_cast<Tinputscorefrm*>(sw);
            s->levelKey(0);
            s->Cancelbtn->click();
        });
        doubleClick(o->matrix, o->model->index(0, 0));
        QVERIFY(cancel.finished());
        QCOMPARE(o->model->index(0, 0).data(MatrixModel::LevelRole).toInt(), 0);
    }));
    // The registers are the class dialog's again.
    QCOMPARE(handoff->selectedstr, classBefore);
    QCOMPARE(handoff->selectedstr2, QStringList{QStringLiteral("y")});
    QCOMPARE(w.recorder.errors, QStringList());
}

void TestOverview::findAndReplaceChangesExactlyTheMatchingRows()
{
    Windows w;
    const QString read = u8("خوب می خواند");
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Tosifi1 = %1").arg(sql::quote(read)));
    setRow(fixture::ClassA, 9002, 302, 1,
           QStringLiteral("Tosifi2 = %1").arg(sql::quote(u8("خوب مي خواند")))); // Arabic yeh
    setRow(fixture::ClassA, 9003, 303, 1,
           QStringLiteral("Tosifi3 = %1").arg(sql::quote(u8("او خوب می خواند و خوب می خواند"))));
    setRow(fixture::ClassA, 9001, 302, 1, QStringLiteral("Tosifi2 = %1").arg(sql::quote(u8("می نویسد"))));
    setRow(fixture::ClassA, 9002, 303, 1, QStringLiteral("Tosifi1 = %1").arg(sql::quote(read)));
    setRow(fixture::ClassB, 9004, 601, 1,
           QStringLiteral("Tosifi1 = %1").arg(sql::quote(read))); // another class
    setRow(fixture::ClassA, 9001, 301, 2,
           QStringLiteral("Tosifi1 = %1").arg(sql::quote(read))); // another turn
    addSentence(4, 301, read);
    addSentence(4, 302, read);
    addSentence(4, 303, u8("می نویسد"));
    addSentence(32, 601, read);
    const QStringList before = dump();
    const QString a1 = scoreLine(9001, 301, 1), a2 = scoreLine(9002, 302, 1), a3 = scoreLine(9003, 303, 1),
                  a4 = scoreLine(9002, 303, 1);

    QVERIFY(withOverview(0, false, [&](ClassOverviewDialog* o) {
        // Grouped by the exact text, the most used first.
        o->tabs->setCurrentIndex(2);
        QTreeWidgetItem* top = o->sentences->topLevelItem(0);
        QVERIFY(top);
        QCOMPARE(o->sentences->topLevelItemCount(), 4);
        QCOMPARE(top->text(0), read);
        QCOMPARE(top->childCount(), 2);
        QTest::mouseClick(o->sentences->viewport(), Qt::LeftButton, {},
                          o->sentences->visualItemRect(top).center());
        QCOMPARE(o->findedit->text(), read);
        o->replaceedit->setText(u8("روان می خواند"));
        o->cataloguebox->setChecked(true);
        o->previewbtn->click();
        QCOMPARE(o->changes->rowCount(), 4);
        QVERIFY(o->replacebtn->isEnabled());
        w.recorder.answers = {true};
        o->replacebtn->click();
    }));
    QCOMPARE(w.recorder.errors, QStringList());

    // Exactly the four sentences and one catalogue row per changed course; nothing else.
    QStringList expected = before;
    auto swap = [&](const QString& line, const QString& from, const QString& to) {
        const qsizetype i = expected.indexOf(line);
        QVERIFY(i >= 0);
        expected[i] = QString(line).replace(from, to);
    };
    swap(a1, read, u8("روان می خواند"));
    swap(a4, read, u8("روان می خواند"));
    swap(a2, u8("خوب مي خواند"), u8("روان می خواند"));
    swap(a3, u8("او خوب می خواند و خوب می خواند"), u8("او روان می خواند و روان می خواند"));
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (expected[i].endsWith(u8("|4|301|") + read) || expected[i].endsWith(u8("|4|302|") + read))
            expected[i] = expected[i].left(expected[i].size() - read.size()) + u8("روان می خواند");
    QCOMPARE(dump(), expected);

    // A backup was made first, it holds the text as it was, and the message names it.
    const QStringList backups = backup::backupsIn(w.store.dir());
    QCOMPARE(backups.size(), 1);
    QVERIFY(w.recorder.messages.last().contains(QDir::toNativeSeparators(backups.first())));
    {
        QSqlDatabase copy =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backupcopy"));
        copy.setDatabaseName(backups.first());
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec(
            QStringLiteral("select Tosifi1 from TosifiScore where StudentCode = 9001 and CourseCode = 301 "
                           "and exammodel = 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), read);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backupcopy"));
}

void TestOverview::replaceRefusesWhatItMust()
{
    Windows w;
    const QString longText = QString(95, QChar(0x0627)) + QStringLiteral(" x");
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Tosifi1 = %1").arg(sql::quote(longText)));
    setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Tosifi1 = 'x'"));
    const QStringList before = dump();
    QStringList afterWidth, afterStale;
    QStringList backupsAfterWidth;
    QVERIFY(withOverview(0, false, [&](ClassOverviewDialog* o) {
        o->findedit->setText(QStringLiteral("x"));
        o->replaceedit->setText(QStringLiteral("xxxxx")); // 101 characters in the long one
        o->previewbtn->click();
        QCOMPARE(o->changes->rowCount(), 2);
        QVERIFY(!o->replacebtn->isEnabled());
        QVERIFY(o->changeslabel->text().contains(u8("بیش از")));
        guarded([o] { o->replacepro(); });
        afterWidth = dump();
        backupsAfterWidth = backup::backupsIn(w.store.dir());
        // Exactly the width is allowed; a row changed since the preview stops the whole replacement.
        o->replaceedit->setText(QStringLiteral("xxxx"));
        o->previewbtn->click();
        QVERIFY(o->replacebtn->isEnabled());
        setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Tosifi1 = 'changed meanwhile'"));
        afterStale = dump();
        w.recorder.answers = {true};
        o->replacebtn->click();
    }));
    QCOMPARE(afterWidth, before);
    QCOMPARE(backupsAfterWidth, QStringList());
    QCOMPARE(w.recorder.errors.size(), 2);
    // The refusal counts in Persian digits, as the window's other messages do.
    QVERIFY2(w.recorder.errors.at(0).contains(u8("۱۰۱ نویسه")) &&
                 w.recorder.errors.at(0).contains(u8("۱۰۰ نویسه")),
             qPrintable(w.recorder.errors.at(0)));
    QVERIFY(w.recorder.errors.at(1).contains(u8("تغییر کرده")));
    // The backup was made before the stale row was met: the refusal names it.
    const QStringList backups = backup::backupsIn(w.store.dir());
    QCOMPARE(backups.size(), 1);
    QVERIFY2(w.recorder.errors.at(1).contains(QDir::toNativeSeparators(backups.first())),
             qPrintable(w.recorder.errors.at(1)));
    // The first row of the plan was still as read, and it is unchanged too.
    QCOMPARE(dump(), afterStale);
    QVERIFY(scoreLine(9001, 301, 1).contains(longText));
}

// While another copy holds the store, the overview opened from print mode neither opens the score
// window nor replaces sentences, and says why.
void TestOverview::copyThatOnlyReadsChangesNothing()
{
    Windows w;
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Tosifi1 = 'x'"));
    const QStringList before = dump();
    store::setReadOnly(true);
    const bool shown = withOverview(0, true, [&](ClassOverviewDialog* o) {
        ModalDriver d;
        d.when(QStringLiteral("Tinputscorefrm"), [](QWidget* sw) { static_cast<QDialog*>(sw)->reject(); });
        doubleClick(o->matrix, o->model->index(0, 1));
        QVERIFY(!d.finished());
        o->findedit->setText(QStringLiteral("x"));
        o->replaceedit->setText(QStringLiteral("y"));
        o->previewbtn->click();
        QCOMPARE(o->changes->rowCount(), 1);
        QVERIFY(!o->replacebtn->isEnabled());
        QVERIFY(o->changeslabel->text().contains(u8("فقط دیدن و چاپ")));
        w.recorder.answers = {true};
        guarded([o] { o->replacepro(); });
    });
    store::setReadOnly(false);
    QVERIFY(shown);
    QCOMPARE(dump(), before);
    QCOMPARE(backup::backupsIn(w.store.dir()), QStringList());
    QCOMPARE(w.recorder.errors.size(), 2);
    for (const QString& e : w.recorder.errors)
        QVERIFY2(e.contains(u8("نسخه دیگری از برنامه")), qPrintable(e));
}

void TestOverview::summaryIsOnePageThroughThePreview()
{
    Windows w;
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Val3 = 1, Tosifi1 = 'خوب'"));
    setRow(fixture::ClassA, 9002, 302, 1, QStringLiteral("Val4 = 1"));
    setRow(fixture::ClassA, 9003, 303, 1, QStringLiteral("Val1 = 1"));
    const QString pdf = QDir(w.store.dir()).filePath(QStringLiteral("summary.pdf"));
    report::Document doc;
    QList<std::tuple<int, int, int>> cells; // pupil, course, level
    QVERIFY(withOverview(0, true, [&](ClassOverviewDialog* o) {
        ModalDriver d;
        d.when(QStringLiteral("ReportPreview"), [&](QWidget* pw) {
            auto* p = static_cast<ReportPreview*>(pw);
            QCOMPARE(p->pageCount(), 1);
            doc = p->document();
            const report::Page& page = p->document().pages.first();
            // Every cell is on the page with its level's label.
            const overview::ClassMatrix& m = o->model->matrix();
            for (int r = 0; r < m.pupils.size(); ++r)
                for (int c = 0; c < m.courses.size(); ++c) {
                    const report::PlacedObject* cell = page.find(overview::cellName(r, c));
                    QVERIFY(cell);
                    QCOMPARE(cell->text, overview::levelLabel(m.at(r, c).level));
                    cells.append({r, c, m.at(r, c).level});
                    QVERIFY(QRectF(QPointF(0, 0), p->document().pageSize).contains(cell->rect));
                }
            QVERIFY(page.find(QStringLiteral("chart")));
            QVERIFY(page.find(QStringLiteral("chart"))->rect.top() >=
                    page.find(overview::cellName(2, 0))->rect.bottom());
            w.recorder.fileNames = {pdf};
            p->exportPdf();
            p->reject();
        });
        o->printbtn->click();
        QVERIFY(d.finished());
        QVERIFY(w.recorder.lastSuggested.endsWith(QStringLiteral(".pdf")));
    }));
    QCOMPARE(w.recorder.errors, QStringList());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    f.close();
    // Named like a report: the class and the turn as the document's title.
    QCOMPARE(pdfread::info(pdf, QStringLiteral("Title")),
             u8("خلاصه وضعیت کلاس سوم الف (1001) - پایه سوم - نوبت اول"));

    // The file as printed: each cell's colour under the cell, and the chart drawn in its place.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils, installed by scripts/install-deps.sh)");
    const QSize pixels = doc.pageSize.toSize();
    const QString png = QDir(w.store.dir()).filePath(QStringLiteral("summary"));
    QCOMPARE(QProcess::execute(pdftoppm,
                               {QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                QStringLiteral("-scale-to-x"), QString::number(pixels.width()),
                                QStringLiteral("-scale-to-y"), QString::number(pixels.height()), pdf, png}),
             0);
    const QImage image(png + QStringLiteral(".png"));
    QCOMPARE(image.size(), pixels);
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 &&
               qAbs(a.blue() - b.blue()) < 12;
    };
    const report::Page& page = doc.pages.first();
    for (const auto& [r, c, level] : cells) {
        const QRectF box = page.find(overview::cellName(r, c))->rect;
        const QColor seen = image.pixelColor((box.bottomLeft() + QPointF(3, -2)).toPoint());
        QVERIFY2(near(seen, overview::levelColour(level)),
                 qPrintable(QStringLiteral("cell %1:%2 shows %3").arg(r).arg(c).arg(seen.name())));
    }
    const QRect chart = page.find(QStringLiteral("chart"))->rect.toRect();
    int inked = 0;
    for (int y = chart.top(); y < chart.bottom(); y += 2)
        for (int x = chart.left(); x < chart.right(); x += 2)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY2(inked > chart.width() * chart.height() / 4 / 20, qPrintable(QString::number(inked)));
    for (const QString& name : QDir(w.store.dir()).entryList(QDir::Files))
        QVERIFY2(!wholefile::isTemporaryName(name), qPrintable(name));
}

void TestOverview::schoolViewCountsEveryClass()
{
    Windows w;
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Val3 = 1"));
    setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Val3 = 1"));
    setRow(fixture::ClassA, 9003, 302, 1, QStringLiteral("Val1 = 1"));
    setRow(fixture::ClassB, 9004, 601, 1, QStringLiteral("Val4 = 1"));
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"),
           [](QWidget* wk) {
               auto* k = static_cast<Tkelasfrm*>(wk);
               QVERIFY(k->schoolbtn->isVisible());
               k->schoolbtn->click();
           })
        .when(
            QStringLiteral("SchoolOverviewDialog"),
            [](QWidget* ws) {
                auto* s = static_cast<SchoolOverviewDialog*>(ws);
                QCOMPARE(s->classtable->rowCount(), 2);
                // Class A: 3 pupils × 4 courses, 3 with a level; class B: 2 × 3, 1.
                QCOMPARE(s->classtable->item(0, 1)->text(), QStringLiteral("1001"));
                QCOMPARE(s->classtable->item(0, 3)->text(), completion::persianDigits(QStringLiteral("12")));
                QCOMPARE(s->classtable->item(0, 4)->text(), completion::persianDigits(QStringLiteral("3")));
                QCOMPARE(s->classtable->item(1, 3)->text(), completion::persianDigits(QStringLiteral("6")));
                QCOMPARE(s->classtable->item(1, 4)->text(), completion::persianDigits(QStringLiteral("1")));
                // The chart of the first grade: a bar per course in report order, sets per level.
                QCOMPARE(s->gradebox->currentData().toInt(), 4);
                auto* series =
                    qobject_cast<QHorizontalStackedBarSeries*>(s->chartView->chart()->series().value(0));
                QVERIFY(series);
                QCOMPARE(series->count(), 4);
                QCOMPARE(series->barSets().at(2)->label(), u8("خوب"));
                // The first course in report order at the top, where the category axis ends.
                auto* axis =
                    qobject_cast<QBarCategoryAxis*>(s->chartView->chart()->axes(Qt::Vertical).value(0));
                QVERIFY(axis);
                QCOMPARE(axis->categories(),
                         (QStringList{u8("هنر"), u8("علوم تجربی"), u8("بخوانیم"), u8("ریاضی")}));
                QCOMPARE(series->barSets().at(2)->at(2), 2.0); // course 301, second from the top
                QCOMPARE(series->barSets().at(0)->at(3), 1.0); // course 302 at the top: one "needs effort"
                s->gradebox->setCurrentIndex(s->gradebox->findData(32));
                series = qobject_cast<QHorizontalStackedBarSeries*>(s->chartView->chart()->series().value(0));
                QCOMPARE(series->barSets().at(3)->at(2), 1.0); // course 601 at the top of three
                s->closebtn->click();
            })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* wk) { static_cast<Tkelasfrm*>(wk)->RzBitBtn1->click(); });
    mainfrm->exportbtn->click();
    QVERIFY(d.finished());
    QCOMPARE(w.recorder.errors, QStringList());
}

void TestOverview::chartNamesEveryCourseInTheHeightItAsks()
{
    // The category axis silently leaves out names that would run into each other: laid out in the
    // height the chart asks for (the least the window and the summary page give it), every course
    // is named.
    const QStringList names = {
        u8("قرآن"),       u8("فارسی خوانداری"), u8("فارسی نوشتاری"),   u8("ریاضی"),
        u8("علوم تجربی"), u8("تربیت بدنی"),     u8("مطالعات اجتماعی"), u8("تفکر و پژوهش"),
        u8("هنر"),        u8("کار و فناوری"),   u8("آموزش سلامت"),     u8("هدیه های آسمان")};
    for (const int count : {1, 4, 12}) {
        QList<levelchart::Bar> bars;
        for (int i = 0; i < count; ++i) {
            levelchart::Bar b{names.at(i), {}};
            b.counts.counts = {1, 2, 3, 4, 30};
            bars << b;
        }
        for (const double width : {560.0, 718.0}) {
            QGraphicsScene scene;
            QChart* chart = levelchart::make(bars, QStringLiteral("chart"));
            scene.addItem(chart);
            chart->setGeometry(QRectF(0, 0, width, levelchart::neededHeight(count)));
            chart->layout()->activate();
            QStringList shown;
            for (QGraphicsItem* item : scene.items())
                if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
                    text && text->isVisible() && names.contains(text->toPlainText()))
                    shown << text->toPlainText();
            shown.sort();
            QStringList wanted = names.mid(0, count);
            wanted.sort();
            QVERIFY2(
                shown == wanted,
                qPrintable(
                    QStringLiteral("%1 bars, %2 wide: %3 named").arg(count).arg(width).arg(shown.size())));
        }
    }
}

void TestOverview::spreadsheetsReadBackAsTheStore()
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

QTEST_MAIN(TestOverview)
#include "test_overview.moc"
