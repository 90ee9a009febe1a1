#pragma once

#include "data/report/template.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The report of every class for one exam turn, one PDF per class in one folder.
namespace report {

struct SchoolClass {
    QString classCode;
    QString gradeCode;
    QString gradeName;
    QString className;
};

// The classes of the store, by grade code and class code.
QList<SchoolClass> schoolClasses();

// "پایه چهارم - کلاس 41 چهارم الف - نوبت اول.pdf": grade and class, with no character a file
// system refuses, so that a class name can never point outside the folder.
QString classFileName(const SchoolClass& c, int exam);

struct SchoolResult {
    QStringList written; // files, in class order
    QStringList skipped; // classes without a printable row for the turn
    bool aborted = false;
    QString text() const; // what the user is told
};

// progress(done, total, class) is called before each class; returning false stops the run.
// Each file is written under a temporary name and renamed when whole.
SchoolResult writeSchoolPdfs(const QString& folder, int exam,
                             const std::function<const Template&(const QString&)>& formFor,
                             const std::function<bool(int, int, const QString&)>& progress);

} // namespace report
