#include "data/report/paint.h"

#include "data/common/apperror.h"
#include "data/common/wholefile.h"
#include "data/report/pdffile.h"
#include "data/report/pdftext.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>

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
    const TextPlacement at = placeText(o);
    if (at.whole) {
        block.layout.draw(&p, at.frame.map(at.origin));
        return;
    }
    p.save();
    p.setClipRect(o.rect, Qt::IntersectClip);
    p.setTransform(at.frame, true);
    for (int i = 0; i < at.lines; ++i)
        block.layout.lineAt(i).draw(&p, at.origin);
    p.restore();
}

} // namespace

TextPlacement placeText(const PlacedObject& o)
{
    const TextBlock& block = *o.block;
    const QSizeF box = textBox(o.style, o.rect);
    double dy = 0;
    if (o.style.vAlign == VAlign::Middle)
        dy = (box.height() - block.height) / 2;
    else if (o.style.vAlign == VAlign::Bottom)
        dy = box.height() - block.height;
    const bool overflows = block.height > box.height() + 0.01 || block.naturalWidth > box.width() + 0.01;
    TextPlacement at;
    at.origin = QPointF(GapX, GapY + dy);
    at.whole = !o.style.rotated && !overflows;
    if (o.style.rotated) {
        at.frame.translate(o.rect.left(), o.rect.bottom());
        at.frame.rotate(-90);
    } else {
        at.frame.translate(o.rect.left(), o.rect.top());
    }
    at.lines = block.layout.lineCount();
    if (at.whole)
        return at;
    // Lines whose baseline falls below the box are left out: they would show as a sliver, and the
    // file should hold only text that can be read.
    const double visibleBottom = GapY + box.height();
    for (int i = 0; i < block.layout.lineCount(); ++i) {
        const QTextLine line = block.layout.lineAt(i);
        if (at.origin.y() + line.y() + line.ascent() > visibleBottom + 0.5) {
            at.lines = i;
            break;
        }
    }
    return at;
}

void paintObject(QPainter& p, const PlacedObject& o)
{
    if (o.picture) {
        // A picture plays back scaled by the device's resolution over its own (six times and more
        // on a PDF or a printer); that is undone so that it lands in page pixels like the rest.
        p.save();
        p.translate(o.rect.topLeft());
        if (const QPaintDevice* device = p.device())
            p.scale(double(o.picture->logicalDpiX()) / device->logicalDpiX(),
                    double(o.picture->logicalDpiY()) / device->logicalDpiY());
        p.drawPicture(QPointF(0, 0), *o.picture);
        p.restore();
    }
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

QByteArray pdfBytes(const Document& doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    double pxToPt = 0;
    double pageHeight = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setTitle(doc.title);
        writer.setResolution(600);
        paintDocument(doc, &writer);
        // The painter's scale, and Qt's page in points (what its content's own matrix uses).
        pxToPt = writer.width() / doc.pageSize.width() * 72.0 / writer.resolution();
        pageHeight = writer.pageLayout().fullRectPoints().height();
    }
    const QByteArray& qt = buffer.data();

    pdftext::Layer layer(pxToPt, pageHeight);
    pdffile::Additions add;
    add.title = doc.title;
    add.creator = QStringLiteral("Kestrova");
    add.producer = QStringLiteral("Kestrova, Qt %1").arg(QLatin1String(qVersion()));
    add.language = QStringLiteral("fa-IR");
    for (const Page& page : doc.pages)
        add.pages << layer.pageContent(pdftext::pageLines(page));
    const int first = pdffile::firstNewObject(qt);
    add.objects = layer.fontObjects(first);
    add.fontResources = layer.fontResources(first);
    return pdffile::finish(qt, add);
}

void writePdf(const Document& doc, const QString& fileName)
{
    // Under a temporary name, read back for its end marker, synced, then renamed: a full disk or a
    // crash never leaves a truncated report under the chosen name.
    wholefile::writeBytes(fileName, pdfBytes(doc), wholefile::checkPdf);
}

} // namespace report
