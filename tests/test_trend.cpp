// The sentences the typing pop-up ranks by the row's level, and the class's levels across the three
// turns (the overview's tab, its printed pages, the school's grades), each checked against the store
// read here on its own.
#include "data/common/persiantext.h"
#include "data/entry/catalogue.h"
#include "data/entry/sentencerank.h"
#include "data/overview/trendsummary.h"
#include "support/entry_helpers.h"
#include "support/overview_helpers.h"
#include "support/pdfread.h"
#include "ui/common/guard.h"
#include "ui/overview/schooloverview.h"
#include "ui/overview/trendschool.h"
#include "ui/overview/trendtab.h"
#include "ui/report/preview.h"
#include "ui/select/studentunit.h"

#include <QCompleter>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>

namespace {

// Catalogue sentences of course 301 in stored order; all hold the word "درس".
const QString A = QString::fromUtf8("درس را خوب می فهمد");
const QString B = QString::fromUtf8("در درس فعال است");
const QString C = QString::fromUtf8("درس را با دقت می نویسد");
const QString D = QString::fromUtf8("در درس به کمک نیاز دارد");

struct Used {
    qint64 pupil;
    int course;
    int exam;
    const char* values;
};

// Rows of class A over the three turns. Not counted: a row without a level (9003, turn 1), the second
// box holding the same sentence, a sentence outside the catalogue, another course (302).
void writeUses()
{
    for (const QString& s : {D, C, B, A})
        addSentence(fixture::GradeA, 301, s);
    const QString x = QString::fromUtf8("درس دیگر");
    const QList<std::pair<Used, QStringList>> uses = {
        {{9001, 301, 1, "Val3 = 1"}, {A, B}},        {{9002, 301, 1, "Val3 = 1"}, {A}},
        {{9003, 301, 1, "Val1 = 0"}, {B, B}},        {{9001, 301, 2, "Val3 = 1"}, {A, C}},
        {{9002, 301, 2, "Val1 = 1"}, {C, B}},        {{9003, 301, 2, "Val3 = 1"}, {C, C}},
        {{9001, 301, 3, "Val3 = 1"}, {x}},           {{9002, 301, 3, "Val4 = 1"}, {D}},
        {{9003, 301, 3, "Val1 = 1, Val3 = 1"}, {D}}, {{9001, 302, 1, "Val3 = 1"}, {D, B}},
    };
    for (const auto& [row, sentences] : uses) {
        QString values = QString::fromUtf8(row.values);
        for (int i = 0; i < sentences.size(); ++i)
            values += QStringLiteral(", Tosifi%1 = '%2'").arg(i + 1).arg(sentences.at(i));
        setRow(fixture::ClassA, row.pupil, row.course, row.exam, values);
    }
}

// Rows of the course whose highest tick is level and that hold the sentence in any box, by SQL.
int usesInStore(int level, const QString& sentence)
{
    return rows(QStringLiteral(
                    "select count(*) from TosifiScore where GradeId = %1 and CourseCode = 301 and "
                    "(case when Val4 then 4 when Val3 then 3 when Val2 then 2 when Val1 then 1 else 0 "
                    "end) = %2 and '%3' in (Tosifi1, Tosifi2, Tosifi3, Tosifi4)")
                    .arg(fixture::GradeA)
                    .arg(level)
                    .arg(sentence))
        .value(0)
        .toInt();
}

// A turn's level of one score row by SQL: -1 without the row.
int levelInStore(qint64 pupil, int course, int exam)
{
    const QStringList r =
        rows(QStringLiteral("select Val1, Val2, Val3, Val4 from TosifiScore where StudentCode = %1 "
                            "and CourseCode = %2 and exammodel = %3")
                 .arg(pupil)
                 .arg(course)
                 .arg(exam));
    if (r.isEmpty())
        return -1;
    const QStringList ticks = r.first().split(QLatin1Char('|'));
    int level = 0;
    for (int v = 0; v < 4; ++v)
        if (ticks.value(v).toInt())
            level = v + 1;
    return level;
}

QString counted(const QString& sentence, int n)
{
    return sentence + QStringLiteral("  (") + persian::number(n) + QLatin1Char(')');
}

// Levels of class A across the turns: every pupil and course differ, one row of the third turn is
// missing, and pupil 9001 goes from needs effort to acceptable to very good in mathematics (302).
void writeTrend()
{
    for (const fixture::Pupil& p : fixture::pupilsOf(fixture::ClassA))
        for (int course : ReportOrderA)
            for (int exam = 1; exam <= 3; ++exam) {
                const int level = int((p.code + course * 3 + exam * 7) % 5);
                if (level)
                    setRow(fixture::ClassA, p.code, course, exam, QStringLiteral("Val%1 = 1").arg(level));
            }
    for (int exam = 1; exam <= 3; ++exam)
        setRow(fixture::ClassA, 9001, 302, exam,
               QStringLiteral("Val1 = 0, Val2 = 0, Val3 = 0, Val4 = 0, Val%1 = 1").arg(exam == 3 ? 4 : exam));
    store::exec(QStringLiteral(
        "delete from TosifiScore where StudentCode = 9002 and CourseCode = 303 and exammodel = 3"));
}

// The overview's trend tab, read.
bool withTrendTab(const std::function<void(ClassOverviewDialog*, TrendTab*)>& act)
{
    return withOverview(0, true, [&act](ClassOverviewDialog* o) {
        o->tabs->setCurrentWidget(o->trendtab);
        act(o, o->trendtab);
    });
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestTrend : public QObject {
    Q_OBJECT
private slots:
    void rankingEqualsCountsInStore();
    void rankingCountedAheadEqualsCountedAtOnce();
    void popupOffersTheLevelsSentencesFirst();
    void popupFollowsTheRowsCourseInIndividualEntry();
    void trendTabEqualsStore();
    void turnsNotBegunAreCalm();
    void pupilButtonWithoutAPupilSaysSo();
    void trendPagesReadBack();
    void pupilListOpensThePupilsTrend();
    void schoolTrendEqualsGradesInStore();
    void copyThatOnlyReadsOffersBoth();
};

void TestTrend::rankingEqualsCountsInStore()
{
    Windows w;
    writeUses();
    entry::SentenceRanking ranking;
    ranking.load(fixture::GradeA, 301);
    QVERIFY(ranking.isFor(fixture::GradeA, 301));
    const QStringList catalogue =
        entry::catalogueSentences(QString::number(fixture::GradeA), QStringLiteral("301"));
    QCOMPARE(catalogue, (QStringList{D, C, B, A}));
    for (int level = 1; level <= 4; ++level) {
        QList<entry::RankedSentence> expected;
        for (const QString& s : catalogue) {
            QCOMPARE(ranking.uses(level, s), usesInStore(level, s));
            expected << entry::RankedSentence{s, usesInStore(level, s)};
        }
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const entry::RankedSentence& a, const entry::RankedSentence& b) { return a.uses > b.uses; });
        const QList<entry::RankedSentence> got = ranking.ranked(catalogue, level);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).sentence, expected.at(i).sentence);
            QCOMPARE(got.at(i).uses, expected.at(i).uses);
        }
    }
    // The same by hand for good (3) and needs effort (1), where two sentences tie.
    const auto order = [&](int level) {
        QStringList out;
        for (const entry::RankedSentence& r : ranking.ranked(catalogue, level))
            out << QStringLiteral("%1:%2").arg(catalogue.indexOf(r.sentence)).arg(r.uses);
        return out;
    };
    QCOMPARE(order(3), (QStringList{"3:3", "1:2", "0:1", "2:1"}));
    QCOMPARE(order(1), (QStringList{"1:1", "2:1", "0:0", "3:0"}));
    QCOMPARE(order(0), (QStringList{"0:0", "1:0", "2:0", "3:0"}));
}

