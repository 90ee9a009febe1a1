#include "data/common/persiantext.h"

#include <QStringList>

namespace persian {

QString fold(const QString& text)
{
    QString out = text.toCaseFolded();
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0x064A: // Arabic yeh
        case 0x0649: // alef maksura
            c = QChar(0x06CC);
            break;
        case 0x0643: // Arabic kaf
            c = QChar(0x06A9);
            break;
        case 0x0629: // teh marbuta, often typed for heh
            c = QChar(0x0647);
            break;
        default:
            break;
        }
    }
    out.remove(QChar(0x200C)); // zero-width non-joiner does not change the word
    return out;
}

bool matches(const QString& haystack, const QString& needle)
{
    const QString h = fold(haystack);
    const QStringList words = fold(needle).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& w : words)
        if (!h.contains(w))
            return false;
    return true;
}

} // namespace persian
