#pragma once

#include "data/common/stop.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Copies of the store handed out to teachers, and what each held: a merge of such a copy then knows
// which of its rows the teacher changed since (a three-way merge), where a copy made by hand can
// only be compared row by row with this store.
//
// The store keeps, in tables of its own beside the program's: one line per copy made (its token,
// when, the file's name, the state it was made from); each state handed out once, for the rows that
// were not blank, shared by the copies made from it; and per copy, the rows where what its last
// merge read differs from that state. The copy holds its token in a table of its own.
namespace merge {

// Where a teacher's file came from, as this store recorded it.
struct Origin {
    QString token;
    qint64 state = 0;
    QDateTime made;
    QString fileName; // as chosen when it was made
};

// Writes the store as a teacher's copy at target (whole, under a temporary name first), with a
// new token, and records what it held. The tables of handouts themselves stay out of the copy.
// Throws AppError naming the file when it cannot be written; nothing is then recorded. keepGoing is
// asked while the copy is written; false stops it with Stopped, with nothing written or recorded.
Origin makeTeacherCopy(const QString& target, const QDateTime& when = QDateTime::currentDateTime(),
                       const KeepGoing& keepGoing = {});

// The token a teacher's copy attached as "other" carries; none for a file copied by hand (or one
// whose token table is not as the program writes it).
std::optional<QString> tokenOfAttached();

// The record of a token in this store; none when this store never made that copy.
std::optional<Origin> originOf(const QString& token);

// Inside the merge's transaction, with the copy attached as "other": what this merge read of the
// copy becomes what the next merge of it compares with (its rows that differ from the state handed
// out, beside the rows it could not read, which keep what was known of them). refusedIds: the
// copy's row ids that were not sound.
void rememberMerged(const Origin& origin, const QList<qint64>& refusedIds);

// The tables' names, for the statements that compare rows with what was handed out.
inline const char* const CopiesTable = "HandedOutCopies";
inline const char* const StateRowsTable = "HandedOutRows";
inline const char* const MergedRowsTable = "MergedCopyRows";

} // namespace merge