// The counts read on the window's own thread, taken when ready, waited for or counted at once when the
// thread was not given the course, are those read on the store's connection.
void TestTrend::rankingCountedAheadEqualsCountedAtOnce()
{
    Windows w;
    writeUses();
    const QStringList catalogue =
        entry::catalogueSentences(QString::number(fixture::GradeA), QStringLiteral("301"));
    const auto same = [&](const entry::SentenceRanking& got, int course) {
        entry::SentenceRanking atOnce;
        atOnce.load(fixture::GradeA, course);
        QVERIFY(got.isFor(fixture::GradeA, course));
        for (int level = 1; level <= 4; ++level) {
            QCOMPARE(got.usesOf(level), atOnce.usesOf(level));
            for (const QString& s : catalogue)
                QCOMPARE(got.uses(level, s), course == 301 ? usesInStore(level, s) : atOnce.uses(level, s));
        }
    };
    {
        entry::SentenceRankingsAhead ahead({{fixture::GradeA, 302}, {fixture::GradeA, 301}});
        QTRY_VERIFY(ahead.isCounted(fixture::GradeA, 301));
        same(ahead.take(fixture::GradeA, 301), 301);
        same(ahead.take(fixture::GradeA, 302), 302);
        same(ahead.take(fixture::GradeA, 303), 303); // not given
    }
    {
        // Taken at once: waited for, or counted here when not begun.
        entry::SentenceRankingsAhead ahead({{fixture::GradeA, 302}, {fixture::GradeA, 301}});
        same(ahead.take(fixture::GradeA, 301), 301);
    }
    {
        const entry::SentenceRankingsAhead dropped({{fixture::GradeA, 301}}); // while counting
    }
}

