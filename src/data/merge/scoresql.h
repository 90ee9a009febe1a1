#pragma once

#include <QString>

// Pieces of the statements that compare score rows of the store and the teacher's copy, each
// given the tables' aliases.
namespace merge {

// The eight keys of `a` equal to those of `b`.
QString keyJoin(const QString& a, const QString& b);
// A score row with no level ticked and no sentence.
QString blank(const QString& t);
// The levels and sentences of `a` the same as those of `b`, a blank counted as 0 or ''.
QString same(const QString& a, const QString& b);
// The joins that bring in, for the copy's rows `o`, what a teacher's copy is compared with: the
// state it was handed out with (b) and, where its last merge read otherwise, what that read (d).
// ?3 is the state, ?4 the copy's token.
QString baseJoins(const QString& o);
// The levels and sentences of `a` the same as that base (a row missing from both is blank).
QString sameAsBase(const QString& a);
// The four levels and the four sentences, in that order.
QString entryColumns(const QString& t);

} // namespace merge
