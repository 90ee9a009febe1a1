#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The only ways a value enters statement text.
namespace sql {

// A text as a string literal: single quotes, every inner quote doubled. A NUL is refused, and so is
// a character that is not storableAt.
QString quote(const QString& text);

// Whether SQLite reads the character at i back as it was: U+FFFE, U+FFFF and half a surrogate pair
// come back as U+FFFD.
bool storableAt(const QString& text, qsizetype i);

// A code as a decimal integer; anything else (blank, letters, a second statement) is refused.
QString code(const QString& text);
QString code(qint64 value);

// Booleans as the statements expect them.
QString boolean(bool value);

// A stored boolean, read the one way every reader takes it: true, "True" in any case or a number
// other than zero (0.5 included) is true; false, zero, "False", blank or other text and null are not.
// A LOGICAL column may hold any of these: SQLite keeps reals and texts as given.
bool isTrue(const QVariant& stored);

// Lines of one statement joined in order.
QString lines(const QStringList& parts, const QString& separator = QStringLiteral("\n"));

} // namespace sql
