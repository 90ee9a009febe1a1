#include "data/common/persiantext.h"

#include <QStringList>
#include <QTextBoundaryFinder>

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
    // Codes are shown in Persian digits and stored in Latin ones; a Persian keyboard types the
    // Persian ones, another the Arabic-Indic or the Latin ones: all are the same number.
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QLatin1Char(char('0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QLatin1Char(char('0' + (u - 0x0660)));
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

QString classLabel(const QString& name, const QString& code)
{
    const QString shownCode = digits(code.trimmed());
    const QString shownName = name.trimmed();
    return shownName.isEmpty() ? shownCode : QStringLiteral("%1 (%2)").arg(shownName, shownCode);
}

namespace {

constexpr char16_t LeftToRightIsolate = 0x2066;
constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopIsolate = 0x2069;
constexpr char16_t WordJoiner = 0x2060;

bool isMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == WordJoiner || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString isolated(const QString& text, Reading reading)
{
    QString body = text;
    if (reading == Reading::OneLine) {
        body.clear();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i > 0) {
                breaks.setPosition(i);
                // A zero-width space is a break the text asks for: it stays one.
                if (breaks.isAtBoundary() && text.at(i - 1) != QChar(0x200B))
                    body += QChar(WordJoiner);
            }
            body += text.at(i);
        }
    }
    const QChar open(reading == Reading::OwnDirection ? FirstStrongIsolate : LeftToRightIsolate);
    return open + body + QChar(PopIsolate);
}

QString isolatedLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (!line.trimmed().isEmpty())
            line = QChar(FirstStrongIsolate) + line + QChar(PopIsolate);
    return lines.join(QLatin1Char('\n'));
}

QString withoutIsolates(const QString& text)
{
    QString out = text;
    out.removeIf(isMark);
    return out;
}

} // namespace persian
