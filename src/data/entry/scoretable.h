#pragma once

#include <QSqlTableModel>

// The working table TosifiScore2 as the score grid edits it: a row is saved by its eight key
// columns, and only the four levels and the four sentences can be changed, so a key typed in a
// cell can never address another score row.
class ScoreTable : public QSqlTableModel {
    Q_OBJECT
public:
    explicit ScoreTable(QObject* parent = nullptr);

    // Reads the table (again), all rows fetched, in stored order; edits not saved are dropped.
    void open();
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static const QStringList& keyFields();
    static const QStringList& levelFields();
    static const QStringList& sentenceFields();
};
