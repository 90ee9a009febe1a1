#pragma once

#include <QString>

class QLineEdit;

// Input fields stop at their column's width in UTF-16 code units, as Qt counts. A cut there can fall
// inside a character outside the basic plane (an emoji) and leave half of it, which is stored as a
// broken character; these keep whole characters only.
namespace textlimit {

// At most width code units of text, without a trailing half character.
QString leftWhole(const QString& text, int width);

// Sets the edit's maximum length and makes it drop half characters that a cut leaves, and U+FFFE and
// U+FFFF, which are no characters and which SQLite would read back as U+FFFD.
void limit(QLineEdit* edit, int width);

} // namespace textlimit
