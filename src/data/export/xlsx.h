#pragma once

#include "data/common/stop.h"
#include "data/overview/matrix.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Spreadsheets of the levels and sentences: sheets right to left, Persian headers in a frozen first
// row, one row per pupil and course (pupils in Persian order, courses in report order).
namespace xlsx {

QStringList classHeaders();
QStringList completionHeaders();

// A sheet name the spreadsheet programs accept (no []:*?/\, at most 31 characters, no apostrophe at
// either end, not blank) and that no earlier sheet has, in any letter case; taken records it.
QString sheetName(const QString& wanted, QSet<QString>& taken);
// "سوم الف (1001)"
QString classSheetName(const QString& className, int classCode);

// One class: one sheet. The file is written whole (a temporary name, checked, renamed).
void writeClass(const QString& path, const overview::ClassMatrix& m, const QString& className);

// The whole school for a turn: first the completion of every class, then one sheet per class.
// With progress: the sheets written are counted there, and a stop leaves no file behind.
void writeSchool(const QString& path, int exam, Progress* progress = nullptr);

} // namespace xlsx
