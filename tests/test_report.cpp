// Report data, band layout and PDF output on the shared fixture store.
#include "data/common/apperror.h"
#include "data/common/grade.h"
#include "data/report/classrun.h"
#include "data/report/expression.h"
#include "data/report/layout.h"
#include "data/report/paint.h"
#include "data/report/reportdata.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/pdfread.h"
#include "support/tempstore.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Checks report making from the SQL statement to the printed PDF. Most tests first change rows in
// the store, then call runFor, which reads the report and staff data, picks the form by grade and
// lays out the pages; they compare the result with fixture values. The store is opened anew before
// a test and deleted after it, so a change has to come before the runFor that should show it.
// Placed objects carry the index of their data row, which is how the tests get from an object on a
// page back to its pupil and course.
struct Run {
    DataSet data;
    DataSet staff;
    // Placed objects refer to rows of data by index, so the document is kept together with the set
    // it was laid out from.
    Document doc;
};

// The grade serves twice, as a condition of the statement and as the choice of form, so classCode
// must be a class of that grade or the run comes back without rows.
Run runFor(int classCode, int grade, int exam)
{
    Run r;
    r.data = openDataSet(QStringLiteral("Dataset"),
                         reportStatement(QString::number(classCode), QString::number(grade), exam));
    r.staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    // templateForGrade gives an empty name for a grade without a form, so callers pass a grade
    // that has one. formChosenByGrade returns before this call for the others.
    r.doc = layoutReport(makeTemplate(templateForGrade(grade)), r.data, r.staff);
    return r;
}

// The text ends in a newline after the last number, yet counts as n lines in the layout:
// longObjectivesGrowTheWholeRow passes 12 and expects a line count of 12.
QString lines(int n, const QString& prefix)
{
    QString s;
    for (int i = 1; i <= n; ++i)
        s += QStringLiteral("%1 شماره %2 که باید فرا گرفته شود\n").arg(prefix).arg(i);
    return s;
}

// The row must exist already, since an update that matches nothing changes nothing. The text goes
// in by the first arg call and the later calls search the result again, so it must not hold
// markers such as %2.
void setObjectives(int grade, int course, const QString& text)
{
    store::exec(QStringLiteral("update CourseTopics set sharh = %1 where GradeId = %2 and CourseCode = %3")
                    .arg(sql::quote(text))
                    .arg(grade)
                    .arg(course));
}

// A class of another grade code with one pupil and one course, for the choice of form.
void addClass(int classCode, int grade, int course)
{
    // The course gets no row in courseradif here. The caller has to add one, because a course
    // without an order row yields no report rows.
    const QString school = sql::code(fixture::SchoolCode);
    store::exec(QStringLiteral("insert into ClassGroups values (96, 1, %1, %2, %3, 501, %4)")
                    .arg(school)
                    .arg(classCode)
                    .arg(sql::quote(u8("کلاس آزمایشی")))
                    .arg(grade));
    store::exec(QStringLiteral("insert into Courses values (%1, %2, %3)")
                    .arg(grade)
                    .arg(course)
                    .arg(sql::quote(u8("ریاضی"))));
    store::exec(QStringLiteral("insert into CourseTopics values (%1, %2, %3)")
                    .arg(grade)
                    .arg(course)
                    .arg(sql::quote(fixture::sharh(course))));
    // The values follow the column order spelled out in
    // rowsFollowPersianNameOrderThenCodeThenRadif: after the course come pupil 9001, exam turn 1,
    // four unset levels and four empty sentences. A run of this class for turn 2 or 3 would
    // therefore find nothing.
    store::exec(
        QStringLiteral(
            "insert into TosifiScore values (96, 1, %1, %2, %3, %4, 9001, 1, 0, 0, 0, 0, '', '', '', '')")
            .arg(school)
            .arg(grade)
            .arg(classCode)
            .arg(course));
}

// Gives one entry per row with repeats kept, so a course name appears once for each pupil who has
// it.
QStringList column(const DataSet& d, const QString& field)
{
    QStringList out;
    for (int r = 0; r < d.rows.size(); ++r)
        out << d.value(r, field).toString();
    return out;
}

