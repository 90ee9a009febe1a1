#pragma once

#include <QString>

namespace persian {

// Arabic and Persian forms of yeh and kaf typed on different keyboards are the same letter to a
// teacher: fold them (and case) so that a filter matches either.
QString fold(const QString& text);

// True when every folded word of needle occurs in the folded haystack.
bool matches(const QString& haystack, const QString& needle);

} // namespace persian
