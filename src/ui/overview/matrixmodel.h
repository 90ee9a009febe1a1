#pragma once

#include "data/overview/matrix.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

// The class matrix as a table: pupils down, courses across, then the pupil's counts per level in
// the last columns and the course's counts per level in the last rows (highest level first).
class MatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { LevelRole = Qt::UserRole + 1, SentencesRole, BlankRole };

    explicit MatrixModel(QObject* parent = nullptr);

    // A matrix of the same pupils and courses updates the cells in place (selection and scrolling
    // stay); another one resets the table.
    void setMatrix(overview::ClassMatrix m);
    const overview::ClassMatrix& matrix() const { return m_matrix; }

    // The pupil and course of a matrix cell; -1 for the count rows and columns.
    int pupilAt(const QModelIndex& index) const;
    int courseAt(const QModelIndex& index) const;
    // The level a count row or column counts (4 down to 0), -1 elsewhere.
    // Until the class has a level anywhere its blank cells are a calm grey, not the warning colour.
    bool hasLevels() const { return m_hasLevels; }
    static QColor notStartedColour();
    static int countLevel(int offset)
    {
        return offset >= 0 && offset <= overview::Levels ? overview::Levels - offset : -1;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant cellData(const overview::Cell& cell, int role) const;
    QVariant countData(int level, int count, int role) const;
    overview::ClassMatrix m_matrix;
    bool m_hasLevels = false;
};

// Draws the mark of a cell with sentences (a dot in its first corner) and frames the blank cells.
class MatrixDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Keeps a table's last columns in sight while the others scroll under them: a second view over the
// table's far edge shows only those columns, its rows in step with the table's. Hidden while every
// column fits.
class FrozenColumns : public QTableView {
    Q_OBJECT
public:
    FrozenColumns(QTableView* base, int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();
    QTableView* m_base;
    int m_count;
};
