#pragma once

#include <QString>

namespace persian {

// Arabic and Persian forms of yeh and kaf typed on different keyboards are the same letter to a
// teacher: fold them (and case) so that a filter matches either.
QString fold(const QString& text);

// True when every folded word of needle occurs in the folded haystack.
bool matches(const QString& haystack, const QString& needle);

// The digits 0 to 9 written as Persian digits, as counts and numbers are shown to the user.
QString digits(const QString& text);
QString number(qint64 n);

// A path, a file name or a Latin name set inside a Persian sentence, between Unicode isolates
// (LRI ... PDI) so that it reads left to right and does not reorder the sentence around it.
QString isolated(const QString& text);

} // namespace persian
