#include "data/report/pdftext.h"

#include "data/report/paint.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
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

// pdf.js's reading of one of its text items (what is drawn one character after another until a
// change of font or size, a form or a marked-content operator ends it), as it was seen to read
// them: format characters (joiners, direction marks) left out, then its own simplified reordering.
// It classes by its own tables (right to left only in the Hebrew and Arabic blocks, everything
// else above Latin-1 a left-to-right letter), takes an item for left to right when under 30 % of
// it is right to left (and it is longer than four), resolves a run of neutrals by the character
// before it and the one after the strong character that follows it, and drops '<' and '>' from an
// item with right-to-left text.
namespace pdfjs {

enum Type : char { L, R, AL, EN, AN, ES, ET, CS, NSM, ON, Other };

bool leftOut(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

Type typeOf(char32_t c)
{
    if (c <= 0xFF || (c >= 0x600 && c <= 0x6FF)) {
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return L;
        case QChar::DirR:
            return R;
        case QChar::DirAL:
            return AL;
        case QChar::DirEN:
            return EN;
        case QChar::DirAN:
            return AN;
        case QChar::DirES:
            return ES;
        case QChar::DirET:
            return ET;
        case QChar::DirCS:
            return CS;
        case QChar::DirNSM:
            return NSM;
        case QChar::DirWS:
        case QChar::DirON:
            return ON;
        default:
            return Other; // separators and controls, which it never resolves
        }
    }
    if (c >= 0x590 && c <= 0x5F4)
        return R;
    if ((c >= 0x700 && c <= 0x8AC) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return AL;
    return L;
}

// The level of each character of an item (none left out); empty when it has nothing right to
// left, which it leaves as it is. Without arabicNumbers, a European number after Arabic letters
// stays one (which pdf.js does not do; a line's drawn order may need it).
std::vector<int> levels(const QList<char32_t>& chars, bool arabicNumbers)
{
    const qsizetype n = chars.size();
    std::vector<Type> t(n);
    qsizetype rightToLeft = 0;
    qsizetype units = 0; // it counts UTF-16 units
    for (qsizetype i = 0; i < n; ++i) {
        t[i] = typeOf(chars[i]);
        rightToLeft += t[i] == R || t[i] == AL || t[i] == AN;
        units += chars[i] > 0xFFFF ? 2 : 1;
    }
    if (rightToLeft == 0)
        return {};
    const int base = rightToLeft * 10 < units * 3 && units > 4 ? 0 : 1;
    const Type sor = base ? R : L;
    // W1: a mark takes the type before it.
    Type last = sor;
    for (Type& c : t) {
        if (c == NSM)
            c = last;
        else
            last = c;
    }
    // W2, W3: a European number after Arabic letters is an Arabic one.
    last = sor;
    for (Type& c : t) {
        if (c == EN && last == AL && arabicNumbers)
            c = AN;
        else if (c == R || c == L || c == AL)
            last = c;
    }
    for (Type& c : t)
        if (c == AL)
            c = R;
    // W4: a separator between two numbers of a kind.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (t[i] == ES && t[i - 1] == EN && t[i + 1] == EN)
            t[i] = EN;
        if (t[i] == CS && (t[i - 1] == EN || t[i - 1] == AN) && t[i + 1] == t[i - 1])
            t[i] = t[i - 1];
    }
    // W5, W6: terminators beside a European number, the other separators neutral.
    for (qsizetype i = 0; i < n; ++i)
        if (t[i] == EN) {
            for (qsizetype j = i - 1; j >= 0 && t[j] == ET; --j)
                t[j] = EN;
            for (qsizetype j = i + 1; j < n && t[j] == ET; ++j)
                t[j] = EN;
        }
    for (Type& c : t)
        if (c == ES || c == ET || c == CS)
            c = ON;
    // W7: a European number after left-to-right letters is one of them.
    last = sor;
    for (Type& c : t) {
        if (c == EN && last == L)
            c = L;
        else if (c == R || c == L)
            last = c;
    }
    // N1, N2: neutrals take the direction on both sides where it is alike (for the side after
    // them it looks one character past the next), else the item's; numbers count as right to left.
    const auto strong = [](Type c) { return c == L ? L : R; };
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] != ON)
            continue;
        qsizetype end = i + 1;
        while (end < n && t[end] == ON)
            ++end;
        const Type before = strong(i > 0 ? t[i - 1] : sor);
        const Type after = strong(end + 1 < n ? t[end + 1] : sor);
        if (before == after)
            std::fill(t.begin() + i, t.begin() + end, before);
        i = end - 1;
    }
    // I1, I2
    std::vector<int> level(n, base);
    for (qsizetype i = 0; i < n; ++i) {
        const Type c = t[i] == ON ? sor : t[i];
        if (base == 0)
            level[i] += c == R ? 1 : c == AN || c == EN ? 2 : 0;
        else
            level[i] += c == L || c == AN || c == EN;
    }
    return level;
}

