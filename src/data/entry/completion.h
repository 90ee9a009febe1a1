#pragma once

#include <QHash>
#include <QPair>
#include <QSqlQueryModel>
#include <QStringList>

// How far the entry of an exam turn has come: score rows with a level ticked, per class, per
// course or per pupil. Only the rows the score entry window can show are counted (their course of
// the grade in Courses, their pupil in Students), so a finished class reads "n از n".
namespace completion {

// Rows: GradeId, ClassCode, score rows, rows with a level. Exam 1, 2 or 3.
QString classStatement(int exam);
// Rows: CourseCode (or StudentCode), score rows, rows with a level; one class of one turn.
QString courseStatement(const QString& grade, const QString& classCode, int exam);
QString pupilStatement(const QString& grade, const QString& classCode, int exam);

struct Count {
    int rows = 0;
    int done = 0;
};
// Runs one of the statements above: counts by the key columns' texts joined with '|'.
QHash<QString, Count> counts(const QString& statement);

// "234 از 270"
QString doneText(const Count& c);
// The same digits in Persian script.
QString persianDigits(const QString& text);

} // namespace completion

// A list query with one more column at its end whose text comes from counts looked up by the
// row's key fields; the list's own statement stays as it is.
class CountedList : public QSqlQueryModel {
    Q_OBJECT
public:
    enum class Show { Done, Missing };
    explicit CountedList(QObject* parent = nullptr);

    // After the list query is open: adds the column.
    void addCountColumn(const QStringList& keyFields, Show show);
    // New counts for the rows already listed (the list and its cursor stay).
    void setCounts(const QHash<QString, completion::Count>& counts);
    int countColumn() const { return m_column; }
    // The counts of a listed row; none when it has no score rows.
    completion::Count countAt(int row) const { return m_counts.value(key(row)); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void clear() override;

private:
    QString key(int row) const;
    QStringList m_keyFields;
    QHash<QString, completion::Count> m_counts;
    Show m_show = Show::Done;
    int m_column = -1;
};
