#include "data/report/pdftext.h"

#include "data/report/paint.h"

#include <algorithm>

namespace report::pdftext {

namespace {

// How poppler groups characters when it reorders a line: by their bidirectional class, with
// every kind of number and number separator counted with the left-to-right letters.
enum class Kind { Left, Right, Number, Neutral };

Kind kind(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirL:
    case QChar::DirLRE:
    case QChar::DirLRO:
        return Kind::Left;
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
        return Kind::Right;
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirAN:
    case QChar::DirCS:
        return Kind::Number;
    default:
        return Kind::Neutral;
    }
}

constexpr char32_t RightToLeftMark = 0x200F;
constexpr char32_t LeftToRightMark = 0x200E;

// Glyph advance of the layer's fonts, in thousandths of the type size.
constexpr int Advance = 500;

// Thousandths, trailing zeros dropped; by hand, as a page writes some thousand of them.
QByteArray number(double v)
{
    qint64 m = qRound64(v * 1000);
    QByteArray s;
    if (m < 0) {
        s += '-';
        m = -m;
    }
    s += QByteArray::number(m / 1000);
    if (const int frac = int(m % 1000)) {
        char digits[4] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        int length = 4;
        while (digits[length - 1] == '0')
            --length;
        s.append(digits, length);
    }
    return s;
}

QByteArray utf16Hex(char32_t c)
{
    const QString s = QString::fromUcs4(&c, 1);
    QByteArray hex;
    for (QChar unit : s)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

QByteArray stream(const QByteArray& data)
{
    return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

} // namespace

QList<char32_t> placementOrder(const QString& line, bool rightToLeftPage)
{
    // Poppler reads a line's characters by position and then, on a right-to-left page, takes from
    // the right runs of everything but numbers and left-to-right letters backwards, and between
    // them runs of everything but right-to-left letters forwards (the reverse on a left-to-right
    // page). "Other" characters start the runs it reads against the page's direction.
    enum Side : char { Own, Other, Neither };
    const auto side = [rightToLeftPage](char32_t c) {
        const Kind k = kind(c);
        if (k == Kind::Neutral)
            return Neither;
        return (k == Kind::Right) == rightToLeftPage ? Own : Other;
    };
    const char32_t mark = rightToLeftPage ? RightToLeftMark : LeftToRightMark;

    // Such a run must end on one of its own characters: neutrals after it that belong to the next
    // run or to the line's end get a mark before them. A line that begins with such a run is
    // closed the same way, so that text beside it on the page stays out of it.
    const QList<uint> in = line.toUcs4();
    const qsizetype n = in.size();
    QList<Side> sides(n);
    for (qsizetype i = 0; i < n; ++i)
        sides[i] = side(in[i]);
    QList<char32_t> text;
    QList<Side> textSides;
    text.reserve(n + 4);
    textSides.reserve(n + 4);
    const auto put = [&](char32_t c, Side s) {
        text << c;
        textSides << s;
    };
    if (n > 0 && sides[0] == Other)
        put(mark, Own);
    for (qsizetype i = 0; i < n; ++i) {
        put(in[i], sides[i]);
        if (sides[i] != Other)
            continue;
        qsizetype j = i + 1;
        while (j < n && sides[j] == Neither)
            ++j;
        if (j == n || (j > i + 1 && sides[j] == Own))
            put(mark, Own);
    }

    QList<char32_t> placed;
    placed.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && textSides[j] != Other)
            ++j;
        placed.append(text.mid(i, j - i));
        i = j;
        while (j < text.size() && textSides[j] != Own)
            ++j;
        for (qsizetype k = j - 1; k >= i; --k)
            placed << text[k];
        i = j;
    }
    if (rightToLeftPage)
        std::reverse(placed.begin(), placed.end());
    return placed;
}

bool readsRightToLeft(const QStringList& lines)
{
    int balance = 0;
    for (const QString& line : lines)
        for (uint c : line.toUcs4()) {
            const Kind k = kind(c);
            balance += k == Kind::Left ? 1 : k == Kind::Right ? -1 : 0;
        }
    return balance < 0;
}

QList<Line> pageLines(const Page& page)
{
    QList<Line> out;
    for (const PlacedObject& o : page.objects) {
        if (o.style.kind != ObjectKind::Text || !o.block)
            continue;
        const TextPlacement at = placeText(o);
        // The block's own record of its lines, not its QTextLayout: this may run while the page
        // is painted.
        const TextBlock& block = *o.block;
        for (int i = 0; i < at.lines; ++i) {
            const LineBox& line = block.lines[i];
            Line l;
            l.text = QStringView(block.text)
                         .mid(line.start, line.length)
                         .toString()
                         .simplified()
                         .normalized(QString::NormalizationForm_C);
            l.left = qMax(line.left, at.visibleLeft);
            l.right = qMin(line.right, at.visibleRight);
            if (l.text.isEmpty() || l.right <= l.left)
                continue;
            l.toPage = QTransform::fromTranslate(at.origin.x(), at.origin.y() + line.baseline) * at.frame;
            l.fontPx = o.style.fontPx;
            out << l;
        }
    }
    return out;
}

