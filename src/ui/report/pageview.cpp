/*
 * Draws one page of a laid-out report into a cached image and copies that image to the screen on
 * each repaint. Changing the page or the zoom only drops the cache; the next paint event renders
 * it again. The document is held by reference and must outlive the widget.
 */
#include "ui/report/pageview.h"

#include "data/report/paint.h"

#include <QPainter>

namespace {
constexpr int Border = 12;
}

PageView::PageView(const report::Document& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setLayoutDirection(Qt::LeftToRight); // a page keeps its own geometry
    m_page = doc.pages.isEmpty() ? -1 : 0;
    setFixedSize(sizeHint());
}

QSize PageView::pageSize() const
{
    return QSize(qRound(m_doc.pageSize.width() * m_zoom), qRound(m_doc.pageSize.height() * m_zoom));
}

QSize PageView::sizeHint() const
{
    return pageSize() + QSize(2 * Border, 2 * Border);
}

void PageView::setPage(int page)
{
    if (m_doc.pages.isEmpty())
        return;
    // Out-of-range requests land on the nearest page: with 5 pages, 9 becomes index 4 and -1
    // becomes 0.
    page = qBound(0, page, int(m_doc.pages.size()) - 1);
    if (page == m_page)
        return;
    m_page = page;
    m_image = QImage();
    update();
}

void PageView::setZoom(double zoom)
{
    zoom = qBound(0.1, zoom, 8.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    m_image = QImage();
    setFixedSize(sizeHint());
    update();
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_page < 0)
        return;
    const QRect target(QPoint(Border, Border), pageSize());
    const qreal dpr = devicePixelRatioF();
    if (m_image.isNull()) {
        // Sized in device pixels so text stays sharp: a 400-pixel width at ratio 1.5 gets 600 real
        // pixels, still addressed as 400.
        m_image = QImage(target.size() * dpr, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(dpr);
        m_image.fill(Qt::white);
        QPainter ip(&m_image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setRenderHint(QPainter::TextAntialiasing);
        ip.scale(m_zoom, m_zoom);
        report::paintPage(ip, m_doc.pages[m_page]);
    }
    p.fillRect(target.translated(3, 3), QColor(60, 60, 60));
    p.drawImage(target.topLeft(), m_image);
}
