#include "data/report/paint.h"

#include "data/common/apperror.h"
#include "data/common/wholefile.h"
#include "data/report/deflate.h"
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
#include <QThread>
#include <cmath>
#include <future>
#include <vector>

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
    if (at.whole && at.frame.type() <= QTransform::TxTranslate) {
        block.layout.draw(&p, at.frame.map(at.origin));
        return;
    }
    p.save();
    if (!at.whole)
        p.setClipRect(o.rect, Qt::IntersectClip);
    p.setTransform(at.frame, true);
    if (at.whole) {
        block.layout.draw(&p, at.origin);
        p.restore();
        return;
    }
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
    // The glyphs' reach across the lines, fitted inside the box: moved when they only stand off
    // one side, narrowed when they are wider than the box.
    double inkLeft = 0, inkRight = 0;
    for (const LineBox& line : block.lines) {
        if (line.inkRight <= line.inkLeft)
            continue;
        const bool first = inkRight <= inkLeft;
        inkLeft = first ? line.inkLeft : qMin(inkLeft, line.inkLeft);
        inkRight = first ? line.inkRight : qMax(inkRight, line.inkRight);
    }
    double scale = 1, shift = 0;
    if (inkRight > inkLeft) {
        if (inkRight - inkLeft > box.width() + 0.01) {
            scale = box.width() / (inkRight - inkLeft);
            shift = -inkLeft * scale;
        } else if (inkLeft < 0) {
            shift = -inkLeft;
        } else if (inkRight > box.width()) {
            shift = box.width() - inkRight;
        }
    }
    const bool overflows = block.height > box.height() + 0.01;
    TextPlacement at;
    at.origin = QPointF(0, GapY + dy);
    at.whole = !o.style.rotated && !overflows;
    if (o.style.rotated) {
        at.frame.translate(o.rect.left(), o.rect.bottom());
        at.frame.rotate(-90);
    } else {
        at.frame.translate(o.rect.left(), o.rect.top());
    }
    at.frame = QTransform::fromScale(scale, 1) * QTransform::fromTranslate(GapX + shift, 0) * at.frame;
    at.visibleLeft = (-GapX - shift) / scale;
    at.visibleRight = (box.width() + GapX - shift) / scale;
    at.lines = int(block.lines.size());
    if (at.whole)
        return at;
    // Lines whose baseline falls below the box are left out: they would show as a sliver, and the
    // file should hold only text that can be read.
    const double visibleBottom = GapY + box.height();
    for (int i = 0; i < at.lines; ++i) {
        if (at.origin.y() + block.lines[i].baseline > visibleBottom + 0.5) {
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

namespace {

QPdfWriter& setUp(QPdfWriter& writer, const Document& doc)
{
    writer.setCreator(QStringLiteral("Kestrova"));
    writer.setTitle(doc.title);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return writer;
}

// Pages first to last (1-based) through Qt's writer.
QByteArray qtPdf(const Document& doc, int first, int last)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const deflate::QtWriterScope deflating;
    {
        QPdfWriter writer(&buffer);
        paintDocument(doc, &setUp(writer, doc), first, last);
    }
    if (deflating.failed())
        throw AppError(QStringLiteral("حافظه برای نوشتن PDF کافی نیست."));
    return buffer.data();
}

// Pages first to last with their text laid out again by the calling thread, for painting there.
Document ownCopy(const Document& doc, int first, int last)
{
    Document out;
    out.pageSize = doc.pageSize;
    out.title = doc.title;
    for (int i = first - 1; i < last; ++i) {
        Page page = doc.pages[i];
        for (PlacedObject& o : page.objects)
            if (o.block)
                o.block = sameText(*o.block);
        out.pages.append(std::move(page));
    }
    return out;
}

// How many writers paint at once: a part of fewer than about twelve pages costs more in its own
// fonts and layouts than it saves, and past three parts the gain was lost in the noise (40
// pages: 150 ms with one writer, 108 with three, 106-128 with four). Pictures play back from one
// buffer and are painted by one thread.
int partsFor(const Document& doc, int parts)
{
    if (parts > 0)
        return qMin<qsizetype>(parts, qMax<qsizetype>(1, doc.pages.size()));
    for (const Page& page : doc.pages)
        for (const PlacedObject& o : page.objects)
            if (o.picture)
                return 1;
    const int cores = qMax(1, QThread::idealThreadCount());
    return int(qBound<qsizetype>(1, doc.pages.size() / 12, qsizetype(qMin(cores, 3))));
}

} // namespace

QByteArray pdfBytes(const Document& doc, int parts)
{
    const bool threads = parts != 1;
    parts = partsFor(doc, parts);
    double pxToPt = 0;
    double pageHeight = 0;
    {
        // The painter's scale, and Qt's page in points (what its content's own matrix uses).
        QBuffer nowhere;
        QPdfWriter writer(&nowhere);
        setUp(writer, doc);
        pxToPt = writer.width() / doc.pageSize.width() * 72.0 / writer.resolution();
        pageHeight = writer.pageLayout().fullRectPoints().height();
    }

    // The text layer comes from the layout alone: it is made while Qt paints.
    pdftext::Layer layer(pxToPt, pageHeight);
    pdffile::Additions add;
    std::vector<pdftext::Layer::PageText> texts;
    const auto makeLayer = [&] {
        QList<QList<pdftext::Line>> lines;
        for (const Page& page : doc.pages)
            lines << pdftext::pageLines(page);
        texts = layer.pagesText(lines);
        // Deflating the text is most of the layer's time: runs of pages on threads of their own.
        const qsizetype count = qsizetype(texts.size());
        std::vector<QByteArray> pages(count), annotations(count);
        const auto deflate = [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                pages[i] = pdffile::afterPage(texts[i].page);
                annotations[i] = pdffile::annotationText(texts[i].poppler, texts[i].mupdf);
            }
        };
        const qsizetype runs = threads ? qBound(qsizetype(1), count / 8, qsizetype(3)) : 1;
        std::vector<std::future<void>> deflated;
        for (qsizetype k = 1; k < runs; ++k)
            deflated.push_back(
                std::async(std::launch::async, deflate, k * count / runs, (k + 1) * count / runs));
        deflate(0, count / runs);
        for (std::future<void>& run : deflated)
            run.get();
        add.pages = QList<QByteArray>(pages.begin(), pages.end());
        add.annotations = QList<QByteArray>(annotations.begin(), annotations.end());
    };
    std::future<void> layerDone;
    if (threads)
        layerDone = std::async(std::launch::async, makeLayer);

    // Runs of pages painted by writers of their own, each on a thread with its own text layouts.
    // The other writers lay their pages out again first (some 1.5 ms a page): the calling
    // thread, whose layouts are made, takes half as many pages again as each of them.
    const int pages = int(doc.pages.size());
    const auto partEnd = [pages, parts](int k) {
        constexpr double Own = 1.5;
        return k + 1 == parts ? pages : int(std::lround(pages * (Own + k) / (Own + parts - 1)));
    };
    std::vector<std::future<QByteArray>> later;
    for (int k = 1; k < parts; ++k) {
        const int first = partEnd(k - 1) + 1;
        const int last = partEnd(k);
        later.push_back(std::async(std::launch::async, [&doc, first, last] {
            const Document own = ownCopy(doc, first, last);
            return qtPdf(own, 1, 0);
        }));
    }
    QList<QByteArray> written{qtPdf(doc, 1, parts > 1 ? partEnd(0) : 0)};
    for (std::future<QByteArray>& part : later)
        written << part.get();
    const QByteArray qt = pdffile::join(written);
    if (threads)
        layerDone.get();
    else
        makeLayer();

    add.title = doc.title;
    add.creator = QStringLiteral("Kestrova");
    add.producer = QStringLiteral("Kestrova, Qt %1").arg(QLatin1String(qVersion()));
    add.language = QStringLiteral("fa-IR");
    const int first = pdffile::firstNewObject(qt);
    add.objects = layer.fontObjects(first);
    add.fontResources = layer.fontResources(first);
    // The forms of repeated lines, after the fonts, with one resource object of their own.
    const int formResources = first + int(add.objects.size());
    add.objects << "<< /Font <<\n" + add.fontResources + ">> >>";
    const int firstForm = first + int(add.objects.size());
    for (const QByteArray& content : layer.formContents())
        add.objects << pdffile::formObject(content, formResources);
    const auto entries = [firstForm](const QList<int>& forms) {
        QByteArray s;
        for (int n : forms)
            s += "/KX" + QByteArray::number(n) + ' ' + QByteArray::number(firstForm + n) + " 0 R\n";
        return s;
    };
    for (const pdftext::Layer::PageText& text : texts) {
        add.pageForms << entries(text.pageForms);
        add.annotationForms << entries(text.annotationForms);
    }
    return pdffile::finish(qt, add);
}

void writePdf(const Document& doc, const QString& fileName, int parts)
{
    // Under a temporary name, read back for its end marker, synced, then renamed: a full disk or a
    // crash never leaves a truncated report under the chosen name.
    wholefile::writeBytes(fileName, pdfBytes(doc, parts), wholefile::checkPdf);
}

} // namespace report
