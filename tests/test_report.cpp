// Report data, band layout and PDF output on the shared fixture store.
#include "report/layout.h"
#include "report/paint.h"
#include "report/reportdata.h"
#include "report/template.h"
#include "store/localdb.h"
#include "store/sqltext.h"
#include "support/fixture.h"
#include "support/tempstore.h"

#include <QtTest>

using namespace report;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

struct Run {
    DataSet data;
    DataSet staff;
    Document doc;
};

Run runFor(int classCode, int grade, int exam, const QString& form = QString())
{
    Run r;
    r.data = openDataSet(QStringLiteral("Dataset"),
                         reportStatement(QString::number(classCode), QString::number(grade), exam));
    r.staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    r.doc = layoutReport(makeTemplate(form.isEmpty() ? templateForGrade(grade) : form), r.data, r.staff);
    return r;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void scratchPdf();
};

void TestReport::scratchPdf()
{
    TempStore s;
    s.openWithFixture();
    store::exec(QStringLiteral("update TosifiScore set Val3 = 1, Tosifi1 = %1, Tosifi2 = %2 where CourseCode = 302")
                    .arg(sql::quote(u("در حل مسئله دقت دارد.")), sql::quote(u("جمع و تفریق را به خوبی انجام می‌دهد."))));
    Run r = runFor(fixture::ClassA, fixture::GradeA, 1);
    writePdf(r.doc, QStringLiteral("/tmp/report_scratch.pdf"));
}

QTEST_MAIN(TestReport)
#include "test_report.moc"
