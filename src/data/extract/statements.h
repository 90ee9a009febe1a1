#pragma once

#include <QString>
#include <QStringList>

// The eleven statements an extraction sends to the source database, in step order. The
// school-year code goes in as written; the school code as a string literal.
namespace extract {

inline constexpr int StepCount = 11;

// Local table that step 1..11 fills.
QString stepTable(int step);

// The statement's lines, and the statement as sent (lines joined with CR LF).
QStringList statementLines(int step, const QString& sals, const QString& schoolCode);
QString statement(int step, const QString& sals, const QString& schoolCode);

} // namespace extract
