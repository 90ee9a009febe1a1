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

// How many classes are laid out and written at once by default: one a core, at most eight.
int defaultWorkers();

// Classes are laid out and written by workers (0: defaultWorkers()), each with a read-only
// connection of its own; the caller's thread hands them out in class order and stays the one that
// talks to the user. progress(started, total, class) is called on the caller's thread before each
// class is handed out, and with an empty class while it waits; returning false hands out no more
// (classes already begun are finished). Each file is written under a temporary name and renamed
// when whole. formFor is asked on the caller's thread only. Results are in class order whatever
// the number of workers; the first failure, in class order, is thrown once all workers stopped.
SchoolResult writeSchoolPdfs(const QString& folder, int exam,
                             const std::function<const Template&(const QString&)>& formFor,
                             const std::function<bool(int, int, const QString&)>& progress, int workers = 0);

} // namespace report
