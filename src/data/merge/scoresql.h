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
// The four levels and the four sentences, in that order.
QString entryColumns(const QString& t);

} // namespace merge
