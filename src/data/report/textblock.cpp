#include "data/report/textblock.h"

#include "data/common/fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextOption>

namespace report {

namespace {

struct FontCache {
    QString family;
    QHash<int, QFont> fonts;
    QHash<int, double> baselines; // fraction of the line step above the baseline
};

// Per thread: the whole-school run lays out classes on several threads at once.
FontCache& fontCache()
{
    thread_local FontCache cache;
    return cache;
}

// Lines advance by the character height and a little more, as the form's boxes were drawn for:
// the Persian faces' own line height (about 1.5 em) would push the header's last lines out of them.
constexpr double LineStep = 1.05;

int fontKey(int pixelSize, bool bold)
{
    return pixelSize * 2 + (bold ? 1 : 0);
}

double baselineFraction(int pixelSize, bool bold)
{
    FontCache& c = fontCache();
    const int key = fontKey(pixelSize, bold);
    if (auto it = c.baselines.constFind(key); it != c.baselines.constEnd())
        return *it;
    const QFontMetricsF m(objectFont(pixelSize, bold));
    const double total = m.ascent() + m.descent();
    return *c.baselines.insert(key, total > 0 ? m.ascent() / total : 0.8);
}

// Everything a laid-out text depends on; widths and spacing in hundredths of a pixel.
struct TextKey {
    QString text;
    int fontPx;
    int spacing;
    int width;
    int keptLines;
    quint8 flags; // alignment, bold, direction
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.fontPx, k.spacing, k.width, k.keptLines, k.flags);
}

QHash<TextKey, std::shared_ptr<const TextBlock>>& blockCache()
{
    thread_local QHash<TextKey, std::shared_ptr<const TextBlock>> cache;
    return cache;
}

// Past this many distinct texts a long session starts over rather than grow without end.
constexpr qsizetype CacheLimit = 50000;

// The text less its blank lines after the first kept ones.
QString withoutTrailingBlankLines(const QString& text, int kept)
{
    qsizetype keptEnd = 0; // where the kept lines end
    for (int i = 0; i < kept && keptEnd >= 0; ++i)
        keptEnd = text.indexOf(QLatin1Char('\n'), keptEnd + (i > 0 ? 1 : 0));
    if (kept > 0 && keptEnd < 0)
        return text; // no more lines than kept
    qsizetype end = text.size();
    while (end > keptEnd) {
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), end - 1) + 1;
        if (!QStringView(text).mid(lineStart, end - lineStart).trimmed().isEmpty())
            break;
        end = lineStart > 0 ? lineStart - 1 : 0;
    }
    return text.left(qMax(end, keptEnd));
}

Qt::Alignment horizontal(HAlign a)
{
    switch (a) {
    case HAlign::Left:
        return Qt::AlignLeft;
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        break;
    }
    return Qt::AlignRight;
}

} // namespace

const QFont& objectFont(int pixelSize, bool bold)
{
    FontCache& c = fontCache();
    const int key = fontKey(pixelSize, bold);
    auto it = c.fonts.constFind(key);
    if (it != c.fonts.constEnd())
        return *it;
    if (c.family.isEmpty())
        c.family = fonts::nazanin();
    QFont f(c.family);
    f.setPixelSize(qMax(1, pixelSize));
    f.setBold(bold);
    // Unhinted outlines measure the same on screen, printer and PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    // The stand-in faces run wider than B Nazanin, which the boxes were drawn for; condensed a
    // little, the form's one-line texts (the title above all) stay whole instead of being clipped.
    if (c.family != QLatin1String("B Nazanin"))
        f.setStretch(88);
    return *c.fonts.insert(key, f);
}

std::shared_ptr<const TextBlock> prepareText(const QString& text, const ReportObject& style, double width,
                                             int keptLines, bool wholeWords)
{
    const TextKey key{
        text,
        style.fontPx,
        qRound(style.lineSpacing * 100),
        qRound(width * 100),
        keptLines,
        quint8(int(style.hAlign) | (style.bold ? 4 : 0) | (style.rtl ? 8 : 0) | (wholeWords ? 16 : 0))};
    auto& cache = blockCache();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (cache.size() > CacheLimit)
        cache.clear();

    auto block = std::make_shared<TextBlock>();
    block->width = qMax(0.0, width);
    QString shown = withoutTrailingBlankLines(text, keptLines);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout& layout = block->layout;
    layout.setText(shown);
    layout.setFont(objectFont(style.fontPx, style.bold));
    QTextOption option(Qt::AlignAbsolute | horizontal(style.hAlign));
    option.setTextDirection(style.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(wholeWords ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const double step = style.fontPx * LineStep;
    const double baseline = step * baselineFraction(style.fontPx, style.bold);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (!first)
            y += style.lineSpacing;
        first = false;
        line.setLineWidth(block->width);
        line.setPosition(QPointF(0, y + baseline - line.ascent()));
        y += step;
        block->naturalWidth = qMax(block->naturalWidth, line.naturalTextWidth());
    }
    layout.endLayout();
    block->height = shown.isEmpty() ? 0 : y;
    block->text = shown;
    block->lines.reserve(layout.lineCount());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRectF advances = line.naturalTextRect();
        QRectF ink = advances;
        // Glyphs reach past their advances (a final yeh's swash, an initial meem's head): the
        // placement keeps what is painted inside the box.
        for (const QGlyphRun& run : line.glyphRuns())
            ink |= run.boundingRect();
        block->lines.append({line.textStart(), line.textLength(), advances.left(), advances.right(),
                             ink.left(), ink.right(), line.y() + line.ascent()});
    }
    block->source = text;
    block->fontPx = style.fontPx;
    block->lineSpacing = style.lineSpacing;
    block->keptLines = keptLines;
    block->hAlign = style.hAlign;
    block->bold = style.bold;
    block->rtl = style.rtl;
    block->wholeWords = wholeWords;
    cache.insert(key, block);
    return block;
}

std::shared_ptr<const TextBlock> sameText(const TextBlock& block)
{
    ReportObject style;
    style.fontPx = block.fontPx;
    style.lineSpacing = block.lineSpacing;
    style.hAlign = block.hAlign;
    style.bold = block.bold;
    style.rtl = block.rtl;
    return prepareText(block.source, style, block.width, block.keptLines, block.wholeWords);
}

void clearTextCache()
{
    blockCache().clear();
}

} // namespace report
