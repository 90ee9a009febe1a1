#include "data/report/pdftext.h"

#include "data/report/paint.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <vector>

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

// Thousandths, trailing zeros dropped; by hand, as a class's layer writes some hundred thousand.
void appendNumber(QByteArray& s, double v)
{
    qint64 m = qRound64(v * 1000);
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = m < 0;
    if (negative)
        m = -m;
    if (int frac = int(m % 1000)) {
        int places = 3;
        while (frac % 10 == 0) {
            frac /= 10;
            --places;
        }
        for (; places > 0; --places, frac /= 10)
            *--p = char('0' + frac % 10);
        *--p = '.';
    }
    m /= 1000;
    do {
        *--p = char('0' + m % 10);
        m /= 10;
    } while (m);
    if (negative)
        *--p = '-';
    s.append(p, end - p);
}

QByteArray utf16Hex(char32_t c)
{
    const QString s = QString::fromUcs4(&c, 1);
    QByteArray hex;
    for (QChar unit : s)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// A literal string: half the size of hex; readers turn a raw line end into a line feed.
void appendLiteral(QByteArray& s, const char* bytes, qsizetype size)
{
    s += '(';
    qsizetype plain = 0; // bytes copied as they are, in one go
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '(' && c != ')' && c != '\\' && c != '\n' && c != '\r')
            continue;
        s.append(bytes + plain, i - plain);
        plain = i + 1;
        s += '\\';
        s += c == '\n' ? 'n' : c == '\r' ? 'r' : c;
    }
    s.append(bytes + plain, size - plain);
    s += ')';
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

namespace {

// The Unicode bidirectional algorithm without explicit embeddings (rules W1-W7, N1-N2, I1-I2, L2),
// as pdf.js runs it: a joiner or mark takes the class of the character before it. Without
// arabicNumbers, rule W2 (a European number after Arabic letters counts as an Arabic one) is left
// out.
QList<char32_t> reordered(const QList<char32_t>& in, bool arabicNumbers)
{
    enum T : char { L, R, AL, EN, AN, ES, ET, CS, NSM, WS, ON };
    const qsizetype n = in.size();
    std::vector<T> t(n);
    int rightToLeft = 0;
    for (qsizetype i = 0; i < n; ++i) {
        switch (QChar::direction(in[i])) {
        case QChar::DirL:
            t[i] = L;
            break;
        case QChar::DirR:
            t[i] = R;
            break;
        case QChar::DirAL:
            t[i] = AL;
            break;
        case QChar::DirEN:
            t[i] = EN;
            break;
        case QChar::DirAN:
            t[i] = AN;
            break;
        case QChar::DirES:
            t[i] = ES;
            break;
        case QChar::DirET:
            t[i] = ET;
            break;
        case QChar::DirCS:
            t[i] = CS;
            break;
        case QChar::DirNSM:
        case QChar::DirBN:
            t[i] = NSM;
            break;
        case QChar::DirWS:
        case QChar::DirS:
        case QChar::DirB:
            t[i] = WS;
            break;
        default:
            t[i] = ON;
        }
        if (t[i] == R || t[i] == AL || t[i] == AN)
            ++rightToLeft;
    }
    QList<char32_t> out = in;
    if (rightToLeft == 0)
        return out;
    // pdf.js takes a line for left to right when under 30 % of it is right to left (and it is
    // longer than four characters); PDFium agrees on every line the layer writes.
    const int base = rightToLeft * 10 < n * 3 && n > 4 ? 0 : 1;
    const T sor = base ? R : L;
    // W1
    for (qsizetype i = 0; i < n; ++i)
        if (t[i] == NSM)
            t[i] = i ? t[i - 1] : sor;
    // W2, W3
    T strong = sor;
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] == EN && strong == AL && arabicNumbers)
            t[i] = AN;
        if (t[i] == L || t[i] == R || t[i] == AL)
            strong = t[i];
    }
    for (T& c : t)
        if (c == AL)
            c = R;
    // W4
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (t[i] == ES && t[i - 1] == EN && t[i + 1] == EN)
            t[i] = EN;
        else if (t[i] == CS && (t[i - 1] == EN || t[i - 1] == AN) && t[i + 1] == t[i - 1])
            t[i] = t[i - 1];
    }
    // W5
    for (qsizetype i = 0; i < n;) {
        if (t[i] != ET) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && t[j] == ET)
            ++j;
        if ((i > 0 && t[i - 1] == EN) || (j < n && t[j] == EN))
            for (qsizetype k = i; k < j; ++k)
                t[k] = EN;
        i = j;
    }
    // W6, W7
    strong = sor;
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] == ES || t[i] == ET || t[i] == CS)
            t[i] = ON;
        if (t[i] == EN && strong == L)
            t[i] = L;
        if (t[i] == L || t[i] == R)
            strong = t[i];
    }
    // N1, N2: numbers count as right to left beside neutrals.
    const auto direction = [](T c) { return c == L ? L : R; };
    for (qsizetype i = 0; i < n;) {
        if (t[i] != WS && t[i] != ON) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && (t[j] == WS || t[j] == ON))
            ++j;
        const T before = i > 0 ? direction(t[i - 1]) : sor;
        const T after = j < n ? direction(t[j]) : sor;
        const T resolved = before == after ? before : sor;
        for (qsizetype k = i; k < j; ++k)
            t[k] = resolved;
        i = j;
    }
    // I1, I2
    std::vector<int> level(n);
    int highest = base;
    for (qsizetype i = 0; i < n; ++i) {
        if (base == 0)
            level[i] = t[i] == R ? 1 : t[i] == AN || t[i] == EN ? 2 : 0;
        else
            level[i] = t[i] == R ? 1 : 2;
        highest = qMax(highest, level[i]);
    }
    // L2
    for (int l = highest; l >= 1; --l)
        for (qsizetype i = 0; i < n;) {
            if (level[i] < l) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && level[j] >= l)
                ++j;
            std::reverse(out.data() + i, out.data() + j);
            std::reverse(level.begin() + i, level.begin() + j);
            i = j;
        }
    return out;
}

} // namespace

