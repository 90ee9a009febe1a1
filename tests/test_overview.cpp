// The class overview through the real windows on the fixture: the level matrix against the score
// table, the score window opened from a cell, proof-reading with find and replace, and a copy that
// only reads.
#include "data/overview/matrix.h"
#include "data/store/backup.h"
#include "data/store/sqltext.h"
#include "support/overview_helpers.h"
#include "ui/common/guard.h"
#include "ui/overview/matrixmodel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// The defaults matter: a pupil and course without a row in the score table are looked up with
// `value()`, which returns this blank state, so a missing row and an unticked row compare the
// same.
struct Expected {
    int level = 0;
    bool sentences = false;
};

// What the score table holds for a class and turn, read on its own: the highest tick, any sentence.
QHash<QString, Expected> scoreTable(int klass, int exam)
{
    // Keys have the form "9003|301", pupil then course. The turn and class are fixed by the query
    // and so are not part of the key; if two rows shared a key, the one read last would stay.
    QHash<QString, Expected> out;
    QSqlQuery q =
        store::query(QStringLiteral("select StudentCode, CourseCode, Val1, Val2, Val3, Val4, Tosifi1, "
                                    "Tosifi2, Tosifi3, Tosifi4 from TosifiScore where ClassCode = %1 and "
                                    "exammodel = %2")
                         .arg(klass)
                         .arg(exam));
    while (q.next()) {
        Expected e;
        // Goes upwards without stopping, so the highest tick wins: Val2 and Val4 both true give 2
        // first, then 4. With no tick the level stays 0.
        for (int v = 0; v < 4; ++v)
            if (sql::isTrue(q.value(2 + v)))
                e.level = v + 1;
        // Columns 6 to 9 are the four sentence fields. Text of nothing but spaces does not count
        // as a sentence, nor does null, which reads as an empty string.
        for (int t = 0; t < 4; ++t)
            e.sentences = e.sentences || !q.value(6 + t).toString().trimmed().isEmpty();
        out.insert(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString(), e);
    }
    return out;
}

// Gives the whole row as one line of text, in the form that the find and replace test looks up in
// its snapshot. `value(0)` yields an empty string when there is no such row, so a caller comparing
// lines should know the row exists.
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
    // Scrolling comes first because `visualRect` is in viewport coordinates and depends on the
    // scroll position. Measured before it, the centre of a cell out of view would lie outside the
    // viewport and the clicks would miss.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // As the system delivers a double click: a click, then the second press as a double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// The test slots run in the order they are declared, and each builds its own `Windows`, so rows
// set up by one test are not meant to be relied on by another.
class TestOverview : public QObject {
    Q_OBJECT
private slots:
    void matrixEqualsTheScoreTable();
    void doubleClickOpensTheCourseOnThePupil();
    void cancelledScoreWindowLeavesTheMatrix();
    void findAndReplaceChangesExactlyTheMatchingRows();
    void replaceRefusesTextLongerThanItsColumn();
    void replaceStopsAtARowChangedSinceThePreview();
    void copyThatOnlyReadsChangesNothing();
};

