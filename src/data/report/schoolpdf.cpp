#include "data/report/schoolpdf.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/common/grade.h"
#include "data/report/layout.h"
#include "data/report/paint.h"
#include "data/report/reportdata.h"
#include "data/store/localdb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace report {

QList<SchoolClass> schoolClasses()
{
    QList<SchoolClass> out;
    QSqlQuery q = store::query(QStringLiteral(
        "select distinct gradeid, ClassCode, ClassName from ClassGroups order by gradeid, ClassCode"));
    while (q.next())
        out << SchoolClass{q.value(1).toString(), q.value(0).toString(), grade::name(q.value(0).toInt()),
                           q.value(2).toString()};
    return out;
}

QString classFileName(const SchoolClass& c, int exam)
{
    QString name = QStringLiteral("پایه %1 - کلاس %2 %3 - %4")
                       .arg(c.gradeName.isEmpty() ? c.gradeCode : c.gradeName, c.classCode,
                            c.className.trimmed(), examturn::reportName(exam));
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(refused, QStringLiteral("-"));
    return name.simplified() + QStringLiteral(".pdf");
}

QString SchoolResult::text() const
{
    QStringList lines;
    lines << (aborted ? QStringLiteral("ساخت فایل ها متوقف شد.")
                      : QStringLiteral("فایل های همه کلاس ها ساخته شد."));
    lines << QStringLiteral("%1 فایل ساخته شد.").arg(written.size());
    if (!skipped.isEmpty())
        lines
            << QStringLiteral("کلاس های بدون ردیف برای این نوبت: %1").arg(skipped.join(QStringLiteral("، ")));
    return lines.join(QLatin1Char('\n'));
}

SchoolResult writeSchoolPdfs(const QString& folder, int exam,
                             const std::function<const Template&(const QString&)>& formFor,
                             const std::function<bool(int, int, const QString&)>& progress)
{
    SchoolResult result;
    const QList<SchoolClass> classes = schoolClasses();
    const DataSet staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    for (int i = 0; i < classes.size(); ++i) {
        const SchoolClass& c = classes.at(i);
        const QString label = (c.gradeName + QLatin1Char(' ') + c.className).trimmed();
        if (progress && !progress(i, int(classes.size()), label)) {
            result.aborted = true;
            break;
        }
        const QString form = templateForGrade(c.gradeCode.toInt());
        const DataSet data =
            openDataSet(QStringLiteral("Dataset"), reportStatement(c.classCode, c.gradeCode, exam));
        if (form.isEmpty() || data.rows.isEmpty()) {
            result.skipped << label;
            continue;
        }
        const QString target = QDir(folder).filePath(classFileName(c, exam));
        writePdf(layoutReport(formFor(form), data, staff), target);
        result.written << target;
    }
    if (progress && !result.aborted)
        progress(int(classes.size()), int(classes.size()), QString());
    return result;
}

} // namespace report
