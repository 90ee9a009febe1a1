/*
 * Judges the values of one row and gives its first fault as a number, which faultText() puts into
 * words. faultOf() checks keys, then levels, then the type and length of all sentences, and only
 * then their characters, so a row with several faults gets the lowest number.
 */
#include "data/merge/valuechecks.h"

#include "data/store/sqltext.h"

namespace merge {

QString faultText(int fault)
{
    switch (fault) {
    case 1:
        return QStringLiteral("کد ردیف خالی یا نادرست است");
    case 2:
        return QStringLiteral("مقدار سطح نادرست است");
    case 3:
        return QStringLiteral("بیش از یک سطح علامت خورده است");
    case 4:
        return QStringLiteral("جمله توصیفی بیش از ۱۰۰ نویسه دارد یا متن نیست");
    default:
        return QStringLiteral("جمله توصیفی نویسه نامعتبر دارد");
    }
}

bool typeable(const QString& text)
{
    // size() counts UTF-16 units: a character beyond U+FFFF takes two of the hundred.
    if (text.size() > 100 || text.contains(QChar(0)))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!sql::storableAt(text, i))
            return false;
    return true;
}

bool typeable(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    // fromUtf8() puts U+FFFD for bytes it cannot read, so writing the text back gives other bytes.
    return text.toUtf8() == utf8 && typeable(text);
}

qsizetype sqliteLength(const unsigned char* z)
{
    qsizetype n = 0;
    while (*z) {
        ++n;
        // The bytes 41 D8 A7 count as 2: 41 alone, then D8 together with A7.
        if (*z++ >= 0xc0)
            while ((*z & 0xc0) == 0x80)
                ++z;
    }
    return n;
}

int faultOf(const Values& r)
{
    for (int i = KeyAt; i < LevelAt; ++i)
        if (r.type(i) != SQLITE_INTEGER)
            return 1;
    int ticked = 0;
    for (int i = LevelAt; i < SentenceAt; ++i) {
        const int type = r.type(i);
        if (type == SQLITE_NULL)
            continue;
        if (type != SQLITE_INTEGER || (r.integer(i) != 0 && r.integer(i) != 1))
            return 2;
        ticked += int(r.integer(i));
    }
    // Levels 0, 1, 0, 1 add up to 2 and are refused here.
    if (ticked > 1)
        return 3;
    for (int i = SentenceAt; i < SentenceAt + 4; ++i) {
        const int type = r.type(i);
        if (type != SQLITE_NULL && (type != SQLITE_TEXT || sqliteLength(r.text(i)) > 100))
            return 4;
    }
    // A pass of its own, so that a fault 4 in the last sentence comes before a fault 5 in the
    // first.
    for (int i = SentenceAt; i < SentenceAt + 4; ++i)
        if (r.type(i) == SQLITE_TEXT && !typeable(r.bytes(i)))
            return 5;
    return 0;
}

} // namespace merge