// Text as a reader of the file gets it, less the direction marks poppler puts around runs and the
// text layer's own direction marks: nothing folded, joiners kept.
QString readable(QString text)
{
    // The pattern is compiled once and shared by later calls. The zero-width non-joiner, U+200C,
    // lies outside its ranges, so words written with it must come back from the PDF with it.
    static const QRegularExpression marks(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    text.remove(marks);
    return text;
}

// Takes the earliest match each time and goes on searching behind it, so needles may have other
// text between them but can't overlap. In "a b a" the list a, b, a is found, while b, a, b fails
// on the second b. An empty list is in order.
bool inOrder(const QString& hay, const QStringList& needles)
{
    qsizetype from = 0;
    for (const QString& n : needles) {
        const qsizetype at = hay.indexOf(n, from);
        if (at < 0)
            return false;
        from = at + n.size();
    }
    return true;
}

// Takes the lowest edge of the objects in the row band, whatever their kind. A page without rows
// gives 0, which makes the callers' check that the parent's line lies below the rows hold for such
// a page.
double bottomOfRows(const Page& page)
{
    double bottom = 0;
    for (const PlacedObject& o : page.objects)
        if (o.band == QLatin1String("MasterData1"))
            bottom = qMax(bottom, o.rect.bottom());
    return bottom;
}

// Where the line holding needle stands in the description cell of course 302 on the first page:
// the baseline's height on the page, from the layout that both painting and the text layer follow.
double sentenceBaseline(const Document& doc, const Run& r, const QString& needle)
{
    for (const PlacedObject* o : doc.pages.first().all(QStringLiteral("Memo17"))) {
        // The cell is found through its data row, as the same object name occurs once for each
        // course.
        if (r.data.value(o->row, QStringLiteral("CourseCode")).toInt() != 302)
            continue;
        const TextPlacement at = placeText(*o);
        // Lines are ranges into the block's text, so the needle must stand whole on one laid-out
        // line. The baseline counts from the top of the block: adding the origin puts it in the
        // object's own space, and the frame then maps it to the page.
        for (const LineBox& line : o->block->lines)
            if (o->block->text.mid(line.start, line.length).contains(needle))
                return at.frame.map(at.origin + QPointF(0, line.baseline)).y();
    }
    // No real position is negative, so a missing sentence fails the caller's check that the height
    // is above 0, or differs from the expected height by far more than its tolerance.
    return -1;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot ending in _data
// with its namesake. Both init and cleanup run around each data row as well, so rows of one test
// don't share a store.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    // The direction is global and set once. alignmentIsAbsoluteUnderRightToLeft depends on it,
    // since mirrored alignment could not show up in a left to right application.
    void initTestCase() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); } // as the program runs
    void init();
    void cleanup();

    void fieldsHaveOneNameEach();
    void codesAreRefused_data();
    void codesAreRefused();
    void rowsFollowPersianNameOrderThenCodeThenRadif();
    void coursesJoinOnGrade();
    void courseWithoutOrderRowNeverPrints();
    void formChosenByGrade_data();
    void formChosenByGrade();
    void formsDifferOnlyInObjectivesFont();
    void classRunOfTheCurrentRow();
    void suggestedNameStaysInItsFolder();
    void keptFormsKeepTheirEdits();

    void onePagePerPupil();
    void oneExamTurnTickedPerPage_data();
    void oneExamTurnTickedPerPage();
    void levelBoxesShowStoredValues();
    void emptySentencesGiveStandardRow();
    void emptySentencesKeepTheirLines();
    void textStaysInsideItsObject();
    void longObjectivesGrowTheWholeRow();
    void overflowContinuesWithoutSecondHeader();
    void seededStaffRow();
    void expressions();
    void emptyRunHasNoPages();

    void alignmentIsAbsoluteUnderRightToLeft();
    void pdfHoldsTextInOrder();

private:
    // Owned here and set only between init and cleanup. The tests reach the store through
    // store::exec and the report functions rather than through this pointer.
    TempStore* m_store = nullptr;
};

void TestReport::init()
{
    m_store = new TempStore;
    m_store->openWithFixture();
}

void TestReport::cleanup()
{
    // Qt Test calls cleanup even when a check has failed and left the test early, so the store is
    // released before the next one is opened.
    delete m_store;
    m_store = nullptr;
}

// Teacher and pupil both bring a FirstName and a LastName. The teacher's keep the plain names and
// the pupil's get the suffix _1, and a column used for joining must appear once. A count of 1
// rejects a missing field as well as a doubled one.
void TestReport::fieldsHaveOneNameEach()
{
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    QCOMPARE(r.data.fields.count(QStringLiteral("ClassCode")), 1);
    QCOMPARE(r.data.fields.count(QStringLiteral("StudentCode")), 1);
    QCOMPARE(r.data.fields.first(), QStringLiteral("radif"));
    for (const char* f :
         {"FirstName", "LastName", "FirstName_1", "LastName_1", "sharh", "td1", "td2", "td3", "Grade"})
        QVERIFY2(r.data.fields.count(QString::fromLatin1(f)) == 1, f);
    QCOMPARE(r.data.rows.size(), 9); // three pupils, three courses with an order row
    QCOMPARE(r.data.value(0, QStringLiteral("FirstName")).toString(), u8("مریم")); // the teacher
    QCOMPARE(r.data.value(0, QStringLiteral("LastName")).toString(), u8("کاظمی"));
    // Row 0 belongs to this pupil because the fixture lists its pupils in the order the report
    // sorts them, which other tests here rely on too.
    const fixture::Pupil first = fixture::pupilsOf(fixture::ClassA).first();
    QCOMPARE(r.data.value(0, QStringLiteral("FirstName_1")).toString(), u8(first.firstName));
    QCOMPARE(r.data.value(0, QStringLiteral("LastName_1")).toString(), u8(first.lastName));
    QCOMPARE(r.data.value(0, QStringLiteral("StudentCode")).toLongLong(), first.code);
    QCOMPARE(r.data.value(0, QStringLiteral("Grade")).toString(), u8("سوم"));
}

// Each row spoils one of the two codes and leaves the other valid, so the check on that one code
// alone has to refuse it.
void TestReport::codesAreRefused_data()
{
    QTest::addColumn<QString>("classCode");
    QTest::addColumn<QString>("gradeCode");
    QTest::newRow("statement in class") << QStringLiteral("1001 or 1=1") << QStringLiteral("4");
    QTest::newRow("letters in grade") << QStringLiteral("1001") << QStringLiteral("چهار");
    QTest::newRow("quote") << QStringLiteral("1001'") << QStringLiteral("4");
}

void TestReport::codesAreRefused()
{
    QFETCH(QString, classCode);
    QFETCH(QString, gradeCode);
    // The call builds the statement without running it, so the refusal must come before the text
    // could reach the database.
    QVERIFY_THROWS_EXCEPTION(AppError, reportStatement(classCode, gradeCode, 1));
}

