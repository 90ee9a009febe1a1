#pragma once

#include <QString>
#include <QStringList>

// The store read back as text, and statements run beside it: shared by every test that compares
// rows before and after an act.

// Rows of a query on the store as "a|b|c" lines; a NULL shows as nullText.
QStringList rows(const QString& statement, const QString& nullText = QString());

// The whole store as text: each schema statement by name, then every table's rows ("-- name", then
// "a|b|c" lines in rowid order, NULL as "<null>"). Tables in leaveOut are passed over; without
// indexes, only the tables' own statements are listed.
QString wholeStore(const QStringList& leaveOut = {}, bool withIndexes = true);

// Every score and catalogue row, for comparing the whole store before and after.
QStringList scoresAndCatalogue();

// The update of one score row (pupil, course, exam turn) to values ("Val1=1, Tosifi1='x'").
QString scoreUpdate(qint64 pupil, int course, int exam, const QString& values);

// One score row's ticks and sentences as "0010|s1|s2|s3|s4".
QString rowOf(qint64 pupil, int course, int exam);

// Runs statements on a store file through a connection of its own, as another program would.
void onFile(const QString& path, const QStringList& statements);