QList<char32_t> visualOrder(const QString& line)
{
    // The readers reorder what is drawn as if it were stored: the order drawn is the one that they
    // reorder back to the line. Rule W2 looks back to the letters before a number, which the
    // visual order may move behind it: then the order made without that rule is the one.
    const QList<uint> units = line.toUcs4();
    const QList<char32_t> stored(units.cbegin(), units.cend());
    const QList<char32_t> drawn = reordered(stored, true);
    if (reordered(drawn, true) == stored)
        return drawn;
    const QList<char32_t> other = reordered(stored, false);
    if (reordered(other, true) == stored)
        return other;
    // Else a left-to-right mark before each such number keeps it from the letters before it (both
    // readers take the mark as a left-to-right letter).
    QList<char32_t> marked;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const auto d = QChar::direction(stored[i]);
        if (d == QChar::DirEN && (i == 0 || QChar::direction(stored[i - 1]) != QChar::DirEN))
            marked << LeftToRightMark;
        marked << stored[i];
    }
    const QList<char32_t> markedDrawn = reordered(marked, true);
    return reordered(markedDrawn, true) == marked ? markedDrawn : drawn;
}

QList<char32_t> pdfiumOrder(const QString& line)
{
    // PDFium cuts a line into runs of left-to-right letters, numbers, right-to-left letters and
    // neutrals; when right-to-left runs are at least as many as left-to-right ones it takes the
    // runs from the last, and it turns (and mirrors) each right-to-left run and each neutral one
    // that follows right-to-left text. The text it is given is made so that this gives the line.
    enum Class { Left, Number, Right, Neutral };
    const auto classOf = [](char32_t c) {
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return Left;
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirAN:
        case QChar::DirCS:
            return Number;
        case QChar::DirR:
        case QChar::DirAL:
            return Right;
        default:
            return Neutral;
        }
    };
    struct Run {
        Class kind;
        QList<char32_t> chars;
    };
    QList<Run> runs;
    for (uint c : line.toUcs4()) {
        const Class k = classOf(c);
        if (runs.isEmpty() || runs.last().kind != k)
            runs.append(Run{k, {}});
        runs.last().chars << c;
    }
    qsizetype rightRuns = 0, leftRuns = 0;
    for (const Run& r : runs) {
        rightRuns += r.kind == Right;
        leftRuns += r.kind == Left;
    }
    const bool rightToLeft = rightRuns > 0 && rightRuns >= leftRuns;
    bool current = rightToLeft;
    for (Run& r : runs) {
        if (r.kind == Right || (r.kind == Neutral && current)) {
            current = true;
            std::reverse(r.chars.begin(), r.chars.end());
            for (char32_t& c : r.chars)
                c = QChar::mirroredChar(c);
        } else if (r.kind != Number) {
            current = false;
        }
    }
    if (rightToLeft)
        std::reverse(runs.begin(), runs.end());
    QList<char32_t> out;
    for (const Run& r : std::as_const(runs))
        out.append(r.chars);
    return out;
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
    int object = -1;
    for (const PlacedObject& o : page.objects) {
        ++object;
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
            l.object = object;
            out << l;
        }
    }
    return out;
}

