#include "store/sqltext.h"

#include "store/apperror.h"

namespace sql {

QString quote(const QString& text)
{
    // SQLite ends statement text at a NUL, which would cut the literal short.
    if (text.contains(QChar(0)))
        throw AppError(QStringLiteral("متن وارد شده نویسه نامعتبر (NUL) دارد و ذخیره نمی شود."));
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
