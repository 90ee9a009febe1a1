/*
 * Builds the pupils' trend pages as a report document, one page for each pupil of a ClassTrend. A
 * page is filled from the top down, with y as the running position: heading, pupil's name, table
 * of courses, counts by level, then the chart in what room is left. Texts become placed objects as
 * they are met, while the coloured backgrounds are recorded in one page-sized picture that is put
 * ahead of them in the list. Columns run from right to left, and their positions come from the two
 * lambdas, so header, course and count rows line up.
 */
#include "data/overview/trendsummary.h"

#include "data/common/examturn.h"
#include "data/common/persiantext.h"
#include "data/overview/summary.h"
#include "data/report/textblock.h"

#include <QPainter>
#include <QPicture>

namespace overview {

namespace {

constexpr double Margin = 12 * report::PxPerMm;
constexpr double RowHeight = 22;
constexpr double ChangeWidth = 40;

report::PlacedObject textObject(const QString& name, const QRectF& rect, const QString& text, int px,
                                bool bold, bool frame, report::HAlign align)
{
    return placedText(name, rect, text, px, bold, frame, false, align);
}

QString levelText(int level)
{
    // A turn without a row prints an empty cell; level 0 still goes through levelName.
    return level == NoRow ? QString() : levelName(level);
}

} // namespace

QString changeMark(int from, int to)
{
    switch (change(from, to)) {
    case 1:
        return QStringLiteral("▲");
    case -1:
        return QStringLiteral("▼");
    default:
        return QString();
    }
}

QString trendCellName(int course, int turn)
{
    return QStringLiteral("trend:%1:%2").arg(course).arg(turn);
}

report::Document trendDocument(const ClassTrend& t, const QStringList& heading,
                               const PupilChartPainter& chart)
{
    report::Document doc;
    doc.pageSize = QSizeF(210, 297) * report::PxPerMm;
    // value() gives an empty title when there is no heading line, where at() would fail.
    doc.title = heading.value(0);
    const double width = doc.pageSize.width() - 2 * Margin;
    const double right = doc.pageSize.width() - Margin;
    // Right to left: the course, then each turn with the change from the turn before at its left.
    const double turnWidth = 110;
    // The course column takes what the turns leave: three turns of 110 and two changes of 40 use
    // 410 pixels of the width.
    const double courseWidth = width - Turns * turnWidth - (Turns - 1) * ChangeWidth;
    const auto turnX = [&](int turn) {
        // Left edges, measured leftwards from the course column: turn 0 starts 110 pixels from it,
        // turn 1 at 260 and turn 2 at 410, which is exactly the left margin.
        return right - courseWidth - (turn + 1) * turnWidth - turn * ChangeWidth;
    };
    // For turn 0 this is 150 pixels left of the course column, just where turn 1, 110 wide from
    // 260, ends.
    const auto changeX = [&](int turn) { return turnX(turn) - ChangeWidth; }; // between turn and turn + 1

    // A class without pupils gives a document without pages.
    for (int p = 0; p < t.pupils.size(); ++p) {
        report::Page page;
        page.group = p;
        QList<report::PlacedObject>& o = page.objects;
        double y = Margin;
        for (int i = 0; i < heading.size(); ++i) {
            // The first line is larger and bold. Each line takes its text size plus 10, so 26
            // pixels for the first and 22 for the others.
            const int px = i == 0 ? 16 : 12;
            o << textObject(QStringLiteral("heading%1").arg(i), QRectF(Margin, y, width, px + 10),
                            heading.at(i), px, i == 0, false, report::HAlign::Center);
            y += px + 10;
        }
        o << textObject(QStringLiteral("trendname"), QRectF(Margin, y + 4, width, 26),
                        QStringLiteral("دانش آموز: %1 (%2)")
                            .arg(t.pupils.at(p).name(), persian::number(t.pupils.at(p).code)),
                        14, true, false, report::HAlign::Right);
        // The 40 pixels are a gap of 4, the name's 26 and a gap of 10 before the table.
        y += 40;

        // Collects the fills of the whole page in page coordinates, while the texts go to the
        // object list. It can be added only when the last row has been painted.
        auto colours = std::make_shared<QPicture>();
        QPainter paint(colours.get());
        paint.setPen(Qt::NoPen);

        o << textObject(QStringLiteral("coursehead"), QRectF(right - courseWidth, y, courseWidth, RowHeight),
                        QStringLiteral("درس"), 11, true, true, report::HAlign::Center);
        for (int turn = 0; turn < Turns; ++turn) {
            o << textObject(QStringLiteral("turnhead:%1").arg(turn),
                            QRectF(turnX(turn), y, turnWidth, RowHeight), examturn::name(turn + 1), 11, true,
                            true, report::HAlign::Center);
            // A change stands between two turns, so three turns have two such columns and the last
            // turn has none.
            if (turn + 1 < Turns)
                o << textObject(QStringLiteral("changehead:%1").arg(turn),
                                QRectF(changeX(turn), y, ChangeWidth, RowHeight), QStringLiteral("تغییر"), 9,
                                true, true, report::HAlign::Center);
        }
        y += RowHeight;
        for (int c = 0; c < t.courses.size(); ++c) {
            const std::array<int, Turns>& levels = t.at(p, c);
            o << textObject(QStringLiteral("course:%1").arg(c),
                            QRectF(right - courseWidth, y, courseWidth, RowHeight), t.courses.at(c).name, 11,
                            false, true, report::HAlign::Right);
            for (int turn = 0; turn < Turns; ++turn) {
                const QRectF box(turnX(turn), y, turnWidth, RowHeight);
                // A missing row gets no colour, only its frame, which tells it from a row of level
                // 0. NoRow is also no level to ask a colour for.
                if (levels[turn] != NoRow)
                    paint.fillRect(box, levelColour(levels[turn]));
                o << textObject(trendCellName(c, turn), box, levelText(levels[turn]), 11, false, true,
                                report::HAlign::Center);
                // The mark compares this turn with the next, so it is filed under the earlier one:
                // "change:c:0" is the step from turn 0 to turn 1.
                if (turn + 1 < Turns)
                    o << textObject(QStringLiteral("change:%1:%2").arg(c).arg(turn),
                                    QRectF(changeX(turn), y, ChangeWidth, RowHeight),
                                    changeMark(levels[turn], levels[turn + 1]), 11, false, true,
                                    report::HAlign::Center);
            }
            y += RowHeight;
        }
        // The pupil's courses of each level, per turn, the highest level first.
        y += 10;
        for (int i = 0; i <= Levels; ++i) {
            // Counts down from Levels to 0, so level 0 has a line too, the last one.
            const int level = Levels - i;
            paint.fillRect(QRectF(right - courseWidth, y, courseWidth, RowHeight), levelColour(level));
            o << textObject(QStringLiteral("countname:%1").arg(level),
                            QRectF(right - courseWidth, y, courseWidth, RowHeight),
                            QStringLiteral("درس های با سطح «%1»").arg(levelName(level)), 10, true, true,
                            report::HAlign::Right);
            for (int turn = 0; turn < Turns; ++turn) {
                // A course without a row matches no level, so a turn's counts add up to the
                // courses that have a row in it, not to all courses.
                int n = 0;
                for (int c = 0; c < t.courses.size(); ++c)
                    if (t.at(p, c)[turn] == level)
                        ++n;
                o << textObject(QStringLiteral("count:%1:%2").arg(level).arg(turn),
                                QRectF(turnX(turn), y, turnWidth, RowHeight), persian::number(n), 10, false,
                                true, report::HAlign::Center);
            }
            y += RowHeight;
        }
        // The recording must be finished before the picture is handed on: a QPicture is complete
        // only once its painter has ended.
        paint.end();
        // Goes to the front of the list, ahead of the texts whose backgrounds it holds. Its
        // rectangle is the whole page from the origin, because the fills were recorded in page
        // coordinates.
        o.prepend(report::PlacedObject{});
        o.first().style.name = QStringLiteral("colours");
        o.first().style.kind = report::ObjectKind::Rect;
        o.first().rect = QRectF(QPointF(0, 0), doc.pageSize);
        o.first().style.rect = o.first().rect;
        o.first().picture = colours;

        // From 16 pixels below the counts down to the bottom margin, so more courses mean a lower
        // chart.
        const QRectF chartRect(Margin, y + 16, width, doc.pageSize.height() - Margin - y - 16);
        // An empty chart function must not be called, as std::function would throw. With 80 pixels
        // or less left, the page goes without a chart.
        if (chart && chartRect.height() > 80) {
            auto picture = std::make_shared<QPicture>();
            {
                // The painter lives in a block of its own so that it ends before the picture is
                // moved into the object. The chart is drawn from its own origin, not in page
                // coordinates as the colours are.
                QPainter pc(picture.get());
                chart(pc, chartRect.size(), p);
            }
            report::PlacedObject po;
            po.style.name = QStringLiteral("chart");
            po.style.kind = report::ObjectKind::Rect;
            po.style.rect = chartRect;
            po.rect = chartRect;
            po.picture = std::move(picture);
            o << std::move(po);
        }
        doc.pages << std::move(page);
    }
    return doc;
}

} // namespace overview