void TestTrend::popupOffersTheLevelsSentencesFirst()
{
    Windows w;
    writeUses();
    QStringList good, effort, none, list, picked;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        QLineEdit* edit = f->t1->lineEdit();
        const auto typed = [&] {
            edit->clear();
            typeText(edit, QString::fromUtf8("درس"));
            return offered(f->t1);
        };
        // Row 0 is pupil 9001, whose first turn is good.
        QCOMPARE(f->currentLevel(), 3);
        good = typed();
        picked << f->t1->completer()->pathFromIndex(f->t1->completer()->completionModel()->index(0, 0));
        f->levelKey(0); // needs effort
        effort = typed();
        f->DBTable->setCurrentRow(2); // 9003, no level in the first turn
        QCOMPARE(f->currentLevel(), 0);
        none = typed();
        list = items(f->t1);
        edit->clear();
        f->Cancelbtn->click();
    }));
    QCOMPARE(good, (QStringList{counted(A, 3), counted(C, 2), counted(D, 1), counted(B, 1)}));
    QCOMPARE(picked, QStringList{A}); // the sentence goes into the box without its count
    QCOMPARE(effort, (QStringList{counted(C, 1), counted(B, 1), D, A}));
    QCOMPARE(none, (QStringList{D, C, B, A}));
    QCOMPARE(list, (QStringList{D, C, B, A})); // the drop-down list keeps the catalogue's order
}

// In individual entry every row is another course: each offers its own course's counts.
void TestTrend::popupFollowsTheRowsCourseInIndividualEntry()
{
    Windows w;
    writeUses();
    const QString other = QString::fromUtf8("درس ریاضی را خوب می داند");
    addSentence(fixture::GradeA, 302, other);
    QStringList seen;
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        QLineEdit* edit = f->t1->lineEdit();
        for (int course : {301, 302, 301})
            for (int row = 0; row < f->DBTable->model()->rowCount(); ++row)
                if (f->DBTable->model()
                        ->index(row, f->DBTable->fieldIndex(QStringLiteral("CourseCode")))
                        .data()
                        .toInt() == course) {
                    f->DBTable->setCurrentRow(row);
                    edit->clear();
                    typeText(edit, QString::fromUtf8("درس"));
                    seen << offered(f->t1).join(QLatin1Char('/'));
                }
        edit->clear();
        f->reject();
    }));
    // Pupil 9001 (row 0 of the pupils) has good in 301 and in 302 in the first turn.
    const QString ranked301 =
        QStringList{counted(A, 3), counted(C, 2), counted(D, 1), counted(B, 1)}.join(QLatin1Char('/'));
    QCOMPARE(seen, (QStringList{ranked301, other, ranked301}));
}