Layer::Layer(double pxToPt, double pageHeightPt) : m_scale(pxToPt), m_pageHeight(pageHeightPt) {}

Layer::Code Layer::codeFor(char32_t c)
{
    if (c < m_nearCodes.size() && m_nearCodes[c].code)
        return m_nearCodes[c];
    if (auto it = m_codes.constFind(c); it != m_codes.constEnd())
        return *it;
    if (m_fonts.isEmpty() || m_fonts.last().size() == 255)
        m_fonts.append(QList<char32_t>());
    m_fonts.last() << c;
    const Code code{int(m_fonts.size() - 1), int(m_fonts.last().size())};
    if (c < m_nearCodes.size())
        m_nearCodes[c] = code;
    else
        m_codes.insert(c, code);
    return code;
}

const Layer::Orders& Layer::ordersFor(const QString& text, bool rightToLeftPage)
{
    QHash<QString, Orders>& known = m_orders[rightToLeftPage];
    if (auto it = known.constFind(text); it != known.constEnd())
        return *it;
    Orders o;
    o.placed = placementOrder(text, rightToLeftPage);
    o.visual = visualOrder(text);
    o.pdfium = pdfiumOrder(text);
    o.shared = o.placed == o.pdfium;
    if (o.pdfium == o.visual)
        o.pdfium.clear();
    const QList<uint> units = text.toUcs4();
    o.stored = QList<char32_t>(units.cbegin(), units.cend());
    return *known.insert(text, std::move(o));
}

namespace {

// What a line says and where: lines alike in these are written alike (on pages of either
// direction alike, as the forms are told apart by what they draw).
QByteArray lineKey(const Line& l)
{
    QByteArray key = l.text.toUtf8();
    const double values[] = {l.toPage.m11(), l.toPage.m12(), l.toPage.m21(), l.toPage.m22(), l.toPage.dx(),
                             l.toPage.dy(),  l.left,         l.right,        l.fontPx};
    key.append(reinterpret_cast<const char*>(values), sizeof values);
    return key;
}

} // namespace

