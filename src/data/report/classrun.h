#pragma once

#include "data/report/reportdata.h"
#include "data/report/template.h"

#include <QMap>
#include <QString>
#include <optional>

// The work of printing one class: its data sets, the form its grade prints with, the forms kept
// from one run to the next, and the PDF name first offered. Plain values; the dialogs that show
// them live with the windows.
namespace report {

struct ClassRun {
    DataSet data;         // "Dataset": the class's score rows of the turn
    DataSet staff;        // "Dataset1": the head's and deputy's names
    QString classCode;    // trimmed
    int exam = 0;         // 1, 2 or 3
    QString templateName; // Report2, Report or Report1; empty when no form is for the grade

    // The PDF name first offered for this class and exam turn.
    QString suggestedFileName() const;
};

// classCode and gradeCode as read from the class list's current row. A blank code leaves no class
// to print: nothing is read. A code that is not a decimal integer is refused.
std::optional<ClassRun> loadClassRun(const QString& classCode, const QString& gradeCode, int exam);

// The PDF name first offered for a class and exam turn; characters no file system takes in a
// name become "-".
QString suggestedFileName(const QString& className, const QString& classCode, int exam);

// The forms by name, each made on first use and kept from then on, so that what the designer
// changes lasts.
class TemplateSet {
public:
    Template& form(const QString& name);

private:
    QMap<QString, Template> m_forms;
};

} // namespace report
