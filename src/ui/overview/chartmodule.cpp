// Qt Charts in a module of its own, loaded when a chart is first shown, not at every start. It uses
// Qt alone: the faces, level names and colours come in with the bars (levelchart.cpp).
#include "ui/overview/levelchart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

using levelchart::Bar;
using levelchart::Input;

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
    QGraphicsScene scene;
    QChart* chart = make(in);
    scene.addItem(chart);
    // Laid out at least as high as the names need and drawn shrunk into the rectangle when that is
    // higher than the page gives.
    const QSizeF logical = size * qMax(1.0, in.neededHeight / size.height());
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    chart->layout()->activate();
    // Drawn as a picture at three times the page's pixels: the chart's own fonts would otherwise be
    // scaled once more by the printer's resolution.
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