void TestReport::rowsFollowPersianNameOrderThenCodeThenRadif()
{
    // A second pupil with the first one's name, whose code sorts after: the two must not interleave.
    const fixture::Pupil twin = fixture::pupilsOf(fixture::ClassA).first();
    store::exec(
        QStringLiteral("insert into Students values (9000, %1, %2, '1', %3, '', '', '')")
            .arg(sql::quote(u8(twin.firstName)), sql::quote(u8(twin.lastName)), sql::quote(u8("رضا"))));
    // Copies the first pupil's scores under code 9000 with everything else equal. Name and course
    // order then tie, and the pupil code is left to keep the two apart.
    store::exec(
        QStringLiteral("insert into TosifiScore select TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, "
                       "CourseCode, 9000, exammodel, Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, "
                       "Tosifi4 from TosifiScore where StudentCode = %1")
            .arg(twin.code));

    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    QStringList expected;
    // This order is not the numeric one, so sorting courses by their code instead of their order
    // number would fail here.
    const QStringList courseOrder = {QStringLiteral("302"), QStringLiteral("301"), QStringLiteral("303")};
    QStringList codes;
    for (const fixture::Pupil& p : fixture::pupilsOf(fixture::ClassA)) {
        QStringList ids = {QString::number(p.code)};
        // Code 9000 comes ahead of the pupil it copies. The list starts 9000/302, 9000/301,
        // 9000/303 and goes on with the same three courses for the original pupil.
        if (p.code == twin.code)
            ids.prepend(QStringLiteral("9000"));
        for (const QString& id : ids)
            for (const QString& c : courseOrder)
                expected << id + QLatin1Char('/') + c;
    }
    QStringList actual;
    for (int i = 0; i < r.data.rows.size(); ++i)
        actual << r.data.value(i, QStringLiteral("StudentCode")).toString() + QLatin1Char('/') +
                      r.data.value(i, QStringLiteral("CourseCode")).toString();
    QCOMPARE(actual, expected);
    // Three fixture pupils and the added one. Starting pages by name instead of code would put the
    // two namesakes in one group.
    QCOMPARE(r.doc.pages.size(), 4);
}

void TestReport::coursesJoinOnGrade()
{
    // Course number 301 now exists in two grades. Joined on the number alone, the 301 row of each
    // of the three pupils would double and the run would have 12 rows instead of 9.
    store::exec(
        QStringLiteral("insert into Courses values (8, 301, %1)").arg(sql::quote(u8("درس پایه دیگر"))));
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    QCOMPARE(r.data.rows.size(), 9);
    QVERIFY(!column(r.data, QStringLiteral("CourseName")).contains(u8("درس پایه دیگر")));
}

void TestReport::courseWithoutOrderRowNeverPrints()
{
    // Gives these courses a level and a sentence, so that their absence can't come from having no
    // results to show.
    store::exec(
        QStringLiteral("update TosifiScore set Val4 = 1, Tosifi1 = 'x' where CourseCode in (309, 606)"));
    for (const auto& [klass, grade, missing] :
         {std::tuple{fixture::ClassA, fixture::GradeA, "هنر"},
          std::tuple{fixture::ClassB, fixture::GradeB, "تفکر و پژوهش"}}) {
        const Run r = runFor(klass, grade, 1);
        // Without rows the checks below would pass with nothing to look at. The name is then
        // sought both in the data and in the placed course cells.
        QVERIFY(!r.data.rows.isEmpty());
        QVERIFY(!column(r.data, QStringLiteral("CourseName")).contains(u8(missing)));
        for (const Page& p : r.doc.pages)
            for (const PlacedObject* o : p.all(QStringLiteral("Memo15")))
                QVERIFY(o->text != u8(missing));
    }
}

// Sizes are those of the objectives text. 12 is 8 plus 4, so a bit test in place of equality would
// wrongly find it a form. The size 0 in the last two rows is never compared, as the test returns
// first.
void TestReport::formChosenByGrade_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("objectivesPx");
    QTest::newRow("1") << 1 << Report2 << 12;
    QTest::newRow("2") << 2 << Report2 << 12;
    QTest::newRow("4") << 4 << Report2 << 12;
    QTest::newRow("8") << 8 << Report << 11;
    QTest::newRow("16") << 16 << Report << 11;
    QTest::newRow("32") << 32 << Report1 << 8;
    QTest::newRow("12 none") << 12 << QString() << 0;
    QTest::newRow("64 none") << 64 << QString() << 0;
}

void TestReport::formChosenByGrade()
{
    QFETCH(int, grade);
    QFETCH(QString, form);
    QFETCH(int, objectivesPx);
    QCOMPARE(templateForGrade(grade), form);
    // A grade without a form has no name either. The return keeps makeTemplate from being asked
    // for an empty form name.
    if (form.isEmpty()) {
        QCOMPARE(grade::name(grade), QString());
        return;
    }
    QCOMPARE(makeTemplate(form).object(QStringLiteral("Memo16"))->fontPx, objectivesPx);
    // The laid-out page of a class of that grade prints its objectives at that size.
    int klass = fixture::ClassA;
    // The fixture has classes for two grades only. Any other grade gets its own, numbered 2000
    // plus the grade, for example 2008 for grade 8.
    if (grade == fixture::GradeB)
        klass = fixture::ClassB;
    else if (grade != fixture::GradeA) {
        klass = 2000 + grade;
        addClass(klass, grade, 402);
        // The order row that addClass leaves out. Without it the run would be empty and the check
        // for pages below would fail.
        store::exec(QStringLiteral("insert into courseradif values (99, %1, 402)").arg(grade));
    }
    const Run r = runFor(klass, grade, 1);
    QVERIFY(!r.doc.pages.isEmpty());
    for (const PlacedObject* o : r.doc.pages.first().all(QStringLiteral("Memo16")))
        QCOMPARE(o->style.fontPx, objectivesPx);
    // The grade's name from the statement's own CASE is the one the rest of the program uses.
    QCOMPARE(r.data.value(0, QStringLiteral("Grade")).toString(), grade::name(grade));
}

