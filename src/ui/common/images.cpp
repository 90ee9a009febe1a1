/*
 * Draws the program's icons with QPainter and hands them out as lists or by enum value. Toolbar
 * pictures are painted as soon as they are asked for; button pictures are wrapped in an icon
 * engine that paints them at first use and keeps the result. The icon() lookups hold each list in
 * a function-level static, so a picture is shared by its users. An enum value is a position in its
 * list, and the two must be changed together.
 */
#include "ui/common/images.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace images {

namespace {

// A new QPixmap holds undefined pixels; without the transparent fill, rubbish would show around
// the rounded shapes.
QPixmap canvas(int side)
{
    QPixmap p(side, side);
    p.fill(Qt::transparent);
    return p;
}

// Leaves a 2 px margin so that the smoothed edge is not cut off; at side 64 the tile is 60 px wide
// with corners of about 10.7 px.
void tile(QPainter& g, int side, const QColor& color)
{
    QLinearGradient grad(0, 0, 0, side);
    grad.setColorAt(0, color.lighter(130));
    grad.setColorAt(1, color.darker(115));
    g.setPen(Qt::NoPen);
    g.setBrush(grad);
    g.drawRoundedRect(QRectF(2, 2, side - 4, side - 4), side / 6.0, side / 6.0);
}

QPen whitePen(qreal w)
{
    return QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A 64 px toolbar picture: a coloured tile with white strokes drawn by draw().
template <class Draw> QIcon toolbarPicture(const QColor& color, Draw draw)
{
    QPixmap p = canvas(64);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    tile(g, 64, color);
    draw(g);
    return QIcon(p);
}

QIcon database() // extraction
{
    return toolbarPicture(QColor(0x2e, 0x7d, 0x9a), [](QPainter& g) {
        g.setPen(whitePen(3));
        g.setBrush(Qt::NoBrush);
        // Three discs from x 14 to 42; the first has its middle at y 20.5 and the last at 44.5, so
        // the side lines from 20 to 45 join them into a cylinder.
        for (int y : {16, 28, 40})
            g.drawEllipse(QRectF(14, y, 28, 9));
        g.drawLine(14, 20, 14, 45);
        g.drawLine(42, 20, 42, 45);
        g.drawLine(44, 44, 54, 44);
        g.drawLine(50, 39, 54, 44);
        g.drawLine(50, 49, 54, 44);
    });
}

QIcon sheet() // score entry
{
    return toolbarPicture(QColor(0x38, 0x8e, 0x3c), [](QPainter& g) {
        g.setPen(whitePen(3));
        g.drawRect(QRectF(16, 12, 28, 40));
        for (int y : {22, 30, 38})
            g.drawLine(22, y, 38, y);
        g.setPen(whitePen(4));
        g.drawLine(40, 50, 54, 28);
    });
}

QIcon printer()
{
    return toolbarPicture(QColor(0x6a, 0x4c, 0x93), [](QPainter& g) {
        g.setPen(whitePen(3));
        g.drawRect(QRectF(20, 12, 24, 14));
        g.drawRoundedRect(QRectF(12, 26, 40, 18), 3, 3);
        g.drawRect(QRectF(20, 38, 24, 14));
    });
}

QIcon catalogue() // descriptive items
{
    return toolbarPicture(QColor(0xef, 0x8f, 0x00), [](QPainter& g) {
        g.setPen(whitePen(3));
        for (int y : {18, 28, 38, 48}) {
            // A point takes the pen's width and round cap, so this shows as a 3 px dot beside its
            // line.
            g.drawPoint(46, y);
            g.drawLine(16, y, 38, y);
        }
    });
}

QIcon staff()
{
    return toolbarPicture(QColor(0xc6, 0x28, 0x28), [](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::white);
        g.drawEllipse(QRectF(24, 12, 16, 16));
        QPainterPath body;
        body.moveTo(14, 52);
        // The curve's control points lie at y 30 but its top reaches only 35.5, which leaves a gap
        // under the head that ends at y 28.
        body.cubicTo(14, 30, 50, 30, 50, 52);
        body.closeSubpath();
        g.drawPath(body);
    });
}

QIcon mergeArrows()
{
    return toolbarPicture(QColor(0x00, 0x83, 0x8f), [](QPainter& g) {
        g.setPen(whitePen(4));
        g.drawLine(14, 18, 30, 32);
        g.drawLine(14, 46, 30, 32);
        g.drawLine(30, 32, 50, 32);
        g.drawLine(42, 24, 50, 32);
        g.drawLine(42, 40, 50, 32);
    });
}

// Kinds 1 to 4 choose a sign; another number gives a plain dot on the disc.
QIcon small(const QColor& color, int kind)
{
    QPixmap p = canvas(32);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    g.drawEllipse(QRectF(2, 2, 28, 28));
    g.setPen(whitePen(3));
    g.setBrush(Qt::NoBrush);
    switch (kind) {
    case 1: // tick
        g.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 21), QPointF(23, 11)}));
        break;
    case 2: // cross
        g.drawLine(10, 10, 22, 22);
        g.drawLine(22, 10, 10, 22);
        break;
    case 3: // printer
        g.drawRect(QRectF(11, 7, 10, 6));
        g.drawRect(QRectF(8, 13, 16, 8));
        g.drawRect(QRectF(11, 19, 10, 6));
        break;
    case 4: // bin
        g.drawRect(QRectF(10, 11, 12, 13));
        g.drawLine(8, 10, 24, 10);
        break;
    default:
        g.drawPoint(16, 16);
    }
    return QIcon(p);
}

