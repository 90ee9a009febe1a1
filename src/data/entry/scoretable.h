#pragma once

#include "data/common/score.h"
#include "data/entry/registration.h"

#include <QList>
#include <QMap>
#include <QSqlTableModel>
#include <array>
#include <tuple>

class QSqlRecord;

// The working table TosifiScore2 as the score grid edits it: a row is saved by its eight key
// columns, and only the four levels and the four sentences can be changed, so a key typed in a
// cell can never address another score row. What each row held when it was read is kept, so that
// the rows to register carry what the window read and what it holds now.
class ScoreTable : public QSqlTableModel {
    Q_OBJECT
public:
    explicit ScoreTable(QObject* parent = nullptr);

    // The working table emptied and filled with the score rows of one course (group entry) or one
    // pupil (individual entry) in one transaction, then read; edits not saved are dropped. A failed
    // rebuild leaves the working table as it was.
    void rebuild(const QString& grade, const QString& classCode, int exam, bool groupEntry,
                 const QString& courseOrPupil);
    // Reads the table (again), all rows fetched, in stored order; edits not saved are dropped.
    void open();
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static const QStringList& keyFields();
    static const QStringList& levelFields();
    static const QStringList& sentenceFields();

    static score::Key keyOf(const QSqlRecord& row);
    static score::Entry entryOf(const QSqlRecord& row);
    // The rows with a level ticked, edits not saved yet included.
    int rowsWithLevel() const;
    // Every row as it is to be written back: as read and as it stands now.
    QList<registration::Row> rowsToRegister() const;
    // A row differs from what the last rebuild read (saved to the working table or not).
    bool changedSinceRead() const;

private:
    // Where the key, level and sentence fields stand: rows are read by column, as a record of
    // every row copies its twenty-odd fields and finds the wanted ones by name.
    struct Columns {
        std::array<int, std::tuple_size_v<score::Key>> keys{};
        std::array<int, 4> levels{};
        std::array<int, 4> sentences{};
    };
    Columns columns() const;
    score::Key keyAt(const Columns& c, int row) const;
    score::Entry entryAt(const Columns& c, int row) const;

    QMap<score::Key, score::Entry> m_loaded; // each score row as the last rebuild read it
};
