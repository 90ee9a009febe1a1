/*
 * Turns values into SQL statement text and reads stored booleans back. Text goes through quote,
 * which checks every UTF-16 unit with storableAt before building the literal, so refused text
 * throws AppError and yields no partial output. Codes are parsed and printed again, so only a
 * decimal integer reaches the statement. No state is shared between calls.
 */
#include "data/store/sqltext.h"

#include "data/common/apperror.h"

#include <QtNumeric>

namespace sql {

bool storableAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    // Each half of a pair checks its neighbour: for D83D DE00, index 0 looks ahead, index 1 looks
    // back, and both pass.
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return c.unicode() != 0xFFFE && c.unicode() != 0xFFFF;
}

QString quote(const QString& text)
{
    // SQLite ends statement text at a NUL, which would cut the literal short.
    if (text.contains(QChar(0)))
        throw AppError(QStringLiteral("متن وارد شده نویسه نامعتبر (NUL) دارد و ذخیره نمی شود."));
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!storableAt(text, i))
            throw AppError(
                QStringLiteral("متن وارد شده نویسه نامعتبر (U+%1) دارد و ذخیره نمی شود.")
                    .arg(QString::number(text.at(i).unicode(), 16).toUpper().rightJustified(4, u'0')));
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString code(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("کد «%1» یک عدد صحیح نیست.").arg(text));
    // Printing the parsed number, not the input, normalises it: " 007 " gives "7". Values beyond
    // 64 bits already failed above.
    return QString::number(value);
}

QString code(qint64 value)
{
    return QString::number(value);
}

QString boolean(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool isTrue(const QVariant& stored)
{
    if (stored.isNull())
        return false;
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // Numbers are judged through their text too: integer 1 becomes "1", then 1.0.
    const QString s = stored.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    // NaN compares unequal to zero, so without its own test the text "nan" would count as true.
    return ok && d != 0.0 && !qIsNaN(d);
}

QString lines(const QStringList& parts, const QString& separator)
{
    return parts.join(separator);
}

} // namespace sql
