// Qt Charts in a module of its own, loaded when a chart is first shown, not at every start. It uses
// Qt alone: the faces, level names and colours come in with the bars (levelchart.cpp).
#include "ui/overview/levelchart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

using levelchart::Bar;
using levelchart::Input;
using levelchart::TrendInput;

namespace {

QChart* make(const Input& in)
{
    const QList<Bar>& bars = in.bars;
    const QString& title = in.title;
    auto* chart = new QChart();
    const QFont font = in.labelFont;
    QFont titleFont(font);
    titleFont.setBold(true);
    titleFont.setPixelSize(13);
    chart->setTitle(title);
    chart->setTitleFont(titleFont);
    chart->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    chart->setLocalizeNumbers(true);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);

    // A category axis puts its first category at the bottom (and reversing it drops the value
    // axis's labels), so the bars go in from the last course to put the first one at the top.
    QList<Bar> rows = bars;
    std::reverse(rows.begin(), rows.end());
    auto* series = new QHorizontalStackedBarSeries();
    int most = 0;
    for (const Bar& b : rows) {
        int given = 0; // the rows with a level
        for (int level = 1; level <= overview::Levels; ++level)
            given += b.counts.counts[level];
        most = qMax(most, given);
    }
    for (int level = 1; level <= overview::Levels; ++level) {
        auto* set = new QBarSet(in.levelNames[level]);
        set->setColor(in.levelColours[level]);
        set->setBorderColor(QColor(90, 90, 90));
        for (const Bar& b : rows)
            *set << b.counts.counts[level];
        series->append(set);
    }
    series->setBarWidth(0.7);
    chart->addSeries(series);

    auto* courses = new QBarCategoryAxis();
    for (const Bar& b : rows)
        courses->append(b.label);
    courses->setLabelsFont(font);
    // Whole names: the axis measures a name's line, which in some fonts is far higher than its
    // letters, and would cut it to "…" where it fits.
    courses->setTruncateLabels(false);
    // Whole counts at round steps, at most ten of them. "%d" with localised numbers draws no
    // labels at all; "%.0f" gives Persian digits.
    int step = 1;
    for (const int s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}) {
        step = s;
        if (most <= 10 * s)
            break;
    }
    auto* counts = new QValueAxis();
    counts->setRange(0, qMax(1, (most + step - 1) / step) * step);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    counts->setLabelFormat(QStringLiteral("%.0f"));
    counts->setLabelsFont(font);
    counts->setReverse(true); // bars grow from the right
    chart->addAxis(courses, Qt::AlignRight);
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(courses);
    series->attachAxis(counts);

    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(font);
    chart->legend()->setReverseMarkers(true); // the lowest level at the right, where reading starts
    return chart;
}

QChart* buildTrend(const TrendInput& in)
{
    auto* chart = new QChart();
    const QFont font = in.labelFont;
    QFont titleFont(font);
    titleFont.setBold(true);
    titleFont.setPixelSize(13);
    chart->setTitle(in.title);
    chart->setTitleFont(titleFont);
    chart->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    chart->setLocalizeNumbers(true);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    // The first course at the top: a category axis starts at the bottom.
    QList<int> courses;
    for (int c = int(in.courses.size()) - 1; c >= 0; --c)
        courses << c;
    auto* series = new QHorizontalBarSeries();
    // The last turn first, so that the first turn's bar is at the top of each course.
    for (int turn = overview::Turns - 1; turn >= 0; --turn) {
        auto* set = new QBarSet(in.turnNames[turn]);
        set->setColor(in.turnColours[turn]);
        for (int c : courses)
            *set << qMax(0, in.levels.value(c)[turn]);
        series->append(set);
    }
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis();
    for (int c : courses)
        names->append(in.courses.at(c));
    names->setLabelsFont(font);
    names->setTruncateLabels(false);
    auto* levels = new QCategoryAxis();
    levels->setRange(0, overview::Levels);
    levels->setStartValue(0);
    for (int level = 1; level <= overview::Levels; ++level)
        levels->append(in.levelLabels[level], level);
    // Each level's name in its band: a bar ends where its level's band ends.
    levels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    levels->setLabelsFont(font);
    levels->setReverse(true); // bars grow from the right
    chart->addAxis(names, Qt::AlignRight);
    chart->addAxis(levels, Qt::AlignBottom);
    series->attachAxis(names);
    series->attachAxis(levels);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(font);
    chart->legend()->setReverseMarkers(true); // the first turn at the right, where reading starts
    return chart;
}

// A chart drawn as a picture at three times the page's pixels: the chart's own fonts would
// otherwise be scaled once more by the printer's resolution.
void paintScaled(QPainter& painter, const QSizeF& size, QChart* chart, const QSizeF& logical)
{
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    chart->layout()->activate();
    constexpr int Scale = 3;
    QImage image((size * Scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&p, QRectF(QPointF(0, 0), image.size()), QRectF(QPointF(0, 0), logical));
    }
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
}

} // namespace

extern "C" Q_DECL_EXPORT QChart* kestrovaMakeChart(const Input& in)
{
    return make(in);
}

extern "C" Q_DECL_EXPORT QChartView* kestrovaChartView(QWidget* parent)
{
    return new QChartView(parent);
}

extern "C" Q_DECL_EXPORT void kestrovaSetChart(QChartView* view, QChart* chart)
{
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

extern "C" Q_DECL_EXPORT void kestrovaPaintChart(QPainter& painter, const QSizeF& size, const Input& in)
{
    // Laid out at least as high as the names need and drawn shrunk into the rectangle when that is
    // higher than the page gives.
    paintScaled(painter, size, make(in), size * qMax(1.0, in.neededHeight / size.height()));
}

extern "C" Q_DECL_EXPORT QChart* kestrovaMakeTrendChart(const TrendInput& in)
{
    return buildTrend(in);
}

extern "C" Q_DECL_EXPORT void kestrovaPaintTrendChart(QPainter& painter, const QSizeF& size,
                                                      const TrendInput& in)
{
    paintScaled(painter, size, buildTrend(in), size);
}
