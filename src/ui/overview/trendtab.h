#pragma once

#include "data/overview/trend.h"
#include "data/report/layout.h"
#include "ui/overview/levelchart.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

// The class's levels across the turns: pupils down, courses across, each cell the three turns side
// by side; under the pupils, per course, how many had each level in each turn (highest level first).
class TrendModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The cell's three levels (NoRow for a turn without a row), or a count row's three counts.
    // StartedRole: per turn, whether the class has any level in it (a turn not begun is drawn calm).
    enum Role { LevelsRole = Qt::UserRole + 1, CountsRole, StartedRole };

    explicit TrendModel(QObject* parent = nullptr);
    void setTrend(overview::ClassTrend t);
    const overview::ClassTrend& trend() const { return m_trend; }
    // The pupil of a row, -1 for the count rows.
    int pupilAt(int row) const { return row < m_trend.pupils.size() ? row : -1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    overview::ClassTrend m_trend;
    std::array<bool, overview::Turns> m_started{};
};

// Paints the turns of a cell as three coloured parts, the first turn on the reading side, with an
// arrow where the level rose or fell.
class TrendDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

namespace trendchart {
// A pupil's level in every course for each turn, as grouped bars.
levelchart::TrendInput input(const overview::ClassTrend& t, int pupil);
void paint(QPainter& painter, const QSizeF& size, const overview::ClassTrend& t, int pupil);
} // namespace trendchart

// One pupil's levels per course and turn: the chart and the same numbers as a table.
class TrendPupilDialog : public QDialog {
    Q_OBJECT
public:
    TrendPupilDialog(const overview::ClassTrend& t, int pupil, QWidget* parent = nullptr);
    QChartView* chartView = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* closebtn = nullptr;
};

// The tab of the class overview. Reads the class when first shown after setClass; writes nothing.
class TrendTab : public QWidget {
    Q_OBJECT
public:
    explicit TrendTab(QWidget* parent = nullptr);

    QTableView* table = nullptr;
    TrendModel* model = nullptr;
    QPushButton* pupilbtn = nullptr;
    QPushButton* printbtn = nullptr;
    QLabel* note = nullptr;

    // title: the class, for the printed pages' heading.
    void setClass(int grade, int classCode, const QString& title);
    // Reads the three turns when the class changed since the last reading.
    void load();
    report::Document summary() const;
    void printTrend();
    // The pupil view of a row of the table.
    void showPupil(int pupil);

private:
    int m_grade = 0;
    int m_classCode = 0;
    QString m_title;
    bool m_stale = true;
};
