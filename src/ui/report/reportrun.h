#pragma once

#include "data/report/classrun.h"

#include <QObject>
#include <QString>

class QWidget;

// The report run of the class selection dialog's print mode: the preview, the designer and the
// whole-school progress window over the work of data/report/classrun. It lives as long as that
// dialog, so changes made to a template in the designer last until the program ends.
class ReportRunner : public QObject {
    Q_OBJECT
public:
    explicit ReportRunner(QWidget* owner);
    ~ReportRunner() override;

    // classCode, gradeCode and className as read from the class list's current row; exam 1, 2 or 3.
    void run(const QString& classCode, const QString& gradeCode, const QString& className, int exam,
             bool design);

    // Every class's report for the exam turn as PDF files in a folder the user picks, with a
    // progress window that can stop between classes.
    void writeSchool(int exam);

    // The form by name (Report2, Report, Report1), made on first use and kept from then on.
    report::Template& form(const QString& name) { return m_forms.form(name); }

    // The data sets of the last run.
    const report::DataSet& data() const { return m_run.data; }
    const report::DataSet& staff() const { return m_run.staff; }

    // What a class with no score rows for the exam turn gets instead of an empty preview. The class
    // is named from the list, since its empty data set holds no name.
    static QString nothingToPrintText(const QString& className, const QString& classCode, int exam);

private:
    void preview(const report::Template& form, QWidget* parent = nullptr);
    void design(report::Template& form);

    QWidget* m_owner;
    report::TemplateSet m_forms;
    report::ClassRun m_run;
    QString m_className; // of the class list's row the run was started on
    QString m_classCode;
};