void TestTrend::trendTabEqualsStore()
{
    Windows w;
    writeTrend();
    int checked = 0;
    QStringList shown;
    QVERIFY(withTrendTab([&](ClassOverviewDialog*, TrendTab* tab) {
        const overview::ClassTrend& t = tab->model->trend();
        QCOMPARE(t.pupils.size(), 3);
        QCOMPARE(t.courses.size(), ReportOrderA.size());
        for (int c = 0; c < t.courses.size(); ++c)
            QCOMPARE(t.courses.at(c).code, ReportOrderA.at(c));
        for (int p = 0; p < t.pupils.size(); ++p)
            for (int c = 0; c < t.courses.size(); ++c) {
                const QVariantList cell = tab->model->index(p, c).data(TrendModel::LevelsRole).toList();
                for (int turn = 0; turn < 3; ++turn, ++checked)
                    QCOMPARE(cell.value(turn).toInt(),
                             levelInStore(t.pupils.at(p).code, t.courses.at(c).code, turn + 1));
            }
        // Under the pupils, per course, the pupils of each level in each turn (highest level first).
        for (int c = 0; c < t.courses.size(); ++c)
            for (int i = 0; i <= 4; ++i) {
                const QVariantList counts = tab->model->index(3 + i, c).data(TrendModel::CountsRole).toList();
                for (int turn = 0; turn < 3; ++turn) {
                    int n = 0;
                    for (const overview::Pupil& p : t.pupils)
                        n += levelInStore(p.code, t.courses.at(c).code, turn + 1) == 4 - i;
                    QCOMPARE(counts.value(turn).toInt(), n);
                }
            }
        const int mathematics = 0; // 302 comes first in report order
        shown << tab->model->index(t.pupilIndex(9001), mathematics).data().toString();
    }));
    QCOMPARE(checked, 3 * 4 * 3);
    QCOMPARE(shown, QStringList{QString::fromUtf8("تلاش ▲ قبول ▲ خیلی خوب")});
    QCOMPARE(w.recorder.errors, QStringList());
}

// A turn with no level anywhere in the class is not begun: its blank cells are drawn calm, not as gaps.
void TestTrend::turnsNotBegunAreCalm()
{
    Windows w;
    setRow(fixture::ClassA, 9001, 302, 1, QStringLiteral("Val2 = 1"));
    QVERIFY(withTrendTab([&](ClassOverviewDialog*, TrendTab* tab) {
        for (int row : {0, 2})
            QCOMPARE(tab->model->index(row, 1).data(TrendModel::StartedRole).toList(),
                     QVariantList({true, false, false}));
        QVERIFY(tab->model->trend().begun(0));
        QVERIFY(!tab->model->trend().begun(1));
    }));
}

// The pupil's trend asked for before any pupil is chosen says what to do instead of nothing.
void TestTrend::pupilButtonWithoutAPupilSaysSo()
{
    Windows w;
    QVERIFY(withTrendTab([&](ClassOverviewDialog*, TrendTab* tab) {
        tab->table->setCurrentIndex(QModelIndex());
        tab->pupilbtn->click();
    }));
    QCOMPARE(w.recorder.messages,
             QStringList({QStringLiteral("ابتدا در جدول، ردیف یک دانش آموز را برگزینید.")}));
}

