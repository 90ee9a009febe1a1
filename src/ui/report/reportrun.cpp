/*
 * Loads the score data of one class and shows it as a report preview or opens its form in the
 * designer; it also writes the reports of all classes as PDF files. run() fills m_run, and
 * preview() lays the form out against it, so a preview opened from the designer uses the same
 * data. All three paths take their forms from the one set held here, so the designer's edits reach
 * later previews and exports.
 */
#include "ui/report/reportrun.h"

#include "data/common/examturn.h"
#include "data/common/persiantext.h"
#include "data/report/layout.h"
#include "data/report/schoolpdf.h"
#include "data/store/integrity.h"
#include "ui/common/modal.h"
#include "ui/common/polish.h"
#include "ui/common/uiport.h"
#include "ui/common/wholestore.h"
#include "ui/report/designer.h"
#include "ui/report/preview.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QWidget>

using namespace report;

ReportRunner::ReportRunner(QWidget* owner) : QObject(owner), m_owner(owner) {}

ReportRunner::~ReportRunner() = default;

void ReportRunner::run(const QString& classCode, const QString& gradeCode, const QString& className, int exam,
                       bool design)
{
    std::optional<ClassRun> loaded = loadClassRun(classCode, gradeCode, exam);
    // An empty class list leaves no class to print: nothing to do.
    if (!loaded)
        return;
    // Replaced only once loading has succeeded; when nothing was loaded, data() and staff() still
    // return the previous run.
    m_run = std::move(*loaded);
    m_className = className;
    m_classCode = classCode;
    if (m_run.templateName.isEmpty())
        return;
    if (design)
        this->design(form(m_run.templateName));
    else
        preview(form(m_run.templateName));
}

void ReportRunner::writeSchool(int exam)
{
    const QString folder = ui().directory(m_owner, QStringLiteral("پوشه ای برای فایل های PDF همه کلاس ها"));
    if (folder.isEmpty())
        return;
    // A damaged index would leave classes out of the folder as if they had no rows.
    if (!wholestore::require(m_owner))
        return;
    QProgressDialog progress(QStringLiteral("ساخت فایل های PDF ..."), QStringLiteral("توقف"), 0, 1, m_owner);
    progress.setObjectName(QStringLiteral("schoolprogress"));
    progress.setBar(polish::persianProgressBar());
    progress.setWindowTitle(QStringLiteral("خروجی همه کلاس ها"));
    // Wide enough for its title in the window's frame, and for the longest class label.
    progress.setMinimumWidth(380);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // Reaching the maximum would otherwise reset and hide the window while the last class is still
    // reported; close() below ends it instead.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const SchoolResult result = writeSchoolPdfs(
        folder, exam, [this](const QString& name) -> const Template& { return form(name); },
        [&progress](int done, int total, const QString& klass) {
            // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at
            // least 1.
            progress.setMaximum(qMax(1, total));
            progress.setValue(done);
            // done counts finished classes, so the one in work is done + 1: with 2 of 12 finished
            // the label reads 3 of 12.
            if (!klass.isEmpty())
                progress.setLabelText(QStringLiteral("کلاس %1، %2 از %3")
                                          .arg(klass, persian::number(done + 1), persian::number(total)));
            // The export runs on the interface thread, so a click on the stop button is noticed
            // only when events are handled here. Returning false then asks the export to stop.
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.close();
    ui().message(m_owner,
                 result.text() + QStringLiteral("\n") + persian::isolated(QDir::toNativeSeparators(folder)));
}

void ReportRunner::preview(const Template& form, QWidget* parent)
{
    Document doc = layoutReport(form, m_run.data, m_run.staff);
    // An empty preview with page controls says nothing a teacher can act on.
    if (doc.pages.isEmpty()) {
        ui().message(parent ? parent : m_owner, nothingToPrintText(m_className, m_classCode, m_run.exam));
        return;
    }
    ReportPreview dialog(std::move(doc), m_run.suggestedFileName(), parent ? parent : m_owner);
    showModal(&dialog);
}

QString ReportRunner::nothingToPrintText(const QString& className, const QString& classCode, int exam)
{
    return QStringLiteral("کلاس «%1» در %2 چیزی برای چاپ ندارد: برای آن هیچ ردیف نمره ای در این نوبت نیست.")
        .arg(persian::classLabel(className, classCode), examturn::name(exam));
}

void ReportRunner::design(Template& form)
{
    // The callback needs the dialog as parent before the dialog exists, so it captures this
    // pointer by reference and reads it only when called. These locals must therefore outlive the
    // dialog's use of the callback, which holds while showModal() runs.
    QWidget* designer = nullptr;
    ReportDesigner dialog(
        form, [this, &form, &designer] { preview(form, designer); }, m_owner);
    designer = &dialog;
    showModal(&dialog);
}
