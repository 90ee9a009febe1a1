#include "data/common/persiantext.h"

#include <QStringList>

namespace persian {

QString sameLetters(const QString& text)
{
    QString out = text;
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
    return out;
}

QString fold(const QString& text)
{
    QString out = sameLetters(text.toCaseFolded());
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

QString digits(const QString& text)
{
    QString out = text;
    for (QChar& ch : out)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            ch = QChar(0x06F0 + (ch.unicode() - '0'));
    return out;
}

QString number(qint64 n)
{
    return digits(QString::number(n));
}

QString isolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace persian
