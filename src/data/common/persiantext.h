#pragma once

#include <QString>

namespace persian {

// Arabic and Persian forms of yeh and kaf (and teh marbuta for heh) typed on different keyboards
// are the same letter to a teacher: each becomes its Persian form, one character for one, so that
// positions found in the folded text are positions in the original.
QString sameLetters(const QString& text);

// The same letters, case folded, digits of any script as Latin ones and without zero-width
// non-joiners, so that a filter matches either form.
QString fold(const QString& text);

// True when every folded word of needle occurs in the folded haystack.
bool matches(const QString& haystack, const QString& needle);

// The digits 0 to 9 written as Persian digits, as counts and numbers are shown to the user.
QString digits(const QString& text);
QString number(qint64 n);

// A class as messages name it: its name and, since two classes may share a name, its code in
// Persian digits: «اول الف (۹۱)». The code alone when the class has no name.
QString classLabel(const QString& name, const QString& code);

// Text set inside a Persian sentence between Unicode isolates, so that it keeps its own reading
// order and does not reorder the sentence around it: a path, a file or server name or a Latin word
// left to right (LRI ... PDI); a line that reads in its own direction, such as a driver's message,
// by its first letter (FSI ... PDI). OneLine reads left to right and is also kept on one line (word
// joiners where a line could break), for a short name such as «.\sqlexpress», which a message box
// would otherwise show as «.» at one line's end and the rest on the next.
enum class Reading { LeftToRight, OwnDirection, OneLine };
QString isolated(const QString& text, Reading reading = Reading::LeftToRight);

// Each line of text isolated in its own direction: a driver's lines after a Persian explanation.
QString isolatedLines(const QString& text);

// The text without the marks isolated() puts in.
QString withoutIsolates(const QString& text);

} // namespace persian