// L2: from the highest level to the lowest odd one present (none: nothing), each run at that
// level or above turned.
void turnRuns(QList<char32_t>& chars, const std::vector<int>& level)
{
    int highest = -1, lowestOdd = 99;
    for (int l : level) {
        highest = qMax(highest, l);
        if (l % 2)
            lowestOdd = qMin(lowestOdd, l);
    }
    const qsizetype n = chars.size();
    for (int l = highest; l >= lowestOdd; --l)
        for (qsizetype i = 0; i < n;) {
            if (level[i] < l) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && level[j] >= l)
                ++j;
            std::reverse(chars.begin() + i, chars.begin() + j);
            i = j;
        }
}

// The characters pdf.js keeps, format characters left out.
QList<char32_t> withoutLeftOut(const QList<char32_t>& in)
{
    QList<char32_t> out;
    out.reserve(in.size());
    for (char32_t c : in)
        if (!leftOut(c))
            out << c;
    return out;
}

QList<char32_t> read(const QList<char32_t>& item)
{
    QList<char32_t> chars = withoutLeftOut(item);
    const std::vector<int> level = levels(chars, true);
    if (level.empty())
        return chars;
    turnRuns(chars, level);
    chars.removeIf([](char32_t c) { return c == '<' || c == '>'; });
    return chars;
}

// A line reordered by those rules, its format characters kept and moved with the character before
// them: the order in which to draw a line whose reading the same rules turn back.
QList<char32_t> reordered(const QList<char32_t>& stored, bool arabicNumbers)
{
    const QList<char32_t> kept = withoutLeftOut(stored);
    const std::vector<int> keptLevel = levels(kept, arabicNumbers);
    if (keptLevel.empty())
        return stored;
    std::vector<int> level(stored.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < stored.size(); ++i)
        level[i] = keptLevel[leftOut(stored[i]) ? qMax<qsizetype>(k - 1, 0) : k++];
    QList<char32_t> out = stored;
    turnRuns(out, level);
    return out;
}

// What pdf.js reads from drawn cut into items before each of cuts: each item on its own, and a
// space drawn next to a cut as an item of its own between them.
QList<char32_t> readItems(const QList<char32_t>& drawn, const QList<qsizetype>& cuts)
{
    QList<char32_t> out;
    qsizetype from = 0;
    for (qsizetype k = 0; k <= cuts.size(); ++k) {
        const qsizetype to = k < cuts.size() ? cuts[k] : drawn.size();
        QList<char32_t> item = drawn.mid(from, to - from);
        const bool before = !item.isEmpty() && item.first() == ' ';
        const bool after = item.size() > 1 && item.last() == ' ';
        if (before)
            item.removeFirst();
        if (after)
            item.removeLast();
        if (before)
            out << ' ';
        out.append(read(item));
        if (after)
            out << ' ';
        from = to;
    }
    return out;
}

