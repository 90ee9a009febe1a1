#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The report run of the class selection dialog's print mode. It lives as long as that dialog, so
// changes made to a template in the designer last until the program ends.
class ReportRunner : public QObject {
    Q_OBJECT
public:
    explicit ReportRunner(QWidget* owner);
    ~ReportRunner() override;

    // classCode and gradeCode as read from the class list's current row; exam 1, 2 or 3.
    void run(const QString& classCode, const QString& gradeCode, int exam, bool design);

private:
    QWidget* m_owner;
};