void TestReport::classRunOfTheCurrentRow()
{
    // No class on the current row: nothing is read.
    QVERIFY(!loadClassRun(QString(), QStringLiteral("4"), 1));
    QVERIFY(!loadClassRun(QStringLiteral("1001"), QStringLiteral("  "), 1));

    // The blanks around the class code are trimmed, and the trimmed code is what the run keeps and
    // puts into the file name.
    const std::optional<ClassRun> run = loadClassRun(QStringLiteral(" 1001 "), QStringLiteral("4"), 2);
    QVERIFY(run);
    QCOMPARE(run->templateName, Report2);
    QCOMPARE(run->classCode, QStringLiteral("1001"));
    QCOMPARE(run->data.name, QStringLiteral("Dataset"));
    QCOMPARE(run->staff.name, QStringLiteral("Dataset1"));
    // Guards the loop below, which would pass on an empty set whatever exam turn had been asked
    // for.
    QVERIFY(!run->data.rows.isEmpty());
    for (int row = 0; row < run->data.rows.size(); ++row)
        QCOMPARE(run->data.value(row, QStringLiteral("exammodel")).toInt(), 2);
    // The comparison is exact, so a further staff column or another order fails it.
    QCOMPARE(run->staff.fields, QStringList({QStringLiteral("modirname"), QStringLiteral("mejraee")}));
    QCOMPARE(run->suggestedFileName(), u8("کارنامه کلاس 1001 سوم الف - نوبت دوم.pdf"));

    // A grade no form is for: the data is read, nothing is to be printed with it.
    const std::optional<ClassRun> none = loadClassRun(QStringLiteral("1001"), QStringLiteral("64"), 1);
    // A grade without a form still gives a run, unlike a blank code. Callers tell the two apart by
    // the empty template name.
    QVERIFY(none);
    QVERIFY(none->templateName.isEmpty());

    // Blank codes return no run, but codes that are not plain numbers throw, whichever of the two
    // is malformed.
    QVERIFY_THROWS_EXCEPTION(AppError, loadClassRun(QStringLiteral("1001;"), QStringLiteral("4"), 1));
    QVERIFY_THROWS_EXCEPTION(AppError, loadClassRun(QStringLiteral("1001"), QStringLiteral("4 or 1=1"), 1));
}

void TestReport::suggestedNameStaysInItsFolder()
{
    // The outer blanks go, and the slash, colon, quotes, asterisk and question mark each turn into
    // a dash, one for one: the closing quote, asterisk and question mark give the three dashes in
    // a row. The dots may stay, since without a slash they can't lead to another folder.
    QCOMPARE(suggestedFileName(u8(" ../ششم: \"ب\"*? "), QStringLiteral("1002"), 3),
             u8("کارنامه کلاس 1002 ..-ششم- -ب--- - شهریور.pdf"));
    // An empty class name takes its space along, so only one space stands between the code and the
    // dash.
    QCOMPARE(suggestedFileName(QString(), QStringLiteral("1002"), 1), u8("کارنامه کلاس 1002 - نوبت اول.pdf"));
}

void TestReport::keptFormsKeepTheirEdits()
{
    TemplateSet forms;
    // form returns a reference to the form the set keeps. With a copy, the next line would read
    // the old size.
    forms.form(Report2).object(QStringLiteral("Memo16"))->fontPx = 20;
    QCOMPARE(forms.form(Report2).object(QStringLiteral("Memo16"))->fontPx, 20);
    // The edit must touch neither another form of the same set nor the same form in a new set,
    // which starts from makeTemplate again.
    QCOMPARE(forms.form(Report1).object(QStringLiteral("Memo16"))->fontPx,
             makeTemplate(Report1).object(QStringLiteral("Memo16"))->fontPx);
    QCOMPARE(TemplateSet().form(Report2).object(QStringLiteral("Memo16"))->fontPx,
             makeTemplate(Report2).object(QStringLiteral("Memo16"))->fontPx);
}

void TestReport::formsDifferOnlyInObjectivesFont()
{
    const Template base = makeTemplate(Report2);
    for (const QString& name : {Report, Report1}) {
        const Template other = makeTemplate(name);
        // QCOMPARE leaves the test on a mismatch, so equal counts here and for the objects below
        // keep the indexing by b and i in range.
        QCOMPARE(other.bands.size(), base.bands.size());
        QCOMPARE(other.paperMm, base.paperMm);
        QCOMPARE(other.marginsMm, base.marginsMm);
        for (int b = 0; b < base.bands.size(); ++b) {
            QCOMPARE(other.bands[b].height, base.bands[b].height);
            QCOMPARE(other.bands[b].objects.size(), base.bands[b].objects.size());
            for (int i = 0; i < base.bands[b].objects.size(); ++i) {
                const ReportObject& a = base.bands[b].objects[i];
                const ReportObject& o = other.bands[b].objects[i];
                QCOMPARE(o.name, a.name);
                QCOMPARE(o.rect, a.rect);
                QCOMPARE(o.text, a.text);
                QCOMPARE(o.bold, a.bold);
                // Memo16 holds the objectives, whose size is the one permitted difference. Its
                // name, place, text and weight are still compared above.
                if (a.name != QLatin1String("Memo16"))
                    QCOMPARE(o.fontPx, a.fontPx);
            }
        }
    }
    // Every band is as wide as the printable width of A4 less 5 mm margins.
    QVERIFY(qAbs(base.printableRectPx().width() - 755.906) < 0.01);
}