void TestTrend::trendPagesReadBack()
{
    Windows w;
    writeTrend();
    const QString pdf = QDir(w.store.dir()).filePath(QStringLiteral("trend.pdf"));
    report::Document doc;
    int pupil = -1;
    QVERIFY(withTrendTab([&](ClassOverviewDialog*, TrendTab* tab) {
        pupil = tab->model->trend().pupilIndex(9001);
        ModalDriver d;
        d.when(QStringLiteral("ReportPreview"), [&](QWidget* pw) {
            auto* p = static_cast<ReportPreview*>(pw);
            doc = p->document();
            w.recorder.fileNames = {pdf};
            p->exportPdf();
            p->reject();
        });
        tab->printbtn->click();
        QVERIFY(d.finished());
    }));
    QCOMPARE(w.recorder.errors, QStringList());
    QCOMPARE(doc.pages.size(), 3); // a page a pupil
    for (const report::Page& page : doc.pages)
        for (const report::PlacedObject& o : page.objects)
            QVERIFY2(QRectF(QPointF(0, 0), doc.pageSize).contains(o.rect), qPrintable(o.style.name));
    QCOMPARE(pdfread::info(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    QCOMPARE(pdfread::info(pdf, QStringLiteral("Title")),
             QString::fromUtf8("روند نوبت ها - کلاس سوم الف (1001) - پایه سوم"));
    const QString page = pdfread::readBack(pdf, pupil + 1, QRectF(), false);
    QVERIFY2(page.contains(QString::fromUtf8("زهرا احمدی")), qPrintable(page));
    // The mathematics row: its three turns read in order.
    const report::Page& mine = doc.pages.at(pupil);
    QRectF row = mine.find(overview::trendCellName(0, 0))->rect;
    row = row.united(mine.find(overview::trendCellName(0, 2))->rect).adjusted(1, 2, -1, -2);
    const double pt = 595.0 / doc.pageSize.width();
    const QString line =
        pdfread::readBack(pdf, pupil + 1, QRectF(row.topLeft() * pt, row.size() * pt), false);
    const QStringList words = {QString::fromUtf8("نیاز به تلاش"), QString::fromUtf8("قابل قبول"),
                               QString::fromUtf8("خیلی خوب")};
    qsizetype at = -1;
    for (const QString& word : words) {
        const qsizetype next = line.indexOf(word, at + 1);
        QVERIFY2(next > at, qPrintable(line));
        at = next;
    }
    QCOMPARE(pdfread::misreadByAnyReader(doc, pdf), QStringList());
}

// From the pupil list of individual entry: the pupil's levels per course and turn, as the store holds them.
void TestTrend::pupilListOpensThePupilsTrend()
{
    Windows w;
    writeTrend();
    QStringList shown, expected;
    bool groupHidden = false;
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"), chooseClass(false, 0))
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* sw) {
                  auto* s = static_cast<Tstudentfrm*>(sw);
                  QVERIFY(s->trendbtn->isVisible());
                  s->DBTable->setCurrentRow(0);
                  s->trendbtn->click();
                  s->RzBitBtn1->click();
              })
        .when(QStringLiteral("TrendPupilDialog"),
              [&](QWidget* pw) {
                  auto* p = static_cast<TrendPupilDialog*>(pw);
                  for (int c = 0; c < p->table->rowCount(); ++c)
                      for (int turn = 0; turn < 3; ++turn)
                          shown << p->table->item(c, turn)->text();
                  p->closebtn->click();
              })
        .when(QStringLiteral("Tkelasfrm"),
              [&](QWidget* kw) {
                  auto* k = static_cast<Tkelasfrm*>(kw);
                  k->R1->setChecked(true);
                  k->DBTable->setCurrentRow(0);
                  k->Addbtn->click();
              })
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* sw) {
                  auto* s = static_cast<Tstudentfrm*>(sw);
                  groupHidden = !s->trendbtn->isVisible();
                  s->RzBitBtn1->click();
              })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* kw) { static_cast<Tkelasfrm*>(kw)->RzBitBtn1->click(); });
    mainfrm->inputscorebtn->click();
    QVERIFY2(d.finished(), qPrintable(d.pending().join(QLatin1Char(' '))));
    // Row 0 of the pupils is 9001 (Persian order of last names); its courses in report order.
    const QStringList names = {QString::fromUtf8("بدون سطح"), QString::fromUtf8("نیاز به تلاش"),
                               QString::fromUtf8("قابل قبول"), QString::fromUtf8("خوب"),
                               QString::fromUtf8("خیلی خوب")};
    for (int course : ReportOrderA)
        for (int exam = 1; exam <= 3; ++exam) {
            const int level = levelInStore(9001, course, exam);
            const int before = exam > 1 ? levelInStore(9001, course, exam - 1) : -1;
            QString text = level < 0 ? QString() : names.at(level);
            if (exam > 1 && before > 0 && level > 0 && before != level)
                text = (level > before ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + text;
            expected << text;
        }
    QCOMPARE(shown, expected);
    QVERIFY(groupHidden); // group entry lists courses: no pupil to show
}

