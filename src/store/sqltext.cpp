#include "store/sqltext.h"

#include "store/apperror.h"

namespace sql {

QString quote(const QString& text)
{
    // SQLite ends statement text at a NUL, which would cut the literal short.
    if (text.contains(QChar(0)))
        throw AppError(QStringLiteral("متن وارد شده نویسه نامعتبر (NUL) دارد و ذخیره نمی شود."));
    // SQLite reads U+FFFE, U+FFFF and half surrogate pairs back as U+FFFD: the text would not be
    // stored as it was typed.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool paired = c.isHighSurrogate()  ? i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                            : c.isLowSurrogate() ? i > 0 && text.at(i - 1).isHighSurrogate()
                                                 : true;
        if (!paired || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            throw AppError(QStringLiteral("متن وارد شده نویسه نامعتبر (U+%1) دارد و ذخیره نمی شود.")
                               .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                               .toUpper());
    }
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
    return QString::number(value);
}

QString code(qint64 value) { return QString::number(value); }

QString boolean(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString lines(const QStringList& parts, const QString& separator) { return parts.join(separator); }

} // namespace sql