std::vector<Layer::PageText> Layer::pagesText(const QList<QList<Line>>& pages)
{
    // pdf.js reads what is drawn in the page's content; PDFium and poppler read a span's
    // ActualText in place of what it draws. A line that poppler and PDFium take in the same order
    // (most of a Persian page) is written once there, for all three; the others are drawn in the
    // layer that is off (poppler leaves it out) and written again for poppler in the annotation.
    // PDFium's order goes in an ActualText only where what is drawn does not give it.
    enum { Shared, Apart, Poppler, Stored, Readers };
    struct PageLines {
        Lines lines[Readers];
        QList<QByteArray> keys[Readers];
    };
    std::vector<PageLines> all(pages.size());
    // An object's lines go into forms together or not at all: pdf.js sees no line end between
    // a form and what is drawn before it.
    QHash<QByteArray, int> met;
    std::vector<QList<QByteArray>> objectKeys(pages.size());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QList<QByteArray>& keys = objectKeys[p];
        for (const Line& l : pages[p]) {
            if (l.object >= keys.size())
                keys.resize(l.object + 1);
            keys[l.object] += lineKey(l);
        }
        for (const QByteArray& key : std::as_const(keys))
            if (!key.isEmpty())
                ++met[key];
    }
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QStringList texts;
        for (const Line& l : pages[p])
            texts << l.text;
        const bool rightToLeft = readsRightToLeft(texts);
        PageLines& own = all[p];
        const auto add = [&own](int reader, OrderedLine line, const QByteArray& key) {
            own.lines[reader].append(std::move(line));
            own.keys[reader].append(key);
        };
        for (const Line& l : pages[p]) {
            const Orders& o = ordersFor(l.text, rightToLeft);
            const QByteArray& key = objectKeys[p][l.object];
            if (o.shared) {
                add(Shared, {&l, o.visual, o.pdfium}, key);
            } else {
                add(Apart, {&l, o.visual, o.pdfium}, key);
                add(Poppler, {&l, o.placed, {}}, key);
            }
            add(Stored, {&l, o.stored, {}}, key);
        }
    }
    // Render mode 7 adds to the clip, which paints nothing and which MuPDF does not extract; the
    // graphics state around it (a form's own, or q and Q) keeps the clip from what follows.
    // MuPDF's copy is drawn in mode 3, which it extracts.
    static const char* const modes[Readers] = {"7", "7", "7", "3"};
    std::vector<std::array<QList<Run>, Readers>> cut(pages.size());
    QHash<QByteArray, int> uses;
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (int r = 0; r < Readers; ++r) {
            QList<bool> repeated;
            for (const QByteArray& key : std::as_const(all[p].keys[r]))
                repeated << (met.value(key) > 1);
            cut[p][r] = runs(all[p].lines[r], repeated, modes[r]);
            for (const Run& run : std::as_const(cut[p][r]))
                if (run.repeated)
                    ++uses[run.text];
        }
    std::vector<PageText> out(pages.size());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        PageText& page = out[p];
        page.page = drawn(cut[p][Shared], uses, page.pageForms);
        if (!cut[p][Apart].isEmpty())
            page.page += "/OC /KTo BDC\n" + drawn(cut[p][Apart], uses, page.pageForms) + "EMC\n";
        page.poppler = drawn(cut[p][Poppler], uses, page.annotationForms);
        page.mupdf = drawn(cut[p][Stored], uses, page.annotationForms);
    }
    return out;
}

QList<Layer::Run> Layer::runs(const Lines& lines, const QList<bool>& repeated, const char* mode)
{
    QList<Run> out;
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype j = i;
        while (j < lines.size() && repeated[j] == repeated[i])
            ++j;
        out.append({"BT " + QByteArray(mode) + " Tr\n" + text(lines.mid(i, j - i)) + "ET\n", repeated[i]});
        i = j;
    }
    return out;
}

QByteArray Layer::drawn(const QList<Run>& runs, const QHash<QByteArray, int>& uses, QList<int>& forms)
{
    QByteArray s;
    for (const Run& run : runs) {
        if (!run.repeated || uses.value(run.text) < 2) {
            s += "q " + run.text + "Q\n";
            continue;
        }
        auto it = m_formNumbers.constFind(run.text);
        if (it == m_formNumbers.constEnd()) {
            it = m_formNumbers.insert(run.text, int(m_forms.size()));
            m_forms << run.text;
        }
        if (!forms.contains(*it))
            forms << *it;
        s += "/KX" + QByteArray::number(*it) + " Do\n";
    }
    return s;
}