void TestTrend::schoolTrendEqualsGradesInStore()
{
    Windows w;
    writeTrend();
    setRow(fixture::ClassB, 9005, 602, 2, QStringLiteral("Val3 = 1"));
    ModalDriver d;
    QStringList got;
    d.when(QStringLiteral("SchoolTrendDialog"), [&](QWidget* dw) {
        auto* s = static_cast<SchoolTrendDialog*>(dw);
        for (const overview::GradeTrend& g : s->grades())
            for (int turn = 0; turn < 3; ++turn)
                for (int level = 0; level <= 4; ++level)
                    got << QStringLiteral("%1|%2|%3|%4")
                               .arg(g.grade)
                               .arg(turn + 1)
                               .arg(level)
                               .arg(g.turns[turn].counts[level]);
        QCOMPARE(s->table->rowCount(), 6);
        s->closebtn->click();
    });
    QVERIFY(withOverview(0, true, [&](ClassOverviewDialog* o) {
        ModalDriver school;
        school.when(QStringLiteral("SchoolOverviewDialog"), [](QWidget* sw) {
            auto* s = static_cast<SchoolOverviewDialog*>(sw);
            s->trendbtn->click();
            s->closebtn->click();
        });
        o->schoolbtn->click();
        QVERIFY(school.finished());
    }));
    QVERIFY(d.finished());
    QStringList expected;
    for (int grade : {fixture::GradeA, fixture::GradeB})
        for (int turn = 1; turn <= 3; ++turn)
            for (int level = 0; level <= 4; ++level) {
                int n = 0;
                for (const fixture::Pupil& p : fixture::pupils())
                    if (fixture::classes().at(p.classCode == fixture::ClassA ? 0 : 1).grade == grade)
                        for (const fixture::Course& c : fixture::coursesOf(grade))
                            n += levelInStore(p.code, c.code, turn) == level;
                expected << QStringLiteral("%1|%2|%3|%4").arg(grade).arg(turn).arg(level).arg(n);
            }
    QCOMPARE(got, expected);
}

// With another copy holding the store, both still show and print, and no score or catalogue row changes.
void TestTrend::copyThatOnlyReadsOffersBoth()
{
    Windows w;
    writeUses();
    const QStringList before = scoresAndCatalogue();
    store::setReadOnly(true);
    QStringList good;
    int pages = 0;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        f->t1->lineEdit()->clear();
        typeText(f->t1->lineEdit(), QString::fromUtf8("درس"));
        good = offered(f->t1);
        f->t1->lineEdit()->clear();
        f->reject();
    }));
    // The score window keeps its working rows in the file; the trend tab writes nothing at all.
    const QByteArray file = fileHash(store::path());
    QVERIFY(
        withTrendTab([&](ClassOverviewDialog*, TrendTab* tab) { pages = int(tab->summary().pages.size()); }));
    QCOMPARE(fileHash(store::path()), file);
    store::setReadOnly(false);
    QCOMPARE(good.value(0), counted(A, 3));
    QCOMPARE(pages, 3);
    QCOMPARE(scoresAndCatalogue(), before);
}

QTEST_MAIN(TestTrend)
#include "test_trend.moc"