void TestOverview::matrixEqualsTheScoreTable()
{
    Windows w;
    // The rows cover the ways a cell can be filled: a level with a sentence, a level alone, two
    // ticks, odd spellings of true and false, and a sentence without a level. Cells not named here
    // are expected blank.
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Val3 = 1, Tosifi1 = 'خوب می خواند'"));
    setRow(fixture::ClassA, 9001, 302, 1, QStringLiteral("Val1 = 1"));
    setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Val2 = 1, Val4 = 1")); // two ticks: the higher
    setRow(fixture::ClassA, 9002, 302, 1, QStringLiteral("Val2 = 0.5"));         // any non-zero is a tick
    setRow(fixture::ClassA, 9002, 303, 1, QStringLiteral("Val1 = 'False', Val3 = 'TRUE'")); // as text
    setRow(fixture::ClassA, 9003, 303, 1, QStringLiteral("Tosifi4 = 'تمرین بیشتر'")); // a sentence, no level
    setRow(fixture::ClassA, 9003, 309, 1, QStringLiteral("Val4 = 1"));
    setRow(fixture::ClassA, 9001, 303, 2, QStringLiteral("Val4 = 1")); // another turn

    // The two turns also take the two ways into the overview: the first turn opens it normally,
    // the second from print mode. The row set for turn 2 must show up there and not in turn 1.
    for (int exam : {1, 2}) {
        (exam == 1 ? mainfrm->R1 : mainfrm->R2)->setChecked(true);
        const QHash<QString, Expected> expected = scoreTable(fixture::ClassA, exam);
        // A failed QVERIFY or QCOMPARE inside the lambda returns from the lambda only. The failure
        // is still recorded, but the window code and the rest of the test go on running.
        QVERIFY(withOverview(0, exam == 2, [&](ClassOverviewDialog* o) {
            QVERIFY(o->toplabel->text().contains(exam == 1 ? u8("نوبت اول") : u8("نوبت دوم")));
            const overview::ClassMatrix& m = o->model->matrix();
            QList<qint64> pupils;
            for (const fixture::Pupil& p : fixture::pupilsOf(fixture::ClassA))
                pupils << p.code;
            QList<qint64> shown;
            for (const overview::Pupil& p : m.pupils)
                shown << p.code;
            // Compares order as well as content. The loops below use the same r and c for these
            // lists and for the model, so a different order would make them compare the wrong
            // cells.
            QCOMPARE(shown, pupils);
            QList<int> courses;
            for (const overview::Course& c : m.courses)
                courses << c.code;
            QCOMPARE(courses, ReportOrderA);
            MatrixModel* model = o->model;
            // The five extra rows and columns hold the counts, one for each level from 4 down to 1
            // and one for the blanks.
            QCOMPARE(model->rowCount(), int(pupils.size()) + 5);
            QCOMPARE(model->columnCount(), int(courses.size()) + 5);
            // Indexed by level, then by course column. A hash entry starts at 0 when first
            // touched, and `value(c)` below also gives 0 for a level that no pupil has in that
            // course.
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
                    // The tallies are built from the score table, not from the model's cells, so
                    // the count rows and columns are checked against an independent source. The
                    // level is used directly as an index and must stay within 0 to 4.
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
    // Marker values put in the shared registers before the overview opens. Opening the score
    // window from a cell may use these registers, and the checks at the end need something
    // recognisable to find restored.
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
        // The cell has to start blank; otherwise finding level 3 in it later would not prove that
        // the score window's entry reached the matrix.
        QCOMPARE(o->model->index(pupil, course).data(MatrixModel::LevelRole).toInt(), 0);
        ModalDriver d;
        // Registered before the double click that opens the score window, since the handler has to
        // act while that window is up and close it again before the click helper can return.
        d.when(QStringLiteral("Tinputscorefrm"), [&](QWidget* sw) {
            auto* s = static_cast<Tinputscorefrm*>(sw);
            QCOMPARE(handoff->groupEntry, true);
            QVERIFY(s->toplabel->text().contains(u8("بخوانیم")));
            // The course is checked in the first row of the window's table and the pupil in its
            // current row. The level key below acts on that row, so a wrong pupil here would put
            // the level in another cell.
            QCOMPARE(columnTexts(s->DBTable, QStringLiteral("CourseCode")).value(0), QStringLiteral("301"));
            QCOMPARE(s->DBTable->fieldText(QStringLiteral("StudentCode")), QString::number(code));
            // The key index counts from 0 while levels count from 1, so key 2 sets level 3.
            s->levelKey(2); // "خوب" on this pupil's row
            s->chapbtn->click();
        });
        doubleClick(o->matrix, o->model->index(pupil, course));
        // `finished()` is true only once the registered handler has run, so this proves that the
        // double click did open the score window.
        QVERIFY(d.finished());
        // The cell and the counts follow at once; the other cells stay.
        QCOMPARE(o->model->index(pupil, course).data(MatrixModel::LevelRole).toInt(), 3);
        // The count columns start after the last course with level 4, so offset 1 is level 3. It
        // reads 1 because this is the pupil's only level.
        QCOMPARE(o->model->index(pupil, int(m.courses.size()) + 1).data(Qt::EditRole).toInt(), 1);
        QCOMPARE(o->model->index(0, course).data(MatrixModel::LevelRole).toInt(), 0);
        QCOMPARE(o->matrix->currentIndex(), o->model->index(pupil, course));
        // Reads the database directly: the new level must be stored, not merely shown by the
        // model.
        QCOMPARE(scoreTable(fixture::ClassA, 1).value(QStringLiteral("9003|301")).level, 3);
    }));
    // The registers are the class dialog's again.
    QCOMPARE(handoff->selectedstr, classBefore);
    QCOMPARE(handoff->selectedstr2, QStringList{QStringLiteral("y")});
    QCOMPARE(w.recorder.errors, QStringList());
}

void TestOverview::cancelledScoreWindowLeavesTheMatrix()
{
    Windows w;
    const QStringList before = scoresAndCatalogue();
    QVERIFY(withOverview(0, false, [&](ClassOverviewDialog* o) {
        QCOMPARE(o->model->index(0, 0).data(MatrixModel::LevelRole).toInt(), 0);
        ModalDriver cancel;
        cancel.when(QStringLiteral("Tinputscorefrm"), [](QWidget* sw) {
            auto* s = static_cast<Tinputscorefrm*>(sw);
            // Makes a real edit before cancelling. Key 0 would give the blank cell level 1 if it
            // were kept, so the checks afterwards have something to catch.
            s->levelKey(0);
            s->Cancelbtn->click();
        });
        doubleClick(o->matrix, o->model->index(0, 0));
        QVERIFY(cancel.finished());
        QCOMPARE(o->model->index(0, 0).data(MatrixModel::LevelRole).toInt(), 0);
    }));
    // The snapshot covers the stored scores and the sentence catalogue, so this also catches a
    // write that the matrix would not show.
    QCOMPARE(scoresAndCatalogue(), before);
    QCOMPARE(w.recorder.errors, QStringList());
}

void TestOverview::findAndReplaceChangesExactlyTheMatchingRows()
{
    Windows w;
    const QString read = u8("خوب می خواند");
    // Four of the class's rows in turn 1 must match, two by the exact text, one spelled with
    // Arabic yeh and one holding the text twice. The other rows are there to stay untouched: a
    // different sentence, another class and another turn.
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
    // Catalogue entries for the same text under courses 301 and 302 must follow the replacement.
    // The one for 303 has a different text, and the one for 601 belongs to another grade, so both
    // must stay.
    addSentence(4, 301, read);
    addSentence(4, 302, read);
    addSentence(4, 303, u8("می نویسد"));
    addSentence(32, 601, read);
    const QStringList before = scoresAndCatalogue();
    // The full lines are taken before anything changes, because they serve below to find these
    // rows in the snapshot.
    const QString a1 = scoreLine(9001, 301, 1), a2 = scoreLine(9002, 302, 1), a3 = scoreLine(9003, 303, 1),
                  a4 = scoreLine(9002, 303, 1);

    QVERIFY(withOverview(0, false, [&](ClassOverviewDialog* o) {
        // Grouped by the exact text, the most used first.
        o->tabs->setCurrentIndex(2);
        QTreeWidgetItem* top = o->sentences->topLevelItem(0);
        QVERIFY(top);
        // Four groups come from five sentences: the sought text is used twice, and the Arabic yeh
        // spelling, the longer sentence and the unrelated one stand alone. Grouping keeps the two
        // spellings of yeh apart although the search treats them as equal.
        QCOMPARE(o->sentences->topLevelItemCount(), 4);
        QCOMPARE(top->text(0), read);
        QCOMPARE(top->childCount(), 2);
        // Clicking a group puts its text in the find field, so the search below runs on what the
        // click chose and not on text typed by the test.
        QTest::mouseClick(o->sentences->viewport(), Qt::LeftButton, {},
                          o->sentences->visualItemRect(top).center());
        QCOMPARE(o->findedit->text(), read);
        o->replaceedit->setText(u8("روان می خواند"));
        o->cataloguebox->setChecked(true);
        o->previewbtn->click();
        // One line per score row, not per occurrence: the sentence that holds the text twice
        // counts once. The catalogue entries are not among these four.
        QCOMPARE(o->changes->rowCount(), 4);
        QVERIFY(o->replacebtn->isEnabled());
        // The answer for the confirmation has to be in place before the click, because the
        // question is asked while the click is still being handled.
        w.recorder.answers = {true};
        o->replacebtn->click();
    }));
    QCOMPARE(w.recorder.errors, QStringList());

    // Exactly the four sentences and one catalogue row per changed course; nothing else.
    QStringList expected = before;
    // Changes one row of the expected snapshot. The row must be there word for word, or the check
    // fails. `QString::replace` works in place and changes every occurrence, hence the copy, and
    // hence both halves of the double sentence in a3.
    auto swap = [&](const QString& line, const QString& from, const QString& to) {
        const qsizetype i = expected.indexOf(line);
        QVERIFY(i >= 0);
        expected[i] = QString(line).replace(from, to);
    };
    swap(a1, read, u8("روان می خواند"));
    swap(a4, read, u8("روان می خواند"));
    // This row is stored with Arabic yeh, so the text to take out must be spelled that way; the
    // Persian spelling in `read` would not be found in the line.
    swap(a2, u8("خوب مي خواند"), u8("روان می خواند"));
    swap(a3, u8("او خوب می خواند و خوب می خواند"), u8("او روان می خواند و روان می خواند"));
    // Only catalogue lines ending in grade 4, course 301 or 302 and the old text are rewritten:
    // the old text is cut off the end and the new one put there. The entry for 601 does not match
    // and keeps its text.
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (expected[i].endsWith(u8("|4|301|") + read) || expected[i].endsWith(u8("|4|302|") + read))
            expected[i] = expected[i].left(expected[i].size() - read.size()) + u8("روان می خواند");
    QCOMPARE(scoresAndCatalogue(), expected);

    // A backup was made first, it holds the text as it was, and the message names it.
    const QStringList backups = backup::backupsIn(w.store.dir());
    QCOMPARE(backups.size(), 1);
    QVERIFY(w.recorder.messages.last().contains(QDir::toNativeSeparators(backups.first())));
    {
        // A separate named connection leaves the program's own connection alone. The inner block
        // matters: the query and the database handle must be gone before `removeDatabase`, or Qt
        // warns that the connection is still in use.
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

void TestOverview::replaceRefusesTextLongerThanItsColumn()
{
    Windows w;
    // 95 letters, a space and one x make 97 characters. Replacing the x with five gives 96 + 5 =
    // 101, one more than the column's 100.
    const QString longText = QString(95, QChar(0x0627)) + QStringLiteral(" x");
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Tosifi1 = %1").arg(sql::quote(longText)));
    setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Tosifi1 = 'x'"));
    const QStringList before = scoresAndCatalogue();
    QVERIFY(withOverview(0, false, [&](ClassOverviewDialog* o) {
        o->findedit->setText(QStringLiteral("x"));
        o->replaceedit->setText(QStringLiteral("xxxxx")); // 101 characters in the long one
        o->previewbtn->click();
        // The row that would fit is listed too, but a single row that is too long is enough to
        // keep the replace button disabled.
        QCOMPARE(o->changes->rowCount(), 2);
        QVERIFY(!o->replacebtn->isEnabled());
        QVERIFY(o->changeslabel->text().contains(u8("بیش از")));
        // The disabled button cannot be clicked, so the method is called directly to show that it
        // refuses by itself. `guarded` turns the refusal into the one recorded error checked
        // below.
        guarded([o] { o->replacepro(); });
    }));
    QCOMPARE(scoresAndCatalogue(), before);
    // The refusal comes before the backup step, so no backup file is left behind.
    QCOMPARE(backup::backupsIn(w.store.dir()), QStringList());
    QCOMPARE(w.recorder.errors.size(), 1);
    // The refusal counts in Persian digits, as the window's other messages do.
    QVERIFY2(w.recorder.errors.at(0).contains(u8("۱۰۱ نویسه")) &&
                 w.recorder.errors.at(0).contains(u8("۱۰۰ نویسه")),
             qPrintable(w.recorder.errors.at(0)));
}

void TestOverview::replaceStopsAtARowChangedSinceThePreview()
{
    Windows w;
    const QString longText = QString(95, QChar(0x0627)) + QStringLiteral(" x");
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Tosifi1 = %1").arg(sql::quote(longText)));
    setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Tosifi1 = 'x'"));
    QStringList afterStale;
    QVERIFY(withOverview(0, false, [&](ClassOverviewDialog* o) {
        // Exactly the width is allowed; a row changed since the preview stops the whole replacement.
        o->findedit->setText(QStringLiteral("x"));
        // 96 characters plus four gives exactly 100, so the long row is accepted this time and the
        // button becomes enabled.
        o->replaceedit->setText(QStringLiteral("xxxx"));
        o->previewbtn->click();
        QVERIFY(o->replacebtn->isEnabled());
        // Changes the second row behind the window's back, after the preview has read it. The
        // snapshot is taken after this change, so it holds the state that the stopped replacement
        // must leave.
        setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Tosifi1 = 'changed meanwhile'"));
        afterStale = scoresAndCatalogue();
        w.recorder.answers = {true};
        o->replacebtn->click();
    }));
    QCOMPARE(w.recorder.errors.size(), 1);
    QVERIFY(w.recorder.errors.at(0).contains(u8("تغییر کرده")));
    // The backup was made before the stale row was met: the refusal names it.
    const QStringList backups = backup::backupsIn(w.store.dir());
    QCOMPARE(backups.size(), 1);
    QVERIFY2(w.recorder.errors.at(0).contains(QDir::toNativeSeparators(backups.first())),
             qPrintable(w.recorder.errors.at(0)));
    // The first row of the plan was still as read, and it is unchanged too.
    QCOMPARE(scoresAndCatalogue(), afterStale);
    QVERIFY(scoreLine(9001, 301, 1).contains(longText));
}

// While another copy holds the store, the overview opened from print mode neither opens the score
// window nor replaces sentences, and says why.
void TestOverview::copyThatOnlyReadsChangesNothing()
{
    Windows w;
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Tosifi1 = 'x'"));
    const QStringList before = scoresAndCatalogue();
    // Switched on after the row and the snapshot are in place, so the setup itself is done while
    // the store can still be written.
    store::setReadOnly(true);
    // The result is kept and checked only after the read-only state is lifted. A QVERIFY around
    // the call would return on failure and leave the store read-only for whatever runs next.
    const bool shown = withOverview(0, true, [&](ClassOverviewDialog* o) {
        ModalDriver d;
        // This handler should not run. It is there so that a score window opened by mistake is
        // closed at once and shows up as a failed check, instead of leaving the test waiting.
        d.when(QStringLiteral("Tinputscorefrm"), [](QWidget* sw) { static_cast<QDialog*>(sw)->reject(); });
        doubleClick(o->matrix, o->model->index(0, 1));
        QVERIFY(!d.finished());
        o->findedit->setText(QStringLiteral("x"));
        o->replaceedit->setText(QStringLiteral("y"));
        o->previewbtn->click();
        // The preview still works, since it only reads; what is withheld is the replacement
        // itself.
        QCOMPARE(o->changes->rowCount(), 1);
        QVERIFY(!o->replacebtn->isEnabled());
        QVERIFY(o->changeslabel->text().contains(u8("فقط دیدن و چاپ")));
        w.recorder.answers = {true};
        guarded([o] { o->replacepro(); });
    });
    store::setReadOnly(false);
    QVERIFY(shown);
    QCOMPARE(scoresAndCatalogue(), before);
    QCOMPARE(backup::backupsIn(w.store.dir()), QStringList());
    // One refusal comes from the double click and one from the direct call of the replace method,
    // and both must give the same reason.
    QCOMPARE(w.recorder.errors.size(), 2);
    for (const QString& e : w.recorder.errors)
        QVERIFY2(e.contains(u8("نسخه دیگری از برنامه")), qPrintable(e));
}

// QTEST_MAIN supplies `main` with an application object, which the widgets need. As the class with
// Q_OBJECT is defined in this source file, its generated moc code has to be included at the end.
QTEST_MAIN(TestOverview)
#include "test_overview.moc"