void TestReport::onePagePerPupil()
{
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    const QList<fixture::Pupil> pupils = fixture::pupilsOf(fixture::ClassA);
    QCOMPARE(r.doc.pages.size(), pupils.size());
    for (int i = 0; i < r.doc.pages.size(); ++i) {
        const Page& page = r.doc.pages[i];
        QSet<QString> codes;
        for (const PlacedObject& o : page.objects)
            if (o.band == QLatin1String("MasterData1"))
                codes.insert(r.data.value(o.row, QStringLiteral("StudentCode")).toString());
        // Comparing sets fails both when a second pupil's row slips onto the page and when the
        // pages are not in pupil order.
        QCOMPARE(codes, QSet<QString>{QString::number(pupils[i].code)});
        const PlacedObject* names = page.find(QStringLiteral("Memo10"));
        QVERIFY(names && names->text.contains(u8(pupils[i].lastName)));
        QCOMPARE(page.all(QStringLiteral("Memo15")).size(), 3);
        // The parent's line follows the last row.
        const PlacedObject* parent = page.find(QStringLiteral("Memo4"));
        // The 0.01 allows for rounding when heights are added up.
        QVERIFY(parent && parent->rect.top() >= bottomOfRows(page) - 0.01);
    }
}

void TestReport::oneExamTurnTickedPerPage_data()
{
    QTest::addColumn<int>("exam");
    QTest::newRow("first") << 1;
    QTest::newRow("second") << 2;
    QTest::newRow("summer") << 3;
}

void TestReport::oneExamTurnTickedPerPage()
{
    QFETCH(int, exam);
    const Run r = runFor(fixture::ClassB, fixture::GradeB, exam);
    QVERIFY(!r.doc.pages.isEmpty());
    for (int row = 0; row < r.data.rows.size(); ++row) {
        QCOMPARE(r.data.value(row, QStringLiteral("exammodel")).toInt(), exam);
        // The turn picks the column, so a run for turn 2 must have td2 set to 1 in each row.
        QCOMPARE(r.data.value(row, QStringLiteral("td%1").arg(exam)).toInt(), 1);
    }
    for (const Page& page : r.doc.pages) {
        QStringList ticked;
        for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"})
            if (page.find(QString::fromLatin1(box))->checked)
                ticked << QString::fromLatin1(box);
        // Comparing the whole list fails on no tick, on the wrong tick and on a second one beside
        // the right one.
        QCOMPARE(ticked, QStringList{QStringLiteral("CheckBox%1").arg(exam)});
    }
}

void TestReport::levelBoxesShowStoredValues()
{
    // Sets a single level of a single pupil in one course and turn, so just one box in the whole
    // document may be ticked.
    store::exec(QStringLiteral("update TosifiScore set Val3 = True where StudentCode = 9001 and CourseCode = "
                               "302 and exammodel = 1"));
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    int tickedRows = 0;
    for (const Page& page : r.doc.pages)
        for (const PlacedObject& o : page.objects) {
            // The exam turn boxes are check boxes too, but lie outside the row band and are ticked
            // on purpose.
            if (o.style.kind != ObjectKind::CheckBox || o.band != QLatin1String("MasterData1"))
                continue;
            // The stored Val3 belongs to CheckBox5. The numbers of boxes and values don't run in
            // step, so the pairing has to be kept when either is renamed.
            const bool isTheSetOne = r.data.value(o.row, QStringLiteral("StudentCode")).toInt() == 9001 &&
                                     r.data.value(o.row, QStringLiteral("CourseCode")).toInt() == 302 &&
                                     o.style.name == QLatin1String("CheckBox5");
            QCOMPARE(o.checked, isTheSetOne);
            // The bool adds 0 or 1. The total catches the case where the changed row never reached
            // a page and no box was compared as ticked.
            tickedRows += o.checked;
        }
    QCOMPARE(tickedRows, 1);
}

void TestReport::emptySentencesGiveStandardRow()
{
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    for (const Page& page : r.doc.pages)
        for (const PlacedObject* o : page.all(QStringLiteral("Memo17"))) {
            // Trimmed first, because empty sentences keep their lines and so may leave line breaks
            // in the cell.
            QVERIFY(o->text.trimmed().isEmpty());
            // The height of a row that nothing has stretched. longObjectivesGrowTheWholeRow
            // measures growth against the same value.
            QCOMPARE(o->rect.height(), 64.25201);
        }
}

