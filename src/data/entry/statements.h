#pragma once

#include <QString>

class QSqlRecord;

// The statements the selection dialogs, the score entry window, the catalogue editor with its
// course picker and the staff dialog run, one line of source per line of statement. Codes as
// handed over by the selection dialogs; a code that is not a decimal integer is refused.
namespace entry {

// Class selection: every class with its grade's name.
QString classListStatement();
// Pupil and course selection: the courses (group entry) or pupils (individual entry) that have
// score rows for the class and exam turn (1, 2 or 3).
QString courseListStatement(const QString& grade, const QString& classCode, int exam);
QString studentListStatement(const QString& grade, const QString& classCode, int exam);

// Score entry: the working table TosifiScore2 emptied and filled with the score rows of one
// course (group entry) or one pupil (individual entry).
QString clearStatement();
QString rebuildStatement(const QString& grade, const QString& classCode, int exam, bool groupEntry,
                         const QString& courseOrPupil);
// The catalogue's sentences of a grade and course.
QString sentenceStatement(const QString& grade, const QString& course);
// One working row written back to its score row; a sentence longer than its column is refused.
QString updateStatement(const QSqlRecord& row);

// The catalogue editor. Catalogue rows are addressed by their rowid: the table has no key and may
// hold a sentence twice.
QString catalogueInsertStatement(const QString& grade, const QString& course, const QString& sentence);
QString catalogueListStatement(const QString& grade, const QString& course);
QString catalogueUpdateStatement(const QString& rowid, const QString& sentence);
QString catalogueDeleteStatement(const QString& rowid);
// The course picker: the courses of a grade.
QString pickerCourseStatement(const QString& grade);
// One row when the grade has the course.
QString gradeCourseStatement(const QString& grade, const QString& course);

// The staff dialog: the head's and the executive deputy's names.
QString staffLoadStatement();
QString staffSaveStatement(const QString& head, const QString& deputy);

} // namespace entry
