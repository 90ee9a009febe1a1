#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The local tables as the program's data model fixes them. Start-up tables are created by the
// store itself; the extraction tables are made by each extraction from the source's results and
// described here so that widths can be checked and test stores built the same way.
namespace schema {

// Local type names. SQLite reads them by affinity: INTEGER/LARGEINT integer, WIDECHAR(n) and
// WIDETEXT text, LOGICAL and DATETIME numeric.
inline const QString Integer = QStringLiteral("INTEGER");
inline const QString LargeInt = QStringLiteral("LARGEINT");
inline const QString Logical = QStringLiteral("LOGICAL");
inline const QString DateTime = QStringLiteral("DATETIME");
inline const QString Memo = QStringLiteral("WIDETEXT");
QString wideChar(int width);

struct Column {
    QString name;
    QString type;
    int width = 0; // characters; 0 when the column has no fixed width
    bool notNull = false;
};

struct Table {
    QString name;
    QList<Column> columns;
    QString createStatement() const;
    const Column* column(const QString& name) const; // case-insensitive
};

// The three tables the start-up routine creates when missing, in creation order.
const QList<Table>& startupTables();

// The eleven tables an extraction creates, in step order.
const QList<Table>& extractionTables();

const Table* table(const QString& name); // case-insensitive, over both lists

// Start-up statements, as the data model writes them.
QString createStatement(const QString& startupTable);
QString schoolmanagerSeed();
QStringList courseradifSeed(); // 53 inserts in Radif order

// The eight columns that address one score row, in TosifiScore and in its working copy TosifiScore2.
const QStringList& scoreKeyFields();

// The score window's write-back addresses rows by their keys; without this index every update reads
// the whole score table.
QString scoreKeyIndexStatement();
// The score rows with a level of one grade and course over every class and turn, for the sentences'
// ranking.
QString scoreCourseIndexStatement();

// Indexes on the keys the class list, the pupil and course lists, the score window, the report and
// the merge join on, taken from their query plans: without them SQLite builds a temporary index over
// a whole table (every pupil of the school, for one class) at each run. The score key comes first.
// They hold no data of their own; the extraction makes them after its imports.
QStringList joinIndexStatements();

// The declared width of a text column in characters, the one source for the input fields' limits;
// 0 for a column without a fixed width. An unknown table or column is a fault of the caller.
int width(const QString& table, const QString& column);

// Refuses a text longer than its column (SQLite does not enforce declared widths).
void checkLength(const QString& table, const QString& column, const QString& value);

} // namespace schema