// A picture drawn when it is first shown: most button pictures are not on the first screen, and
// drawing all nineteen cost the start-up half a millisecond.
class DrawnLater : public QIconEngine {
public:
    explicit DrawnLater(std::function<QIcon()> draw) : m_draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    // The copy takes along the picture if it is already drawn; otherwise the copy draws its own
    // when first used.
    QIconEngine* clone() const override { return new DrawnLater(*this); }

private:
    // Every query of the engine comes through here, so even asking for a size draws the picture;
    // m_icon being null is the sign that it is still to be drawn.
    const QIcon& drawn()
    {
        if (m_icon.isNull())
            m_icon = m_draw();
        return m_icon;
    }

    std::function<QIcon()> m_draw;
    QIcon m_icon;
};

QIcon later(const QColor& color, int kind)
{
    return QIcon(new DrawnLater([color, kind] { return small(color, kind); }));
}

} // namespace

QList<QIcon> toolbar()
{
    return {database(), sheet(), printer(), catalogue(), staff()};
}

QList<QIcon> menu()
{
    // Each of the 19 places gets an entry, named in Button or not: leaving one out would shift the
    // later pictures away from their enum values.
    QList<QIcon> out;
    for (int i = 0; i < 19; ++i) {
        switch (i) {
        case Print:
            out << later(QColor(0x6a, 0x4c, 0x93), 3);
            break;
        case Confirm:
            out << later(QColor(0x2e, 0x7d, 0x32), 1);
            break;
        case Delete:
            out << later(QColor(0x75, 0x75, 0x75), 4);
            break;
        case Cancel:
            out << later(QColor(0xc6, 0x28, 0x28), 2);
            break;
        default:
            out << later(QColor(0x54, 0x6e, 0x7a), 0);
        }
    }
    return out;
}

QIcon merge()
{
    return mergeArrows();
}

QIcon icon(Tool picture)
{
    // Built at the first call, not at program start, because a QPixmap needs the application
    // object to exist.
    static const QList<QIcon> icons = toolbar();
    return icons.value(picture);
}

QIcon icon(Button picture)
{
    // Filling this list only creates the engines; no button picture is painted yet. A position
    // outside the list would give a null icon.
    static const QList<QIcon> icons = menu();
    return icons.value(picture);
}

} // namespace images