// An empty sentence leaves its line: a sentence stands at the same height in its cell whether the
// others are set or empty, on the laid-out page and in the PDF read back.
void TestReport::emptySentencesKeepTheirLines()
{
    // Numbers, so that pdftotext gives each as a word of its own.
    const QStringList sentences = {u8("در حل مسئله 4071 دقت دارد"), u8("جمع 4072 را می داند"),
                                   u8("به پرسش 4073 پاسخ می دهد"), u8("تمرین 4074 را انجام داد")};
    // The digits in set name the sentences to store: "13" writes the first and third and empties
    // the other two. All four columns are written each time because the cases share one store, and
    // a sentence left from the last case would spoil the next.
    const auto runWith = [&](const QString& set) {
        QStringList values;
        for (int i = 0; i < 4; ++i)
            values << sql::quote(set.contains(QChar(u'1' + i)) ? sentences[i] : QString());
        store::exec(QStringLiteral("update TosifiScore set Tosifi1 = %1, Tosifi2 = %2, Tosifi3 = %3, "
                                   "Tosifi4 = %4 where CourseCode = 302")
                        .arg(values[0], values[1], values[2], values[3]));
        return runFor(fixture::ClassA, fixture::GradeA, 1);
    };
    QTemporaryDir dir;
    const auto pdfOf = [&dir](const Run& r, const QString& name) {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        writePdf(r.doc, file, 1);
        return file;
    };
    // The reference has all four sentences set. The heights in the cases below are compared with
    // the heights here.
    const Run all = runWith(QStringLiteral("1234"));
    const QString allPdf = pdfOf(all, QStringLiteral("all"));
    // The cases put empty lines after the watched sentence, before it and on both sides. In "4"
    // the last sentence must not move up although the three above it are empty.
    const struct {
        const char* set; // the sentences given, by number
        int watched;     // the one whose line is compared
    } cases[] = {{"1", 1}, {"13", 1}, {"13", 3}, {"4", 4}, {"24", 2}};
    for (const auto& c : cases) {
        const QString label = QStringLiteral("set %1, sentence %2").arg(QLatin1String(c.set)).arg(c.watched);
        const Run r = runWith(QLatin1String(c.set));
        const QString needle = sentences[c.watched - 1];
        const double expected = sentenceBaseline(all.doc, all, needle);
        // Makes sure the reference height was found. Otherwise two results of -1 would count as
        // equal.
        QVERIFY2(expected > 0, qPrintable(label));
        QVERIFY2(qAbs(sentenceBaseline(r.doc, r, needle) - expected) < 0.01, qPrintable(label));
        // For sentence 3 this gives 4073, the number that occurs in that sentence alone.
        const QString number = QStringLiteral("407%1").arg(c.watched);
        const double top = pdfread::wordTop(allPdf, 1, number);
        QVERIFY2(top > 0, qPrintable(label));
        const double shown = pdfread::wordTop(pdfOf(r, QLatin1String(c.set)), 1, number);
        // The tolerance is wider than the 0.01 used for the layout, because this height has been
        // through the PDF file and pdftotext.
        QVERIFY2(qAbs(shown - top) < 0.2,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(label).arg(shown).arg(top)));
    }
}

// Every object keeps the form's place and width, and what its text paints stays inside it: the
// title's last word, whose swash reached past the header's left edge, included.
void TestReport::textStaysInsideItsObject()
{
    // A long school name puts the header text under pressure, where painting beyond the edge is
    // likeliest.
    store::exec(QStringLiteral("update Schools set SchoolName = %1")
                    .arg(sql::quote(u8("دبستان دخترانه شهید دکتر محمدحسین بهشتی ناحیه دو شهرستان"))));
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    const Template form = makeTemplate(templateForGrade(fixture::GradeA));
    constexpr int Scale = 4;
    constexpr int Margin = 24; // template pixels around the object that must stay blank
    int checked = 0;
    for (const PlacedObject& o : r.doc.pages.first().objects) {
        if (!o.block)
            continue;
        const ReportObject* shape = nullptr;
        for (const Band& b : form.bands)
            for (const ReportObject& f : b.objects)
                if (f.name == o.style.name)
                    shape = &f;
        QVERIFY2(shape, qPrintable(o.style.name));
        QCOMPARE(o.rect.width(), shape->rect.width());
        // Positions in the form count from the printable area and those on the page from the
        // paper's corner, so the left margin is added.
        QCOMPARE(o.rect.left(), shape->rect.left() + form.printableRectPx().left());
        PlacedObject bare = o;
        // Frame and fill would paint up to the object's edge and count as ink. With both off, what
        // remains in the image comes from the text.
        bare.style.frame = false;
        bare.style.fill = false;
        // The image is larger than the object on all sides, so ink that leaves the object is
        // recorded instead of being cut off at the image's border.
        const QRectF area = o.rect.adjusted(-Margin, -Margin, Margin, Margin);
        QImage image((area.size() * Scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&image);
            p.scale(Scale, Scale);
            // The shift applies before the scaling, so it is in form pixels. It brings the corner
            // of area to 0,0 and the object's own corner to 24 * 4 = 96 image pixels.
            p.translate(-area.topLeft());
            paintObject(p, bare);
        }
        // Inside the padding along the lines (a quarter of a pixel of the form for antialiasing),
        // inside the object across them.
        const bool across = o.style.rotated;
        // A positive value moves a side inward and a negative one outward: edge is -2 image
        // pixels, half a pixel of the form. Rotated text runs along the height, so the two values
        // change places.
        const double along = (GapX - 0.25) * Scale, edge = -0.5 * Scale;
        const QRect inside = QRectF(QPointF(Margin, Margin) * Scale, o.rect.size() * Scale)
                                 .adjusted(across ? edge : along, across ? along : edge,
                                           across ? -edge : -along, across ? -along : -edge)
                                 .toRect();
        int outside = 0;
        // Pixels with an alpha of 64 or less are ignored, as the faint rim of antialiased glyphs
        // is no sign of text outside its place.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 64 && !inside.contains(x, y))
                    ++outside;
        QVERIFY2(outside == 0,
                 qPrintable(QStringLiteral("%1: %2 pixels outside").arg(o.style.name).arg(outside)));
        ++checked;
    }
    // Keeps the test from passing because most objects were skipped for having no text block.
    QVERIFY(checked > 20);
}