// The fewest cuts of drawn into items that pdf.js reads as target; none found: false.
bool cutsFor(const QList<char32_t>& drawn, const QList<char32_t>& target, QList<qsizetype>* cuts)
{
    const qsizetype n = drawn.size();
    // Where each place in drawn is in what is read (format characters are left out), and sums of
    // a hash of the characters before each place in both, which tell where they hold the same.
    const auto hash = [](char32_t c) {
        quint64 h = (c + 1) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    };
    std::vector<qsizetype> at(n + 1, 0);
    std::vector<quint64> drawnSum(n + 1, 0), targetSum(target.size() + 1, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const bool kept = !leftOut(drawn[i]);
        at[i + 1] = at[i] + kept;
        drawnSum[i + 1] = drawnSum[i] + (kept ? hash(drawn[i]) : 0);
    }
    if (at[n] != target.size())
        return false;
    for (qsizetype i = 0; i < target.size(); ++i)
        targetSum[i + 1] = targetSum[i] + hash(target[i]);
    constexpr int None = std::numeric_limits<int>::max();
    std::vector<int> items(n + 1, None);
    std::vector<qsizetype> from(n + 1, 0);
    items[0] = 0;
    // A cut goes before a character that is read and of another type than the one before it
    // (not inside a word), where what is drawn before it holds the characters read before it.
    std::vector<qsizetype> places{0};
    Type before = Other;
    for (qsizetype i = 0; i < n; ++i) {
        if (leftOut(drawn[i]))
            continue;
        const Type type = typeOf(drawn[i]);
        if (i > 0 && type != before && drawnSum[i] == targetSum[at[i]])
            places.push_back(i);
        before = type;
    }
    places.push_back(n);
    for (qsizetype i : places) {
        for (qsizetype k : places) {
            if (k >= i)
                break;
            if (items[k] == None || items[k] + 1 >= items[i])
                continue;
            if (readItems(drawn.mid(k, i - k), {}) == target.mid(at[k], at[i] - at[k])) {
                items[i] = items[k] + 1;
                from[i] = k;
            }
        }
    }
    if (items[n] == None)
        return false;
    cuts->clear();
    for (qsizetype i = from[n]; i > 0; i = from[i])
        cuts->prepend(i);
    return true;
}

} // namespace pdfjs

} // namespace

PdfJsOrder pdfjsOrder(const QString& line)
{
    // The order drawn is the one that pdf.js reorders back to the line. Rule W2 looks back to the
    // letters before a number, which the drawn order may move behind it: then the order made
    // without that rule may be the one. Where no order of one item reads back (a number after
    // right-to-left words in a left-to-right line is read with the text before those words), the
    // line is cut into items that each read back on their own.
    const QList<uint> units = line.toUcs4();
    const QList<char32_t> stored(units.cbegin(), units.cend());
    QList<char32_t> target;
    target.reserve(stored.size());
    for (char32_t c : stored)
        if (!pdfjs::leftOut(c))
            target << c;
    const QList<char32_t> orders[] = {pdfjs::reordered(stored, true), pdfjs::reordered(stored, false)};
    for (const QList<char32_t>& drawn : orders)
        if (pdfjs::read(drawn) == target)
            return {drawn, {}};
    for (const QList<char32_t>& drawn : orders) {
        QList<qsizetype> cuts;
        if (pdfjs::cutsFor(drawn, target, &cuts))
            return {drawn, cuts};
    }
    return {orders[0], {}};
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
    PdfJsOrder pdfjs = pdfjsOrder(text);
    o.visual = std::move(pdfjs.drawn);
    o.cuts = std::move(pdfjs.cuts);
    o.pdfium = pdfiumOrder(text);
    // A line cut into items for pdf.js carries PDFium's order in an ActualText even where what is
    // drawn gives it, and poppler's order apart.
    o.shared = o.placed == o.pdfium && o.cuts.isEmpty();
    if (o.pdfium == o.visual && o.cuts.isEmpty())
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
                add(Shared, {&l, o.visual, o.pdfium, o.cuts}, key);
            } else {
                add(Apart, {&l, o.visual, o.pdfium, o.cuts}, key);
                add(Poppler, {&l, o.placed, {}, {}}, key);
            }
            add(Stored, {&l, o.stored, {}, {}}, key);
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
    for (const OrderedLine& ordered : lines) {
        const Line& l = *ordered.line;
        const QList<char32_t>& chars = ordered.drawn;
        const QList<char32_t>& actual = ordered.actualText;
        const QList<qsizetype>& cuts = ordered.cuts;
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
        // PDFium gives a span's ActualText again for each text object in it, and leaves out one
        // whose ActualText has no printable character: a line cut for pdf.js has the whole
        // ActualText on its first part, and a padding character on each of the others.
        const auto openSpan = [&](bool first) {
            if (!first) {
                s += "/Span << /ActualText (\\376\\377\\000\\200) >> BDC\n";
                return;
            }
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
        };
        if (!actual.isEmpty())
            openSpan(true);
        // A line's codes, shown a font at a time.
        QVarLengthArray<char, 512> codes;
        const auto flush = [&] {
            if (codes.isEmpty())
                return;
            appendLiteral(s, codes.constData(), codes.size());
            s += " Tj\n";
            codes.clear();
        };
        qsizetype nextCut = 0;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            if (nextCut < cuts.size() && cuts[nextCut] == i) {
                // pdf.js ends its text item at marked content.
                flush();
                s += "EMC\n";
                openSpan(false);
                ++nextCut;
            }
            const Code code = codeFor(chars[i]);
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
