/*
 * Lays out a class matrix as a one-page A4 document: headings, the table of pupils and courses
 * with counts at its side and foot, and a chart below. Positions are worked out first, from the
 * page size and the number of rows and courses; the colours are then recorded as one picture, and
 * the framed texts are placed over it. Objects are painted in the order they are added, so the
 * colours must go in before the texts. Columns run from right to left.
 */
#include "data/overview/summary.h"

#include "data/common/examturn.h"
#include "data/entry/completion.h"
#include "data/report/textblock.h"

#include <QPainter>
#include <QPicture>

namespace overview {

namespace {

// Sizes are in page pixels. MaxRow is an upper bound, since rows shrink for a large class;
// ChartHeight is the room kept free for the chart, which can grow beyond it.
constexpr double Margin = 10 * report::PxPerMm;
constexpr double NumberWidth = 22;
constexpr double NameWidth = 130;
constexpr double CountWidth = 24;
constexpr double HeaderHeight = 86;
constexpr double MaxRow = 16;
constexpr double ChartHeight = 330;

// Collects the objects of a document with a single page. The page is added in the constructor, so
// the other methods can rely on pages[0]; take() moves the document out and has to be the last
// call.
class Page {
public:
    Page()
    {
        m_doc.pageSize = QSizeF(210, 297) * report::PxPerMm;
        m_doc.pages.append(report::Page{});
    }

    void text(const QString& name, const QRectF& rect, const QString& text, int px, bool bold = false,
              bool frame = true, bool rotated = false, report::HAlign align = report::HAlign::Center)
    {
        m_doc.pages[0].objects.append(placedText(name, rect, text, px, bold, frame, rotated, align));
    }

    // A picture under what follows, in page pixels from its top-left corner.
    void picture(const QString& name, const QRectF& rect, std::shared_ptr<const QPicture> picture)
    {
        report::PlacedObject p;
        p.style.name = name;
        p.style.kind = report::ObjectKind::Rect;
        p.style.rect = rect;
        p.rect = rect;
        p.picture = std::move(picture);
        m_doc.pages[0].objects.append(std::move(p));
    }