void TestReport::longObjectivesGrowTheWholeRow()
{
    // Each course tries another case: 301 grows through its objectives, 303 through a sentence
    // that wraps, and 302 stays at the standard height beside them.
    setObjectives(fixture::GradeA, 301, lines(12, u8("هدف")));
    store::exec(QStringLiteral("update TosifiScore set Tosifi1 = %1, Tosifi3 = %2 where CourseCode = 303")
                    .arg(sql::quote(u8("کوتاه")),
                         sql::quote(QString(u8("جمله ای بلند درباره کار دانش آموز ")).repeated(20))));
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    const Page& page = r.doc.pages.first();
    const QStringList cells = {QStringLiteral("Memo25"), QStringLiteral("Memo15"), QStringLiteral("Memo16"),
                               QStringLiteral("Memo17")};
    // The same index in each list means the same row, because every cell name occurs once per
    // course. The cells of a row must share top and height although one of them alone needed the
    // room.
    for (int row = 0; row < 3; ++row) {
        const QString course =
            r.data.value(page.all(QStringLiteral("Memo16"))[row]->row, QStringLiteral("CourseCode"))
                .toString();
        const QRectF first = page.all(cells.first())[row]->rect;
        for (const QString& c : cells) {
            QCOMPARE(page.all(c)[row]->rect.top(), first.top());
            QCOMPARE(page.all(c)[row]->rect.height(), first.height());
        }
        if (course == QLatin1String("302"))
            QCOMPARE(first.height(), 64.25201);
        else // twelve objectives, or a wrapped sentence: taller than the standard row
            QVERIFY2(first.height() > 64.25201 + 5, qPrintable(course));
        // The level boxes stay at the top of the result cell.
        QCOMPARE(page.all(QStringLiteral("CheckBox4"))[row]->rect.top(), first.top() + 3.77953);
    }
    // The twelve objectives all fit in the grown cell.
    const PlacedObject* objectives = page.all(QStringLiteral("Memo16"))[1];
    // Index 1 is course 301, since the courses print as 302, 301, 303. The padding above and below
    // the text is taken off the cell's height.
    QVERIFY(objectives->block->height <= objectives->rect.height() - 2 * GapY + 0.01);
    QCOMPARE(objectives->block->layout.lineCount(), 12);
}

void TestReport::overflowContinuesWithoutSecondHeader()
{
    // Thirty lines in each of three courses are more than one page holds, so every pupil's rows
    // run on to a further page.
    for (int course : {301, 302, 303})
        setObjectives(fixture::GradeA, course, lines(30, u8("هدف")));
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    const QList<fixture::Pupil> pupils = fixture::pupilsOf(fixture::ClassA);
    QVERIFY(r.doc.pages.size() > pupils.size());
    // The signatures stand at the bottom of each page in a band of this height, and the rows have
    // to end above it.
    const double footerTop = makeTemplate(Report2).printableRectPx().bottom() - 64.25201;
    // Differs from the group of the first page, so that page counts as the start of a pupil.
    int group = -1;
    QMap<int, int> footers;
    for (int i = 0; i < r.doc.pages.size(); ++i) {
        const Page& page = r.doc.pages[i];
        const bool startsPupil = page.group != group;
        group = page.group;
        // The header must be present on a pupil's first page and absent on the pages that continue
        // it, so the comparison is an equality and not a one-way check.
        QCOMPARE(page.find(QStringLiteral("Memo5")) != nullptr, startsPupil);
        QCOMPARE(page.find(QStringLiteral("CheckBox1")) != nullptr, startsPupil);
        for (const char* sig : {"Memo1", "Memo2", "Memo3"})
            QVERIFY(page.find(QString::fromLatin1(sig)));
        QVERIFY(bottomOfRows(page) <= footerTop + 0.01);
        QSet<QString> codes;
        for (const PlacedObject& o : page.objects)
            if (o.band == QLatin1String("MasterData1"))
                codes.insert(r.data.value(o.row, QStringLiteral("StudentCode")).toString());
        // At most one rather than exactly one, because a page may hold no row when just the
        // parent's line was carried over.
        QVERIFY(codes.size() <= 1);
        if (const PlacedObject* parent = page.find(QStringLiteral("Memo4"))) {
            ++footers[page.group];
            // Only on the pupil's last page, after the last row.
            QVERIFY(i + 1 == r.doc.pages.size() || r.doc.pages[i + 1].group != page.group);
            QVERIFY(parent->rect.top() >= bottomOfRows(page) - 0.01);
        }
    }
    // Together with the loop below, each pupil has the parent's line exactly once: no group is
    // missing and none counts two.
    QCOMPARE(footers.size(), pupils.size());
    for (int n : footers)
        QCOMPARE(n, 1);
}

void TestReport::seededStaffRow()
{
    Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    for (const Page& page : r.doc.pages) {
        // The texts are compared whole, spaces and line breaks included. The second one has
        // nothing where the deputy's name goes, so an empty field must leave the label and the
        // lines below it as they are.
        QCOMPARE(page.find(QStringLiteral("Memo3"))->text, u8(" مدیر  نام مدیر\n تاریخ\n امضاء"));
        QCOMPARE(page.find(QStringLiteral("Memo1"))->text, u8("معاون اجرایی  \n تاریخ\n امضاء"));
        QVERIFY(page.find(QStringLiteral("Memo2"))->text.startsWith(u8(" معلم    مریم  کاظمی")));
    }
    // The staff row is read again by the next runFor, so the new names must show without opening
    // the store anew.
    store::exec(QStringLiteral("update schoolmanager set modirname = %1, mejraee = %2")
                    .arg(sql::quote(u8("سارا رحیمی")), sql::quote(u8("نرگس امینی"))));
    r = runFor(fixture::ClassA, fixture::GradeA, 1);
    QVERIFY(r.doc.pages.first().find(QStringLiteral("Memo3"))->text.contains(u8("سارا رحیمی")));
    QVERIFY(r.doc.pages.first().find(QStringLiteral("Memo1"))->text.contains(u8("نرگس امینی")));
}

