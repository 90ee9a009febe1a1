#include "ui/overview/levelchart.h"

#include "data/common/fonts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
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

namespace levelchart {

namespace {
constexpr int LabelPx = 11;
constexpr double ChromeHeight = 170; // title, value axis, legend and margins around the bars

QFont labelFont()
{
    QFont font(fonts::tahoma());
    font.setPixelSize(LabelPx);
    return font;
}
} // namespace

double neededHeight(int bars)
{
    // The category axis leaves out a name whose line would touch the next one's, and it measures
    // the font's whole line (in the Arabic-script stand-ins twice the letters' size), plus a little.
    return bars * (QFontMetricsF(labelFont()).height() + 6) + ChromeHeight;
}

QChart* make(const QList<Bar>& bars, const QString& title)
{
    auto* chart = new QChart();
    const QFont font = labelFont();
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
    for (const Bar& b : rows)
        most = qMax(most, b.counts.rows() - b.counts.counts[0]);
    for (int level = 1; level <= overview::Levels; ++level) {
        auto* set = new QBarSet(overview::levelName(level));
        set->setColor(overview::levelColour(level));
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

void paint(QPainter& painter, const QSizeF& size, const QList<Bar>& bars, const QString& title)
{
    QGraphicsScene scene;
    QChart* chart = make(bars, title);
    scene.addItem(chart);
    // Laid out at least as high as the names need and drawn shrunk into the rectangle when that is
    // higher than the page gives.
    const QSizeF logical = size * qMax(1.0, neededHeight(int(bars.size())) / size.height());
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

QList<Bar> classBars(const overview::ClassMatrix& m)
{
    QList<Bar> out;
    for (int c = 0; c < m.courses.size(); ++c)
        out << Bar{m.courses.at(c).name, m.courseCounts(c)};
    return out;
}

} // namespace levelchart