Layer::Layer(double pxToPt, double pageHeightPt) : m_scale(pxToPt), m_pageHeight(pageHeightPt) {}

Layer::Code Layer::codeFor(char32_t c)
{
    if (auto it = m_codes.constFind(c); it != m_codes.constEnd())
        return *it;
    if (m_fonts.isEmpty() || m_fonts.last().size() == 255)
        m_fonts.append(QList<char32_t>());
    m_fonts.last() << c;
    const Code code{int(m_fonts.size() - 1), int(m_fonts.last().size())};
    m_codes.insert(c, code);
    return code;
}

QByteArray Layer::pageContent(const QList<Line>& lines)
{
    QStringList texts;
    for (const Line& l : lines)
        texts << l.text;
    const bool rightToLeft = readsRightToLeft(texts);

    // Invisible text (render mode 3): the glyphs seen are Qt's; these only carry the characters.
    QByteArray s = "BT 3 Tr\n";
    for (const Line& l : lines) {
        const QList<char32_t> chars = placementOrder(l.text, rightToLeft);
        // Even steps, at most half the type size, centred on the line's glyphs: wide gaps would
        // read as separate columns, and the characters stay inside the object's box.
        const double width = l.right - l.left;
        const double step = qMin(width / chars.size(), l.fontPx * Advance / 1000.0);
        const double start = l.left + (width - step * chars.size()) / 2;
        const QPointF o = l.toPage.map(QPointF(start, 0));
        const QPointF along = l.toPage.map(QPointF(start + 1, 0)) - o;
        const QPointF up = l.toPage.map(QPointF(start, -1)) - o;
        s += "/KT0 " + number(l.fontPx * m_scale) + " Tf " +
             number(100 * step * 1000 / (Advance * l.fontPx)) + " Tz " + number(along.x()) + ' ' +
             number(-along.y()) + ' ' + number(up.x()) + ' ' + number(-up.y()) + ' ' +
             number(o.x() * m_scale) + ' ' + number(m_pageHeight - o.y() * m_scale) + " Tm\n";
        int font = 0;
        QByteArray codes;
        // A literal string: half the size of hex; readers turn a raw line end into a line feed.
        const auto flush = [&] {
            if (codes.isEmpty())
                return;
            s += '(';
            for (char c : codes) {
                if (c == '(' || c == ')' || c == '\\')
                    s += '\\';
                if (c == '\n' || c == '\r')
                    s += c == '\n' ? "\\n" : "\\r";
                else
                    s += c;
            }
            s += ") Tj\n";
            codes.clear();
        };
        for (char32_t c : chars) {
            const Code code = codeFor(c);
            if (code.font != font) {
                flush();
                font = code.font;
                s += "/KT" + QByteArray::number(font) + ' ' + number(l.fontPx * m_scale) + " Tf\n";
            }
            codes += char(code.code);
        }
        flush();
    }
    s += "ET\n";
    return s;
}

QList<QByteArray> Layer::fontObjects(int first) const
{
    // One empty glyph serves every code.
    QList<QByteArray> objects{stream(QByteArray::number(Advance) + " 0 d0")};
    for (const QList<char32_t>& chars : m_fonts) {
        const int self = first + int(objects.size());
        QByteArray widths, names;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            widths += ' ' + QByteArray::number(Advance);
            names += " /g";
        }
        objects << "<< /Type /Font /Subtype /Type3 /FontBBox [0 -250 " + QByteArray::number(Advance) +
                       " 750] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /g " +
                       QByteArray::number(first) + " 0 R >> /Encoding << /Type /Encoding /Differences [1" +
                       names + "] >> /FirstChar 1 /LastChar " + QByteArray::number(chars.size()) +
                       " /Widths [" + widths.mid(1) + "] /Resources << >> /ToUnicode " +
                       QByteArray::number(self + 1) + " 0 R >>";
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        for (qsizetype i = 0; i < chars.size(); i += 100) {
            const qsizetype count = qMin<qsizetype>(100, chars.size() - i);
            cmap += QByteArray::number(count) + " beginbfchar\n";
            for (qsizetype k = i; k < i + count; ++k)
                cmap +=
                    '<' + QByteArray(1, char(k + 1)).toHex().toUpper() + "> <" + utf16Hex(chars[k]) + ">\n";
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
        objects << stream(cmap);
    }
    return objects;
}

QByteArray Layer::fontResources(int first) const
{
    QByteArray s;
    for (qsizetype i = 0; i < m_fonts.size(); ++i)
        s += "/KT" + QByteArray::number(i) + ' ' + QByteArray::number(first + 1 + 2 * i) + " 0 R\n";
    return s;
}

} // namespace report::pdftext