void TestReport::expressions()
{
    DataSet data;
    data.fields = {QStringLiteral("RegionCode"), QStringLiteral("RegionName")};
    data.rows = {{11, u8("ناحیه دو")}};
    DataSet staff;
    staff.fields = {QStringLiteral("modirname")};
    staff.rows = {{u8("نام مدیر")}};
    // A field may stand in plain brackets or in angle brackets within them, and a space before the
    // closing bracket is not printed: region 11 and its name come out with the one space between
    // the two brackets. An unknown field becomes empty text, while brackets that hold no field
    // reference, or never close, stay as written.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"  منطقه :  [<Dataset.\"RegionCode\"> ] [Dataset.\"RegionName\"]", "  منطقه :  11 ناحیه دو"},
        {" مدیر  [Dataset1.\"modirname\"]", " مدیر  نام مدیر"},
        {"[Dataset.\"Missing\"]-", "-"},
        {"[not a field] [", "[not a field] ["},
    };
    for (const auto& c : cases)
        QCOMPARE(Expression(u8(c.source)).evaluate(data, 0, staff), u8(c.expected));
    // The same kind of expression once more through a form and the fixture data, where spaces in
    // the form's own text must be kept.
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    QVERIFY(r.doc.pages.first()
                .find(QStringLiteral("Memo9"))
                ->text.contains(u8("منطقه :        11 ناحیه دو اراک")));
}

void TestReport::emptyRunHasNoPages()
{
    // The whole exam turn is removed, so the statement is valid but matches nothing. The layout
    // must then give no page at all rather than a header without a pupil.
    store::exec(QStringLiteral("delete from TosifiScore where exammodel = 3"));
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 3);
    QVERIFY(r.data.rows.isEmpty());
    QVERIFY(r.doc.pages.isEmpty());
}

void TestReport::alignmentIsAbsoluteUnderRightToLeft()
{
    // Where the ink of a one-word text falls in a 300 px wide box, for each alignment and direction.
    for (const auto& [align, rtl] : {std::pair{HAlign::Right, true}, std::pair{HAlign::Left, true},
                                     std::pair{HAlign::Right, false}, std::pair{HAlign::Left, false}}) {
        ReportObject o;
        o.rect = QRectF(0, 0, 300, 30);
        o.hAlign = align;
        o.rtl = rtl;
        o.text = u8("درس");
        // Places the object without any data set, so the text is laid out as it stands.
        const PlacedObject placed = placeForDesign(o, QPointF());
        QImage image(300, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            paintObject(p, placed);
        }
        // Both start beyond the image, so the first dark pixel replaces them. If nothing was
        // painted, right stays at -1 and the check after the loop fails.
        int left = 300, right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        QVERIFY(right >= 0);
        // The word has to lie within 80 pixels of the side it is aligned to: beyond 220 of 300 for
        // right, below 80 for left. The writing direction must make no difference.
        if (align == HAlign::Right)
            QVERIFY2(left > 220, qPrintable(QString::number(left)));
        else
            QVERIFY2(right < 80, qPrintable(QString::number(right)));
    }
}

void TestReport::pdfHoldsTextInOrder()
{
    const QStringList sentences = {u8("در حل مسئله دقت دارد."),
                                   u8("جمع و تفریق را به خوبی انجام می‌دهد."),
                                   u8("به پرسش‌ها پاسخ کامل می‌دهد.")};
    // The third sentence goes into Tosifi4 and Tosifi3 is left alone, so the text has to stay in
    // order across an empty line. All pupils with the course get the same text, which lets every
    // page be checked alike.
    store::exec(QStringLiteral("update TosifiScore set Val4 = 1, Tosifi1 = %1, Tosifi2 = %2, Tosifi4 = %3 "
                               "where CourseCode = 302")
                    .arg(sql::quote(sentences[0]), sql::quote(sentences[1]), sql::quote(sentences[2])));
    const Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("class.pdf"));
    writePdf(r.doc, pdf);

    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // Also false when pdftotext can't be started, so the test needs that tool on the path.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList pages = readable(QString::fromUtf8(p.readAllStandardOutput())).split(QLatin1Char('\f'));
    const QList<fixture::Pupil> pupils = fixture::pupilsOf(fixture::ClassA);
    // pdftotext ends each page with a form feed, so the split leaves an empty piece behind the
    // last page and the count may exceed the number of pupils.
    QVERIFY(pages.size() >= pupils.size());
    for (int i = 0; i < pupils.size(); ++i) {
        // Page i belongs to pupil i, because these short texts let each pupil fit on a single
        // page.
        const QString& page = pages[i];
        QVERIFY2(page.contains(u8(pupils[i].firstName)) && page.contains(u8(pupils[i].lastName)),
                 qPrintable(page));
        // The names are those of courses 302, 301 and 303 in print order. The objectives are
        // checked separately because a reader may take the text cell by cell.
        QVERIFY2(inOrder(page, {u8("ریاضی"), u8("بخوانیم"), u8("علوم تجربی")}), qPrintable(page));
        QVERIFY2(inOrder(page, {u8("هدف اول درس 302"), u8("هدف دوم درس 302"), u8("هدف اول درس 301")}),
                 qPrintable(page));
        QVERIFY2(inOrder(page, sentences), qPrintable(page));
        QVERIFY(page.contains(u8("نام مدیر")));
        QVERIFY(page.contains(u8("مریم")) && page.contains(u8("کاظمی")));
    }
}

// Creates the application object before any test runs, which fonts and painting need. The moc
// output is included at the end because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestReport)
#include "test_report.moc"