    QSizeF size() const { return m_doc.pageSize; }
    report::Document take() { return std::move(m_doc); }

private:
    report::Document m_doc;
};

QString digits(int n)
{
    return completion::persianDigits(QString::number(n));
}

} // namespace

// Both indexes count from 0, so the first pupil's second course is "cell:0:1".
QString cellName(int pupil, int course)
{
    return QStringLiteral("cell:%1:%2").arg(pupil).arg(course);
}

report::PlacedObject placedText(const QString& name, const QRectF& rect, const QString& text, int px,
                                bool bold, bool frame, bool rotated, report::HAlign align)
{
    report::ReportObject o;
    o.name = name;
    o.kind = report::ObjectKind::Text;
    o.rect = rect;
    o.fontPx = px;
    o.bold = bold;
    o.hAlign = align;
    o.vAlign = report::VAlign::Middle;
    o.frame = frame;
    o.rotated = rotated;
    o.lineSpacing = 0;
    o.text = text;
    report::PlacedObject p;
    p.style = o;
    p.rect = rect;
    p.text = text;
    // An empty text gets no block, but the object keeps its style and rectangle, so an empty cell
    // still has its frame.
    if (!text.isEmpty())
        p.block = report::prepareText(text, o, report::textBox(o, rect).width());
    return p;
}

report::Document summaryDocument(const ClassMatrix& m, const QStringList& heading, const ChartPainter& chart)
{
    Page page;
    const double right = page.size().width() - Margin;
    const double width = page.size().width() - 2 * Margin;
    double y = Margin;
    for (int i = 0; i < heading.size(); ++i) {
        const int px = i == 0 ? 16 : 12;
        page.text(QStringLiteral("heading%1").arg(i), QRectF(Margin, y, width, px + 8), heading.at(i), px,
                  i == 0, false);
        // The step matches the rectangle's height: three headings take 24 + 20 + 20 = 64 pixels.
        y += px + 8;
    }
    page.text(QStringLiteral("legend"), QRectF(Margin, y, width, 16),
              QStringLiteral("رنگ خانه: سطح (از روشن به تیره بالا می رود)؛ نقطه: توصیف دارد؛ «—»: بدون سطح"),
              9, false, false);
    y += 20;

    const int courses = int(m.courses.size());
    // One row per pupil and five more at the foot, for levels 4 down to 0.
    const int rows = int(m.pupils.size()) + Levels + 1;
    // Courses share what the fixed columns leave, up to 60 pixels each; without courses the width
    // is 0, which avoids the division.
    const double courseWidth =
        courses ? qMin(60.0, (width - NumberWidth - NameWidth - (Levels + 1) * CountWidth) / courses) : 0;
    // What is left for rows once the header, the chart, the gap of 12 and the bottom margin are
    // taken off. If that were 560, 30 pupils would make 35 rows of 16, and 51 pupils 56 rows of
    // 10, with the font going from 9 to 8.
    const double bodyRoom = page.size().height() - Margin - ChartHeight - 12 - y - HeaderHeight;
    const double rowHeight = qMin(MaxRow, bodyRoom / qMax(1, rows));
    const int px = rowHeight >= 14 ? 9 : 8;
    // Right to left: number, name, the courses, then the pupil's counts per level.
    const auto courseX = [&](int c) { return right - NumberWidth - NameWidth - (c + 1) * courseWidth; };
    // Gives left edges, as courseX does. Level 4 lies one CountWidth left of the last course and
    // level 0 five of them, 120 pixels.
    const auto countX = [&](int level) {
        return right - NumberWidth - NameWidth - courses * courseWidth - (Levels - level + 1) * CountWidth;
    };
    // These lambdas read y by reference, so from here on it must stay at the top of the header
    // row.
    const auto rowY = [&](int r) { return y + HeaderHeight + r * rowHeight; };
    const double matrixBottom = rowY(rows);

    // Cell colours and sentence marks, under the frames and texts.
    auto colours = std::make_shared<QPicture>();
    {
        // The inner block ends the painter, which completes the recording, before the picture is
        // handed on.
        QPainter p(colours.get());
        p.setPen(Qt::NoPen);
        for (int r = 0; r < m.pupils.size(); ++r)
            for (int c = 0; c < courses; ++c) {
                const Cell& cell = m.at(r, c);
                // A missing score row stays uncoloured and so differs from a row without a level,
                // which gets the colour of level 0.
                if (!cell.present)
                    continue;
                const QRectF box(courseX(c), rowY(r), courseWidth, rowHeight);
                p.fillRect(box, levelColour(cell.level));
                if (cell.hasSentences()) {
                    p.setBrush(Qt::black);
                    // The mark shrinks with the row: 4 pixels wide at a height of 16, 3 at a
                    // height of 9.
                    const double d = qMin(4.0, rowHeight / 3);
                    p.drawEllipse(QRectF(box.right() - d - 1.5, box.top() + 1.5, d, d));
                }
            }
        // Colours the level heads and the level names at the foot. Row pupils + Levels - level
        // puts level 4 right under the last pupil, and the loop that writes those names must keep
        // the same order.
        for (int level = 0; level <= Levels; ++level) {
            const QColor c = levelColour(level);
            p.fillRect(QRectF(countX(level), y, CountWidth, HeaderHeight), c);
            p.fillRect(QRectF(right - NumberWidth - NameWidth, rowY(int(m.pupils.size()) + Levels - level),
                              NameWidth, rowHeight),
                       c);
        }
    }
    // Covers the page from its corner, so the coordinates recorded above are page coordinates and
    // line up with the text rectangles.
    page.picture(QStringLiteral("colours"), QRectF(0, 0, page.size().width(), page.size().height()), colours);

    page.text(QStringLiteral("numberhead"), QRectF(right - NumberWidth, y, NumberWidth, HeaderHeight),
              QStringLiteral("ردیف"), px, true, true, true);
    page.text(QStringLiteral("namehead"), QRectF(right - NumberWidth - NameWidth, y, NameWidth, HeaderHeight),
              QStringLiteral("دانش آموز"), px + 1, true);
    // Course names are turned because a column is at most 60 pixels wide while the header is 86
    // high.
    for (int c = 0; c < courses; ++c)
        page.text(QStringLiteral("coursehead:%1").arg(c), QRectF(courseX(c), y, courseWidth, HeaderHeight),
                  m.courses.at(c).name, px, true, true, true);
    for (int level = 0; level <= Levels; ++level)
        page.text(QStringLiteral("levelhead:%1").arg(level),
                  QRectF(countX(level), y, CountWidth, HeaderHeight), levelName(level), px, true, true, true);

    for (int r = 0; r < m.pupils.size(); ++r) {
        page.text(QStringLiteral("number:%1").arg(r),
                  QRectF(right - NumberWidth, rowY(r), NumberWidth, rowHeight), digits(r + 1), px);
        page.text(QStringLiteral("pupil:%1").arg(r),
                  QRectF(right - NumberWidth - NameWidth, rowY(r), NameWidth, rowHeight),
                  m.pupils.at(r).name(), px, false, true, false, report::HAlign::Right);
        for (int c = 0; c < courses; ++c) {
            const Cell& cell = m.at(r, c);
            // An empty text for a missing row still draws the frame and keeps the grid closed.
            page.text(cellName(r, c), QRectF(courseX(c), rowY(r), courseWidth, rowHeight),
                      cell.present ? levelLabel(cell.level) : QString(), px);
        }
        const LevelCounts n = m.pupilCounts(r);
        for (int level = 0; level <= Levels; ++level)
            page.text(QStringLiteral("pupilcount:%1:%2").arg(r).arg(level),
                      QRectF(countX(level), rowY(r), CountWidth, rowHeight), digits(n.counts[level]), px);
    }
    // Under each course, how many pupils have each level, the highest first.
    for (int i = 0; i <= Levels; ++i) {
        // Runs i upwards and the level downwards, to match the coloured name boxes.
        const int level = Levels - i;
        const int r = int(m.pupils.size()) + i;
        page.text(QStringLiteral("countname:%1").arg(level),
                  QRectF(right - NumberWidth - NameWidth, rowY(r), NameWidth, rowHeight), levelName(level),
                  px, true, true, false, report::HAlign::Right);
        for (int c = 0; c < courses; ++c)
            page.text(QStringLiteral("coursecount:%1:%2").arg(c).arg(level),
                      QRectF(courseX(c), rowY(r), courseWidth, rowHeight),
                      digits(m.courseCounts(c).counts[level]), px);
    }

    // Takes all the room below the table. As rows stop at 16 pixels, a small class leaves more
    // than ChartHeight: if 560 were free for rows, 25 of them would use 400 and the chart would
    // get 330 + 160 = 490.
    const QRectF chartRect(Margin, matrixBottom + 12, width,
                           page.size().height() - Margin - matrixBottom - 12);
    if (chart && chartRect.height() > 40) {
        auto picture = std::make_shared<QPicture>();
        {
            QPainter p(picture.get());
            // The chart gets only a size and draws from its own origin; the placed rectangle moves
            // it below the table. Without a painter function the space stays empty.
            chart(p, chartRect.size());
        }
        page.picture(QStringLiteral("chart"), chartRect, picture);
    }
    // The first heading names the class and the turn: the PDF's title, as a report's is.
    report::Document doc = page.take();
    // value(0) gives an empty title when there are no headings, where at(0) would be out of range.
    doc.title = heading.value(0);
    return doc;
}

} // namespace overview
