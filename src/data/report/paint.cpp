#include "data/report/paint.h"

#include "data/common/apperror.h"
#include "data/common/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

namespace report {

namespace {

// The system's button-face grey.
const QColor FillColour(240, 240, 240);

void paintFrame(QPainter& p, const QRectF& r)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(r);
}

void paintTick(QPainter& p, const QRectF& r)
{
    QPainterPath tick;
    tick.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5);
    tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75);
    tick.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.25);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, r.width() * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

void paintText(QPainter& p, const PlacedObject& o)
{
    const TextBlock& block = *o.block;
    const QSizeF box = textBox(o.style, o.rect);
    double dy = 0;
    if (o.style.vAlign == VAlign::Middle)
        dy = (box.height() - block.height) / 2;
    else if (o.style.vAlign == VAlign::Bottom)
        dy = box.height() - block.height;
    const bool overflows = block.height > box.height() + 0.01 || block.naturalWidth > box.width() + 0.01;
    if (!o.style.rotated && !overflows) {
        block.layout.draw(&p, QPointF(o.rect.left() + GapX, o.rect.top() + GapY + dy));
        return;
    }
    p.save();
    p.setClipRect(o.rect, Qt::IntersectClip);
    if (o.style.rotated) {
        p.translate(o.rect.left(), o.rect.bottom());
        p.rotate(-90);
    } else {
        p.translate(o.rect.topLeft());
    }
    // Lines whose baseline falls below the box are left out: they would show as a sliver, and the
    // file should hold only text that can be read.
    const QPointF origin(GapX, GapY + dy);
    const double visibleBottom = GapY + box.height();
    for (int i = 0; i < block.layout.lineCount(); ++i) {
        const QTextLine line = block.layout.lineAt(i);
        if (origin.y() + line.y() + line.ascent() > visibleBottom + 0.5)
            break;
        line.draw(&p, origin);
    }
    p.restore();
}

} // namespace

void paintObject(QPainter& p, const PlacedObject& o)
{
    if (o.style.fill)
        p.fillRect(o.rect, FillColour);
    switch (o.style.kind) {
    case ObjectKind::Text:
        if (o.block)
            paintText(p, o);
        break;
    case ObjectKind::CheckBox:
        if (o.checked)
            paintTick(p, o.rect);
        break;
    case ObjectKind::Rect:
        break;
    }
    if (o.style.frame)
        paintFrame(p, o.rect);
}

void paintPage(QPainter& p, const Page& page)
{
    p.setPen(Qt::black);
    for (const PlacedObject& o : page.objects)
        paintObject(p, o);
}

void paintDocument(const Document& doc, QPagedPaintDevice* device, int first, int last)
{
    const qsizetype from = qMax(1, first) - 1;
    const qsizetype to = last <= 0 ? doc.pages.size() : qMin<qsizetype>(last, doc.pages.size());
    device->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(device))
        throw AppError(QStringLiteral("چاپگر یا فایل برای نوشتن گزارش باز نشد."));
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = device->width() / doc.pageSize.width();
    for (qsizetype i = from; i < to; ++i) {
        if (i > from && !device->newPage())
            throw AppError(
                QStringLiteral("صفحه تازه‌ای در چاپگر یا فایل باز نشد."));
        p.save();
        p.scale(scale, scale);
        paintPage(p, doc.pages[i]);
        p.restore();
    }
    if (!p.end())
        throw AppError(QStringLiteral("نوشتن گزارش تمام نشد."));
}

void writePdf(const Document& doc, const QString& fileName)
{
    // Under a temporary name, read back for its end marker, synced, then renamed: a full disk or a
    // crash never leaves a truncated report under the chosen name.
    wholefile::write(
        fileName,
        [&](const QString& temporary) {
            QFile file(temporary);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw AppError(file.errorString());
            {
                QPdfWriter writer(&file);
                writer.setCreator(QStringLiteral("Kestrova"));
                writer.setResolution(600);
                paintDocument(doc, &writer);
            }
            if (!file.flush() || file.error() != QFileDevice::NoError)
                throw AppError(file.errorString());
            file.close();
        },
        wholefile::checkPdf);
}

} // namespace report
