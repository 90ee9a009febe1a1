#pragma once

#include "data/report/reportdata.h"

#include <QList>
#include <QString>

// A text object's content: literal text with field references [Dataset."X"] (report data set),
// [Dataset1."X"] (staff data set, first row) and expressions of one reference such as
// [<Dataset."X"> ].
namespace report {

class Expression {
public:
    explicit Expression(const QString& source);
    QString evaluate(const DataSet& data, int row, const DataSet& staff) const;
    bool isLiteral() const { return m_literal; }

private:
    struct Piece {
        QString text;     // literal, or the field name
        int dataSet = -1; // -1 literal, 0 Dataset, 1 Dataset1
    };
    QList<Piece> m_pieces;
    bool m_literal = true;
};

// A value as the form prints it: no display format; dates without a midnight time.
QString displayText(const QVariant& value);

} // namespace report
