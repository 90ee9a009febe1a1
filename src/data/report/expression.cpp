/*
 * Splits a text into literal pieces and field references once, so that it can be evaluated for
 * many rows without parsing again. The constructor scans for brackets from left to right and keeps
 * the pieces in source order; evaluate() joins them, with field values passed through
 * displayText().
 */
#include "data/report/expression.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace report {

Expression::Expression(const QString& source)
{
    // Matches what stands between the brackets: <Dataset."Name"> gives the data set in group 1 and
    // the field Name in group 2.
    static const QRegularExpression ref(QStringLiteral("^<?\\s*(Dataset1?)\\.\"([^\"]*)\"\\s*>?$"));
    qsizetype pos = 0;
    QString literal;
    while (pos < source.size()) {
        const qsizetype open = source.indexOf(QLatin1Char('['), pos);
        const qsizetype close = open < 0 ? -1 : source.indexOf(QLatin1Char(']'), open);
        // Without a closing bracket the rest of the text is literal, the open bracket included.
        if (close < 0) {
            literal += source.mid(pos);
            break;
        }
        const QRegularExpressionMatch m = ref.match(source.mid(open + 1, close - open - 1).trimmed());
        if (!m.hasMatch()) { // not a reference: printed as it stands
            // Brackets are kept, so "[abc]" prints as "[abc]" and the expression still counts as
            // literal.
            literal += source.mid(pos, close + 1 - pos);
            pos = close + 1;
            continue;
        }
        literal += source.mid(pos, open - pos);
        // Literal text is held back until a reference or the end, so neighbouring stretches form
        // one piece.
        if (!literal.isEmpty())
            m_pieces.append({literal, -1});
        literal.clear();
        m_pieces.append({m.captured(2), m.captured(1) == QLatin1String("Dataset1") ? 1 : 0});
        m_literal = false;
        pos = close + 1;
    }
    if (!literal.isEmpty())
        m_pieces.append({literal, -1});
}

QString Expression::evaluate(const DataSet& data, int row, const DataSet& staff) const
{
    QString out;
    for (const Piece& p : m_pieces) {
        if (p.dataSet < 0)
            out += p.text;
        else if (p.dataSet == 0)
            out += displayText(data.value(row, p.text));
        else
            out += displayText(staff.value(0, p.text));
    }
    return out;
}

QString displayText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy/MM/dd"));
        return dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

} // namespace report
