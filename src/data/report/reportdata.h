#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// The data a report run hands to its form: the report data set of one class and exam turn
// ("Dataset") and the staff data set ("Dataset1").
namespace report {

struct DataSet {
    QString name;
    QStringList fields;
    QList<QVariantList> rows;

    int fieldIndex(const QString& field) const; // -1 when absent
    QVariant value(int row, const QString& field) const;
};

// The report statement of one class, grade and exam turn; codes are refused unless decimal.
QString reportStatement(const QString& classCode, const QString& gradeCode, int exam);
QString staffStatement();

// Runs a statement on the local store and keeps all its rows.
DataSet openDataSet(const QString& name, const QString& statement);
// The same on a query already run (another connection's).
DataSet readDataSet(const QString& name, QSqlQuery& query);

} // namespace report
