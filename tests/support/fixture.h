#pragma once

#include <QList>
#include <QString>

// A small extracted store built with SQL: one school, two classes (grade codes 4 and 32), a few
// pupils with Persian names (آ پ چ ژ ک گ ی among them), courses of both grades (one of each without a
// courseradif row, one named with a zero-width non-joiner), objectives, and blank score rows for
// every pupil, course and exam turn. The school period is written in Persian digits. The
// catalogue is empty.
namespace fixture {

inline constexpr qint64 SchoolCode = 12345678;
inline constexpr int TimeYear = 96;

struct Pupil {
    qint64 code;
    const char* firstName;
    const char* lastName;
    int classCode;
};

struct Course {
    int grade;
    int code;
    const char* name;
};

struct Class {
    int code;
    int grade;
    const char* name;
    int teacher;
};

// Class 1001 of grade code 4; its pupils' last names sort differently in Persian and binary order.
inline constexpr int ClassA = 1001;
inline constexpr int GradeA = 4;
// Class 1002 of grade code 32.
inline constexpr int ClassB = 1002;
inline constexpr int GradeB = 32;

const QList<Class>& classes();
const QList<Pupil>& pupils();
const QList<Course>& courses();
QList<Pupil> pupilsOf(int classCode); // in Persian last-name order
QList<Course> coursesOf(int grade);   // by course code

// The objectives text of a course, as the extraction stores it (each objective ends with a line feed).
QString sharh(int courseCode);

// Creates and fills the eleven extraction tables in the open store.
void build();

} // namespace fixture
