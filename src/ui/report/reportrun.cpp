#include "ui/report/reportrun.h"

#include "data/common/examturn.h"
#include "data/report/layout.h"
#include "data/report/schoolpdf.h"
#include "ui/common/modal.h"
#include "ui/common/uiport.h"
#include "ui/report/designer.h"
#include "ui/report/preview.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QWidget>

using namespace report;

ReportRunner::ReportRunner(QWidget* owner) : QObject(owner), m_owner(owner) {}

ReportRunner::~ReportRunner() = default;

Template& ReportRunner::form(const QString& name)
{
    auto it = m_forms.find(name);
    if (it == m_forms.end())
        it = m_forms.insert(name, makeTemplate(name));
    return *it;
}

void ReportRunner::run(const QString& classCode, const QString& gradeCode, int exam, bool design)
{
    // An empty class list leaves no class to print: nothing to do.
    if (classCode.trimmed().isEmpty() || gradeCode.trimmed().isEmpty())
        return;
    m_data = openDataSet(QStringLiteral("Dataset"), reportStatement(classCode, gradeCode, exam));
    m_staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    m_classCode = classCode.trimmed();
    m_exam = exam;
    const QString name = templateForGrade(gradeCode.trimmed().toInt());
    if (name.isEmpty())
        return;
    if (design)
        this->design(form(name));
    else
        preview(form(name));
}

void ReportRunner::writeSchool(int exam)
{
    const QString folder = ui().directory(m_owner, QStringLiteral("پوشه ای برای فایل های PDF همه کلاس ها"));
    if (folder.isEmpty())
        return;
    QProgressDialog progress(QStringLiteral("ساخت فایل های PDF ..."), QStringLiteral("توقف"), 0, 1, m_owner);
    progress.setObjectName(QStringLiteral("schoolprogress"));
    progress.setWindowTitle(QStringLiteral("خروجی همه کلاس ها"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const SchoolResult result = writeSchoolPdfs(
        folder, exam, [this](const QString& name) -> const Template& { return form(name); },
        [&progress](int done, int total, const QString& klass) {
            progress.setMaximum(qMax(1, total));
            progress.setValue(done);
            if (!klass.isEmpty())
                progress.setLabelText(
                    QStringLiteral("کلاس %1 (%2 از %3)").arg(klass).arg(done + 1).arg(total));
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.close();
    ui().message(m_owner, result.text() + QStringLiteral("\n") + QDir::toNativeSeparators(folder));
}

void ReportRunner::preview(const Template& form, QWidget* parent)
{
    Document doc = layoutReport(form, m_data, m_staff);
    // An empty preview with page controls says nothing a teacher can act on.
    if (doc.pages.isEmpty()) {
        ui().message(parent ? parent : m_owner, nothingToPrintText(m_exam));
        return;
    }
    const QString className = m_data.value(0, QStringLiteral("ClassName")).toString();
    ReportPreview dialog(std::move(doc), suggestedFileName(className, m_classCode, m_exam),
                         parent ? parent : m_owner);
    showModal(&dialog);
}

QString ReportRunner::nothingToPrintText(int exam)
{
    return QStringLiteral("این کلاس در %1 چیزی برای چاپ ندارد: برای آن هیچ ردیف نمره ای در این نوبت نیست.")
        .arg(examturn::name(exam));
}

void ReportRunner::design(Template& form)
{
    QWidget* designer = nullptr;
    ReportDesigner dialog(
        form, [this, &form, &designer] { preview(form, designer); }, m_owner);
    designer = &dialog;
    showModal(&dialog);
}

QString ReportRunner::suggestedFileName(const QString& className, const QString& classCode, int exam)
{
    const QString turn = examturn::reportName(exam);
    QString klass =
        className.trimmed().isEmpty() ? classCode : classCode + QLatin1Char(' ') + className.trimmed();
    // Characters no file system takes in a name.
    klass.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    return QStringLiteral("کارنامه کلاس %1 - %2.pdf").arg(klass, turn);
}
