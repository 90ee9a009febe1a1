/*
 * Builds and paints the level charts through functions looked up by name in a library loaded at
 * run time, so no chart code is linked in here. Bars and a title are first packed by inputFor()
 * into one Input with font, level names, colours and height; a TrendInput goes through as the
 * caller filled it. The table of functions is looked up once and shared by every call. Calls that
 * need it go through module(), which throws AppError when the table is incomplete, while
 * makeView() answers with nullptr instead.
 */
#include "ui/overview/levelchart.h"

#include "data/common/apperror.h"
#include "data/common/fonts.h"
#include "data/common/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLibrary>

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

// A pointer stays null until its function is resolved, which is what complete() tests. The
// signatures must match the library's exports, since the casts in loaded() check nothing.
struct Module {
    QChart* (*makeChart)(const Input&) = nullptr;
    QChartView* (*chartView)(QWidget*) = nullptr;
    void (*setChart)(QChartView*, QChart*) = nullptr;
    void (*paintChart)(QPainter&, const QSizeF&, const Input&) = nullptr;
    QChart* (*makeTrendChart)(const TrendInput&) = nullptr;
    void (*paintTrendChart)(QPainter&, const QSizeF&, const TrendInput&) = nullptr;
};

const Module& loaded()
{
    // Runs once per process and keeps its result, so a search that found nothing is not repeated
    // either.
    static const Module m = [] {
        Module found;
        for (const QString& folder : modules::folders(QStringLiteral(KESTROVA_CHART_MODULE_DIR))) {
            // A QLibrary that goes out of scope does not unload its library, so the pointers taken
            // here stay valid after the loop.
            QLibrary library(QDir(folder).filePath(QStringLiteral("kestrova_charts")));
            if (!library.load())
                continue;
            found.makeChart =
                reinterpret_cast<decltype(found.makeChart)>(library.resolve("kestrovaMakeChart"));
            found.chartView =
                reinterpret_cast<decltype(found.chartView)>(library.resolve("kestrovaChartView"));
            found.setChart = reinterpret_cast<decltype(found.setChart)>(library.resolve("kestrovaSetChart"));
            found.paintChart =
                reinterpret_cast<decltype(found.paintChart)>(library.resolve("kestrovaPaintChart"));
            found.makeTrendChart =
                reinterpret_cast<decltype(found.makeTrendChart)>(library.resolve("kestrovaMakeTrendChart"));
            found.paintTrendChart =
                reinterpret_cast<decltype(found.paintTrendChart)>(library.resolve("kestrovaPaintTrendChart"));
            // The first library that loads ends the search, even if it lacks a function;
            // complete() then refuses the whole table.
            break;
        }
        return found;
    }();
    return m;
}

bool complete(const Module& m)
{
    return m.makeChart && m.chartView && m.setChart && m.paintChart && m.makeTrendChart && m.paintTrendChart;
}

const Module& module()
{
    const Module& m = loaded();
    if (!complete(m))
        throw AppError(
            QStringLiteral("بخش نمودار برنامه (kestrova_charts) پیدا نشد؛ برنامه را دوباره نصب کنید."));
    return m;
}

Input inputFor(const QList<Bar>& bars, const QString& title)
{
    Input in;
    in.bars = bars;
    in.title = title;
    in.labelFont = labelFont();
    // Level 0, for rows without a level, has a slot too, hence <= and arrays of Levels + 1.
    for (int level = 0; level <= overview::Levels; ++level) {
        in.levelNames[level] = overview::levelName(level);
        in.levelColours[level] = overview::levelColour(level);
    }
    in.neededHeight = neededHeight(int(bars.size()));
    return in;
}
} // namespace

// With a font line of 14 pixels, 10 bars need 10 * (14 + 6) + 170 = 370.
double neededHeight(int bars)
{
    // The category axis leaves out a name whose line would touch the next one's, and it measures
    // the font's whole line (in the Arabic-script stand-ins twice the letters' size), plus a little.
    return bars * (QFontMetricsF(labelFont()).height() + 6) + ChromeHeight;
}

QChart* make(const QList<Bar>& bars, const QString& title)
{
    return module().makeChart(inputFor(bars, title));
}

QChartView* makeView(QWidget* parent)
{
    // Asks loaded() and not module(), which would throw while a window is still being built.
    return complete(loaded()) ? loaded().chartView(parent) : nullptr;
}

void show(QChartView* view, QChart* chart)
{
    module().setChart(view, chart);
}

void paint(QPainter& painter, const QSizeF& size, const QList<Bar>& bars, const QString& title)
{
    module().paintChart(painter, size, inputFor(bars, title));
}

QChart* makeTrend(const TrendInput& in)
{
    return module().makeTrendChart(in);
}

void paintTrend(QPainter& painter, const QSizeF& size, const TrendInput& in)
{
    module().paintTrendChart(painter, size, in);
}

QList<Bar> classBars(const overview::ClassMatrix& m)
{
    QList<Bar> out;
    for (int c = 0; c < m.courses.size(); ++c)
        out << Bar{m.courses.at(c).name, m.courseCounts(c)};
    return out;
}

} // namespace levelchart