QByteArray Layer::text(const Lines& lines)
{
    // Font, size, scaling and an upright line's start are written only when they change, the
    // start as a move from the line before: the layer is a good part of the file.
    QByteArray s;
    int font = -1;
    QByteArray size, scaling;
    bool upright = false;
    QPointF last;
    for (const auto& [line, chars, actual] : lines) {
        const Line& l = *line;
        // Even steps, at most half the type size, centred on the line's glyphs: wide gaps would
        // read as separate columns, and the characters stay inside the object's box.
        const double width = l.right - l.left;
        const double step = qMin(width / chars.size(), l.fontPx * Advance / 1000.0);
        const double start = l.left + (width - step * chars.size()) / 2;
        const QPointF o = l.toPage.map(QPointF(start, 0));
        const QPointF along = l.toPage.map(QPointF(start + 1, 0)) - o;
        const QPointF up = l.toPage.map(QPointF(start, -1)) - o;
        QByteArray lineScaling;
        appendNumber(lineScaling, 100 * step * 1000 / (Advance * l.fontPx));
        if (lineScaling != scaling) {
            scaling = lineScaling;
            s += scaling;
            s += " Tz\n";
        }
        // Hundredths of a point are finer than any reader places a character.
        const QPointF at(qRound64(o.x() * m_scale * 100) / 100.0,
                         qRound64((m_pageHeight - o.y() * m_scale) * 100) / 100.0);
        const bool straight = qFuzzyCompare(along.x(), 1.0) && qAbs(along.y()) < 1e-9 &&
                              qAbs(up.x()) < 1e-9 && qFuzzyCompare(up.y(), -1.0);
        const auto numbers = [&s](std::initializer_list<double> values, const char* op) {
            for (double v : values) {
                appendNumber(s, v);
                s += ' ';
            }
            s += op;
        };
        if (straight && upright)
            numbers({at.x() - last.x(), at.y() - last.y()}, "Td\n");
        else
            numbers({along.x(), -along.y(), up.x(), -up.y(), at.x(), at.y()}, "Tm\n");
        upright = straight;
        last = at;
        QByteArray lineSize;
        appendNumber(lineSize, l.fontPx * m_scale);
        if (!actual.isEmpty()) {
            // UTF-16 in a literal string: half the size of hex.
            QByteArray utf16 = "\xFE\xFF";
            for (char32_t c : actual)
                for (QChar unit : QString::fromUcs4(&c, 1)) {
                    utf16 += char(unit.unicode() >> 8);
                    utf16 += char(unit.unicode() & 0xFF);
                }
            s += "/Span << /ActualText ";
            appendLiteral(s, utf16.constData(), utf16.size());
            s += " >> BDC\n";
        }
        // A line's codes, shown a font at a time.
        QVarLengthArray<char, 512> codes;
        const auto flush = [&] {
            if (codes.isEmpty())
                return;
            appendLiteral(s, codes.constData(), codes.size());
            s += " Tj\n";
            codes.clear();
        };
        for (char32_t c : chars) {
            const Code code = codeFor(c);
            if (code.font != font || lineSize != size) {
                flush();
                font = code.font;
                size = lineSize;
                s += "/KT";
                s += QByteArray::number(font);
                s += ' ';
                s += size;
                s += " Tf\n";
            }
            codes.append(char(code.code));
        }
        flush();
        if (!actual.isEmpty())
            s += "EMC\n";
    }
    return s;
}

QList<QByteArray> Layer::fontObjects(int first) const
{
    // One empty glyph serves every code. Its box (d1, the font's box) is what PDFium takes for
    // the character's: without one it leaves rotated characters out.
    const QByteArray advance = QByteArray::number(Advance);
    QList<QByteArray> objects{stream(advance + " 0 0 -250 " + advance + " 750 d1")};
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
