#pragma once

#include <QString>

namespace persian {

// Arabic and Persian forms of yeh and kaf (and teh marbuta for heh) typed on different keyboards
// are the same letter to a teacher: each becomes its Persian form, one character for one, so that
// positions found in the folded text are positions in the original.
QString sameLetters(const QString& text);

// The same letters, case folded and without zero-width non-joiners, so that a filter matches
// either form.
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
