/*
 * Gathers what printing one class needs: it reads the score rows and the staff, picks the form by
 * grade and makes up the PDF's name. Forms are kept by name in a TemplateSet, apart from the runs,
 * so several runs can share one.
 */
#include "data/report/classrun.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"

#include <QRegularExpression>

namespace report {

std::optional<ClassRun> loadClassRun(const QString& classCode, const QString& gradeCode, int exam)
{
    if (classCode.trimmed().isEmpty() || gradeCode.trimmed().isEmpty())
        return std::nullopt;
    ClassRun run;
    run.data = openDataSet(QStringLiteral("Dataset"), reportStatement(classCode, gradeCode, exam));
    // An empty result is not taken at its word: the same statement is counted again without
    // indexes, and if that finds rows, an error is thrown rather than the class passing for one
    // without scores.
    if (run.data.rows.isEmpty() &&
        store::scalar(integrity::countWithoutIndexes(reportStatement(classCode, gradeCode, exam)))
                .toLongLong() > 0)
        throw AppError(integrity::unreadRowsText(classCode.trimmed()));
    run.staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    run.classCode = classCode.trimmed();
    run.exam = exam;
    run.templateName = templateForGrade(gradeCode.trimmed().toInt());
    return run;
}

QString ClassRun::suggestedFileName() const
{
    return report::suggestedFileName(data.value(0, QStringLiteral("ClassName")).toString(), classCode, exam);
}

QString suggestedFileName(const QString& className, const QString& classCode, int exam)
{
    const QString turn = examturn::reportName(exam);
    // Class 12 named "A/B" gives "12 A/B", then "12 A-B" below; a blank name leaves the code
    // alone.
    QString klass =
        className.trimmed().isEmpty() ? classCode : classCode + QLatin1Char(' ') + className.trimmed();
    // Characters no file system takes in a name.
    klass.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    return QStringLiteral("کارنامه کلاس %1 - %2.pdf").arg(klass, turn);
}

Template& TemplateSet::form(const QString& name)
{
    auto it = m_forms.find(name);
    if (it == m_forms.end())
        it = m_forms.insert(name, makeTemplate(name));
    return *it;
}

} // namespace report
