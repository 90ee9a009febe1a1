/*
 * Takes finished PDF bytes apart and puts them together again: it merges several PDFs into one,
 * then extends the result with text layers, fonts, names and a title. Reader finds the objects
 * through the cross-reference table, and both join and finish work on the raw text it returns. The
 * expected order is join, then firstNewObject on the joined bytes so that the caller can number
 * its fonts and forms, then finish on those same bytes. The stream builders in between (afterPage,
 * annotationText, formObject) prepare pieces that finish places by page or by number. Input that
 * does not have the expected shape ends in an AppError.
 */
#include "data/report/pdffile.h"

#include "data/common/apperror.h"
#include "data/report/deflate.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace report::pdffile {

namespace {

// Being noreturn lets the callers go on after a failed check without returning a dummy value.
[[noreturn]] void malformed(const char* what)
{
    throw AppError(QStringLiteral("ساختار فایل PDF شناخته نشد (%1).").arg(QLatin1String(what)));
}

// The objects of a PDF with one classic cross-reference table, as QPdfWriter writes it.
class Reader {
public:
    // The last table alone is read and no /Prev is followed, so the input must be a file whose
    // last table lists every object, as the output of join does and that of finish does not. The
    // table can be read only after m_xref is set.
    explicit Reader(const QByteArray& pdf) : m_pdf(pdf)
    {
        // Both words are sought from the end, because the trailer closes the file and compressed
        // data before it may hold the same bytes by chance.
        const qsizetype at = pdf.lastIndexOf("startxref");
        const qsizetype trailer = pdf.lastIndexOf("trailer");
        if (at < 0 || trailer < 0 || trailer > at)
            malformed("trailer");
        const QByteArray dict = pdf.mid(trailer, at - trailer);
        m_size = intAfter(dict, "/Size");
        m_root = refAfter(dict, "/Root");
        // 0 stands for a file without an info dictionary; object 0 is the head of the free list
        // and can't be a real one.
        m_info = dict.contains("/Info") ? refAfter(dict, "/Info") : 0;
        // Skips the nine letters of "startxref" and takes the first line after it:
        // "\n12345\n%%EOF" gives 12345. Text that is no number gives 0, and readTable then rejects
        // the file because no "xref" stands there.
        m_xref = pdf.mid(at + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong();
        readTable(trailer);
    }

    int size() const { return m_size; }
    const QHash<int, qint64>& offsets() const { return m_offsets; }
    int root() const { return m_root; }
    int info() const { return m_info; }
    qint64 xref() const { return m_xref; }

    // The object's text up to its stream or its end.
    QByteArray object(int number) const
    {
        // The offset points at the "12 0 obj" header. A number the table does not list falls back
        // to -1 and is rejected.
        const qint64 at = m_offsets.value(number, -1);
        if (at < 0 || at >= m_pdf.size())
            malformed("object");
        const qsizetype begin = m_pdf.indexOf("obj", at);
        qsizetype end = m_pdf.indexOf("endobj", begin);
        const qsizetype stream = m_pdf.indexOf("stream", begin);
        if (begin < 0 || end < 0)
            malformed("object");
        // For a stream object only the dictionary is returned. This also covers an "endobj" that
        // happens to occur within the data, since "stream" comes before it.
        if (stream >= 0 && stream < end)
            end = stream;
        return m_pdf.mid(begin + 3, end - begin - 3).trimmed();
    }

    // The data of a stream object as stored.
    QByteArray streamData(int number) const
    {
        // The data ends at the first "endstream", without a look at /Length, which suits plain
        // text; finish asks for it only for character maps that have no filter.
        const qint64 at = m_offsets.value(number, -1);
        const qsizetype begin = at < 0 ? -1 : m_pdf.indexOf("stream", at);
        const qsizetype end = begin < 0 ? -1 : m_pdf.indexOf("endstream", begin);
        if (begin < 0 || end < 0)
            malformed("stream");
        // Steps over the word "stream" and its line end, either CR LF or LF alone, neither of
        // which belongs to the data.
        qsizetype from = begin + 6;
        if (m_pdf.at(from) == '\r')
            ++from;
        if (m_pdf.at(from) == '\n')
            ++from;
        return m_pdf.mid(from, end - from);
    }

    // Takes the first place where the key is followed by white space and digits, so the same word
    // used in another role is passed over.
    static int intAfter(const QByteArray& text, const char* key)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(QLatin1String(key)) + QStringLiteral("\\s+(\\d+)"))
                .match(QLatin1String(text));
        if (!m.hasMatch())
            malformed(key);
        return m.captured(1).toInt();
    }

    // Matches generation 0 only. "/Type /Pages" is no match for the key "/Pages", while "/Pages 2
    // 0 R" gives 2.
    static int refAfter(const QByteArray& text, const char* key)
    {
        const QRegularExpressionMatch m = QRegularExpression(QRegularExpression::escape(QLatin1String(key)) +
                                                             QStringLiteral("\\s+(\\d+)\\s+0\\s+R"))
                                              .match(QLatin1String(text));
        if (!m.hasMatch())
            malformed(key);
        return m.captured(1).toInt();
    }

    // Every "n 0 R" in text.
    static QList<int> refs(const QByteArray& text)
    {
        QList<int> out;
        static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+0\\s+R"));
        for (const QRegularExpressionMatch& m : ref.globalMatch(QLatin1String(text)))
            out << m.captured(1).toInt();
        return out;
    }

private:
    void readTable(qsizetype trailer)
    {
        // Runs of white space become single blanks, so line ends and the padding of the entries
        // don't matter.
        const QList<QByteArray> tokens = m_pdf.mid(m_xref, trailer - m_xref).simplified().split(' ');
        if (tokens.value(0) != "xref")
            malformed("xref");
        // Each subsection is a first number and a count, then three tokens an entry. In "xref 0 2
        // 0000000000 65535 f 0000000015 00000 n" the free entry 0 is passed over and object 1 is
        // stored at offset 15.
        for (qsizetype i = 1; i + 1 < tokens.size();) {
            const int first = tokens[i].toInt();
            const int count = tokens[i + 1].toInt();
            i += 2;
            for (int k = 0; k < count && i + 2 < tokens.size(); ++k, i += 3)
                if (tokens[i + 2] == "n")
                    m_offsets.insert(first + k, tokens[i].toLongLong());
        }
    }

    // A reference, not a copy: the bytes must outlive the Reader.
    const QByteArray& m_pdf;
    int m_size = 0;
    int m_root = 0;
    int m_info = 0;
    qint64 m_xref = 0;
    QHash<int, qint64> m_offsets;
};

// A text string: plain ASCII as a literal, anything else as UTF-16 with its byte-order mark, in
// hex, where nothing needs escaping.
QByteArray textString(const QString& s)
{
    // The ranges leave out both parentheses and the backslash, the characters a literal would have
    // to escape. "Kestrova" becomes (Kestrova), while "A(1)" goes to hex as
    // <FEFF0041002800310029>. An empty string gives ().
    static const QRegularExpression plain(QStringLiteral("^[ -'*-\\[\\]-~]*$"));
    if (plain.match(s).hasMatch())
        return '(' + s.toLatin1() + ')';
    QByteArray bytes("\xFE\xFF");
    // High byte first, to agree with the mark. Characters beyond the basic plane are already two
    // units in a QString and need no special case.
    for (QChar c : s) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// Walks the page tree depth first, so the result is in reading order. A node without /Kids counts
// as a page.
QList<int> pageObjects(const Reader& pdf, int node, int depth = 0)
{
    // Turns a tree that refers back to itself into an error instead of endless recursion.
    if (depth > 32)
        malformed("pages");
    const QByteArray body = pdf.object(node);
    if (!body.contains("/Kids"))
        return {node};
    const qsizetype open = body.indexOf('[', body.indexOf("/Kids"));
    const qsizetype close = body.indexOf(']', open);
    if (open < 0 || close < 0)
        malformed("kids");
    QList<int> out;
    for (int kid : Reader::refs(body.mid(open, close - open)))
        out << pageObjects(pdf, kid, depth + 1);
    return out;
}

// The entries of a dictionary-valued key: the text between its "<<" and the matching ">>".
QByteArray innerDict(const QByteArray& body, const char* key, qsizetype* begin = nullptr)
{
    const qsizetype at = body.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype open = body.indexOf("<<", at);
    // The first ">>" ends the entries, so the value must be a flat dictionary, such as names with
    // references.
    const qsizetype close = body.indexOf(">>", open);
    if (open < 0 || close < 0)
        malformed(key);
    // The position just after "<<", where callers insert entries of their own. It is left
    // untouched when the key is missing, so callers set it to -1 beforehand.
    if (begin)
        *begin = open + 2;
    return body.mid(open + 2, close - open - 2);
}

// Six capital letters from the subset's own widths, so that different subsets of one face do not
// share a name when files are merged.
QByteArray subsetTag(const QByteArray& descendant)
{
    // The hash only spreads the text over the alphabet: a byte of 27 leaves 1 and gives B. The
    // same descendant text gives the same tag on every run.
    const QByteArray hash = QCryptographicHash::hash(descendant, QCryptographicHash::Md5);
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + quint8(hash[i]) % 26);
    return tag;
}

// The name comes back without its slash, or empty when the key is missing or its value is not a
// name.
QByteArray nameAfter(const QByteArray& body, const char* key)
{
    const QRegularExpressionMatch m = QRegularExpression(QRegularExpression::escape(QLatin1String(key)) +
                                                         QStringLiteral("\\s*/([^\\s/<>\\[\\]()]+)"))
                                          .match(QLatin1String(body));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// Matches the key and name with exactly one blank between them; a body spelt otherwise comes back
// unchanged.
QByteArray withName(QByteArray body, const char* key, const QByteArray& from, const QByteArray& to)
{
    return body.replace(QByteArray(key) + " /" + from, QByteArray(key) + " /" + to);
}

// Type 0 fonts whose names lack the subset tag their descriptors carry get it in all three places.
void nameSubsets(const Reader& pdf, const QList<int>& fonts, QMap<int, QByteArray>& changed)
{
    static const QRegularExpression tagged(QStringLiteral("^[A-Z]{6}\\+"));
    for (int font : fonts) {
        const QByteArray body = pdf.object(font);
        // Simple fonts have no descendant to take a tag from and keep their names.
        if (!body.contains("/Type0") || !body.contains("/DescendantFonts"))
            continue;
        const QByteArray base = nameAfter(body, "/BaseFont");
        // A name that already carries a tag is left alone, so it can't get a second one.
        if (base.isEmpty() || tagged.match(QLatin1String(base)).hasMatch())
            continue;
        const qsizetype open = body.indexOf('[', body.indexOf("/DescendantFonts"));
        const QList<int> kids = Reader::refs(body.mid(open, body.indexOf(']', open) - open));
        if (kids.isEmpty())
            malformed("descendant");
        const QByteArray cid = pdf.object(kids.first());
        const int descriptorNumber = Reader::refAfter(cid, "/FontDescriptor");
        const QByteArray descriptor = pdf.object(descriptorNumber);
        // One name for all three objects, since the font, its descendant and the descriptor have
        // to agree on it.
        const QByteArray named = subsetTag(cid) + '+' + base;
        changed.insert(font, withName(body, "/BaseFont", base, named));
        changed.insert(kids.first(), withName(cid, "/BaseFont", nameAfter(cid, "/BaseFont"), named));
        changed.insert(descriptorNumber,
                       withName(descriptor, "/FontName", nameAfter(descriptor, "/FontName"), named));
    }
}

QByteArray deflated(const QByteArray& data)
{
    // An empty result means the compressor failed, which is reported as lack of memory.
    std::optional<QByteArray> out = deflate::zlibStream(data.constData(), data.size());
    if (!out)
        throw AppError(QStringLiteral("حافظه برای نوشتن PDF کافی نیست."));
    return std::move(*out);
}

// A character map that gives a space for every code the given one maps: the glyphs' own text
// (presentation forms without joiners) is then only whitespace to readers that take it.
QByteArray spacesFor(const QByteArray& cmap)
{
    static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]+)>"));
    QByteArray out;
    // Tells mapping lines from other lines that begin with a code. The code space range looks like
    // a mapping but lies outside both sections, so it is copied as it is.
    enum { None, Range, Char } section = None;
    for (const QByteArray& line : cmap.split('\n')) {
        if (line.endsWith("beginbfrange"))
            section = Range;
        else if (line.endsWith("beginbfchar"))
            section = Char;
        else if (line.startsWith("endbf"))
            section = None;
        else if (section != None && line.startsWith('<')) {
            QList<QByteArray> codes;
            for (const QRegularExpressionMatch& m : code.globalMatch(QLatin1String(line)))
                codes << m.captured(1).toLatin1();
            if (codes.size() < 2)
                malformed("ToUnicode");
            // A single mapping keeps its code and gets a space, whatever its own text was, even
            // several characters.
            if (section == Char) {
                out += '<' + codes[0] + "> <0020>\n";
                continue;
            }
            // "<0003> <0005> <0041>" covers 5 - 3 + 1 = 3 codes and becomes "<0003> <0005>
            // [<0020><0020><0020>]". The array is needed: with a single target a range counts
            // upwards, and the second code would give 0021, an exclamation mark.
            const qsizetype count = codes[1].toLongLong(nullptr, 16) - codes[0].toLongLong(nullptr, 16) + 1;
            // Rejects a reversed range and keeps the repeated text below within what two-byte
            // codes can need.
            if (count < 1 || count > 0x10000)
                malformed("ToUnicode");
            out += '<' + codes[0] + "> <" + codes[1] + "> [" + QByteArray("<0020>").repeated(count) + "]\n";
            continue;
        }
        out += line + '\n';
    }
    return out;
}

QByteArray compressedStream(const QByteArray& data)
{
    // /Length counts the compressed bytes alone, not the line end before "endstream".
    const QByteArray z = deflated(data);
    return "<< /Length " + QByteArray::number(z.size()) + " /Filter /FlateDecode >>\nstream\n" + z +
           "\nendstream";
}

// The cross-reference entries of the objects at these offsets, one subsection per run of numbers.
QByteArray xrefSubsections(const QMap<int, qint64>& offsets)
{
    // The map's ascending order is what makes runs visible: keys 3, 4 and 7 give the subsections
    // "3 2" and "7 1".
    QByteArray out;
    for (auto it = offsets.cbegin(); it != offsets.cend();) {
        auto end = it;
        int run = 0;
        while (end != offsets.cend() && end.key() == it.key() + run) {
            ++end;
            ++run;
        }
        out += QByteArray::number(it.key()) + ' ' + QByteArray::number(run) + '\n';
        // Each entry must be exactly 20 bytes, the blank before the line end included, because
        // readers compute an entry's position from its index.
        for (; it != end; ++it)
            out += QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
    }
    return out;
}

QByteArray plainStream(const QByteArray& data)
{
    return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A watermark annotation over the page whose appearance draws, with no ink, the page's text for
// poppler and (in the layer that is off, which MuPDF reads here and poppler leaves out) for MuPDF.
// PDFium and pdf.js read no annotation's text. Read-only and locked, as part of the page rather
// than a note on it.
void addAnnotation(const Reader& in, QByteArray& page, const Additions& add, const QByteArray& data,
                   const QByteArray& forms, int layerOff, int& next, QMap<int, QByteArray>& objects)
{
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"));
    const QRegularExpressionMatch box = mediaBox.match(QLatin1String(page));
    // A page without a box of its own gets A4 in points.
    const QByteArray rect =
        box.hasMatch() ? box.captured(1).simplified().toLatin1() : QByteArray("0 0 595 842");
    const int form = next++;
    // /KTo is the name annotationText uses in its marked content; this entry ties it to the layer.
    // The data must come in already deflated, as the filter says.
    objects.insert(form, "<< /Type /XObject /Subtype /Form /BBox [" + rect + "] /Resources << /Font <<\n" +
                             add.fontResources + ">> /XObject <<\n" + forms + ">> /Properties << /KTo " +
                             QByteArray::number(layerOff) + " 0 R >> >> /Length " +
                             QByteArray::number(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data +
                             "\nendstream");
    const int annotation = next++;
    // 196 is 128 + 64 + 4: locked, read-only and printed.
    objects.insert(annotation, "<< /Type /Annot /Subtype /Watermark /Rect [" + rect + "] /F 196 /AP << /N " +
                                   QByteArray::number(form) + " 0 R >> >>");
    const QByteArray ref = QByteArray::number(annotation) + " 0 R";
    static const QRegularExpression indirect(QStringLiteral("/Annots\\s+(\\d+)\\s+0\\s+R"));
    if (const QRegularExpressionMatch m = indirect.match(QLatin1String(page)); m.hasMatch()) {
        const int list = m.captured(1).toInt();
        // Pages may share one list. If an earlier page has extended it, the pending version is
        // taken, as starting from the file's would lose that page's annotation.
        QByteArray body = objects.contains(list) ? objects.value(list) : in.object(list);
        const qsizetype close = body.lastIndexOf(']');
        if (close < 0)
            malformed("annots");
        objects.insert(list, body.insert(close, ' ' + ref + ' '));
    } else if (const qsizetype at = page.indexOf("/Annots"); at >= 0) {
        const qsizetype close = page.indexOf(']', at);
        if (close < 0)
            malformed("annots");
        page.insert(close, ' ' + ref + ' ');
    } else {
        // The last ">>" closes the page's own dictionary. The page is changed in place here, so
        // the caller has to store it afterwards.
        page.insert(page.lastIndexOf(">>"), "/Annots [" + ref + "]\n");
    }
}

} // namespace

// EMC and Q close the marked span and the graphics state that finish opens in the stream before
// Qt's content. Even a page with nothing to add needs this stream, or the two would stay open.
QByteArray afterPage(const QByteArray& content)
{
    return compressedStream("\nEMC Q\n" + content);
}

// The first text stands outside the layer and the second inside it. Only the compressed data is
// returned; addAnnotation writes the dictionary around it.
QByteArray annotationText(const QByteArray& placed, const QByteArray& stored)
{
    return deflated(placed + "/OC /KTo BDC\n" + stored + "EMC\n");
}

// Gives a whole object body, ready for Additions::objects; resources is the number of an object
// that many forms can share.
QByteArray formObject(const QByteArray& content, int resources)
{
    // The box holds any page: what the form draws is placed in the page's own coordinates.
    const QByteArray z = deflated(content);
    return "<< /Type /XObject /Subtype /Form /BBox [-32000 -32000 32000 32000] /Resources " +
           QByteArray::number(resources) + " 0 R /Length " + QByteArray::number(z.size()) +
           " /Filter /FlateDecode >>\nstream\n" + z + "\nendstream";
}

// The first part keeps its object numbers and lends its catalog and info. The objects of the
// others are renumbered behind it, and one new page tree root takes the pages of all parts in
// order. A single part comes back unchanged.
QByteArray join(const QList<QByteArray>& parts)
{
    if (parts.size() == 1)
        return parts.first();
    if (parts.isEmpty())
        malformed("parts");
    const Reader head(parts.first());
    const int pagesRoot = Reader::refAfter(head.object(head.root()), "/Pages");
    // Everything before the first object is the file header, which is copied from the first part.
    qint64 bodyStart = head.xref();
    for (qint64 at : head.offsets())
        bodyStart = qMin(bodyStart, at);

    qsizetype total = 0;
    for (const QByteArray& part : parts)
        total += part.size();
    QByteArray out;
    out.reserve(total + 4096);
    out += parts.first().left(bodyStart);
    QMap<int, qint64> offsets;
    QByteArray kids;
    int count = 0;
    int next = 0;
    static const QRegularExpression ref(QStringLiteral("(\\d+)(\\s+0\\s+R)"));
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QByteArray& pdf = parts[k];
        const Reader in(pdf);
        const int ownPages = Reader::refAfter(in.object(in.root()), "/Pages");
        // The part's object n becomes n + shift; its page tree's root is the first part's.
        const int shift = k == 0 ? 0 : next - 1;
        // If the first part has /Size 10, its objects are 1 to 9 and next is 10. The second part's
        // shift is then 9, and its object 1 becomes 10. References to its old page root, such as a
        // page's /Parent, lead to the shared one.
        const auto renumbered = [&](int n) { return n == ownPages ? pagesRoot : n + shift; };
        for (int page : pageObjects(in, ownPages)) {
            kids += QByteArray::number(renumbered(page)) + " 0 R\n";
            ++count;
        }
        // Qt writes each object whole, one after the other: an object runs to where the next begins.
        QList<std::pair<qint64, int>> order;
        for (auto it = in.offsets().cbegin(); it != in.offsets().cend(); ++it)
            order.append({it.value(), it.key()});
        // The hash has no order, and an object's end is known only from the offset that follows
        // it.
        std::sort(order.begin(), order.end());
        for (qsizetype i = 0; i < order.size(); ++i) {
            const auto [at, number] = order[i];
            const qint64 end = i + 1 < order.size() ? order[i + 1].first : in.xref();
            // Page roots are replaced by the one written at the end, and later parts' catalogs and
            // infos are dropped. The gaps this leaves in the numbers do no harm, as the table is
            // written in runs.
            if (number == ownPages || (k > 0 && (number == in.root() || number == in.info())))
                continue;
            if (at < 0 || end > pdf.size() || end <= at)
                malformed("object");
            const QByteArray span = pdf.mid(at, end - at);
            // The first part's numbers don't change, so its objects are copied byte for byte.
            if (k == 0) {
                offsets.insert(number, out.size());
                out += span;
                continue;
            }
            const qsizetype begin = span.indexOf("obj");
            // The last "endobj" is the real one; compressed data may contain the word earlier.
            const qsizetype close = span.lastIndexOf("endobj");
            if (begin < 0 || close < begin)
                malformed("object");
            // References stand only in the dictionary, never in a stream's data.
            qsizetype stream = span.indexOf("stream", begin);
            if (stream < 0 || stream > close)
                stream = close;
            QByteArray dict;
            // Latin-1 maps each byte to one character, so the match positions below are byte
            // positions too.
            const QLatin1String text(span.constData() + begin + 3, stream - begin - 3);
            qsizetype from = 0;
            for (const QRegularExpressionMatch& m : ref.globalMatch(text)) {
                dict += QByteArrayView(text.data() + from, m.capturedStart() - from);
                // Only the number is exchanged; the rest of the reference keeps its spacing. With
                // a shift of 9, "5 0 R" becomes "14 0 R".
                dict += QByteArray::number(renumbered(m.captured(1).toInt())) + m.captured(2).toLatin1();
                from = m.capturedEnd();
            }
            dict += QByteArrayView(text.data() + from, text.size() - from);
            offsets.insert(renumbered(number), out.size());
            out += QByteArray::number(renumbered(number)) + " 0 obj" + dict;
            // The stream is copied untouched, so its length stays right, whether it stands in the
            // dictionary or in an object of its own.
            out += QByteArrayView(span.constData() + stream, span.size() - stream);
        }
        // One past the highest number used so far: a second part of size 10 with a shift of 9
        // moves it to 19.
        next = in.size() + shift;
    }
    offsets.insert(pagesRoot, out.size());
    // Written last, when all pages are known. It holds nothing for pages to inherit, so their
    // attributes must stand in the pages themselves.
    out += QByteArray::number(pagesRoot) + " 0 obj\n<<\n/Type /Pages\n/Kids [\n" + kids + "]\n/Count " +
           QByteArray::number(count) + "\n>>\nendobj\n";

    const qint64 xref = out.size();
    // A table that stands alone has to begin with the free entry 0. The one in finish continues an
    // older table and does without it.
    out += "xref\n0 1\n0000000000 65535 f \n";
    out += xrefSubsections(offsets);
    out += "trailer\n<< /Size " + QByteArray::number(next) + " /Root " + QByteArray::number(head.root()) +
           " 0 R" + (head.info() ? " /Info " + QByteArray::number(head.info()) + " 0 R" : QByteArray()) +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// /Size is one more than the highest number, thus the first free one.
int firstNewObject(const QByteArray& pdf)
{
    return Reader(pdf).size();
}

// Appends an incremental update: the old bytes stay as they are, and an object written again under
// its number replaces the earlier one. Changes gather in one map first, so several steps can work
// on the same object before it is written.
QByteArray finish(const QByteArray& pdf, const Additions& add)
{
    const Reader in(pdf);
    QMap<int, QByteArray> objects; // every object the update writes, by number
    int next = in.size();
    // These must take the first free numbers, in order: the caller has already built references to
    // them, counting from firstNewObject.
    for (const QByteArray& body : add.objects)
        objects.insert(next++, body);

    // Qt's drawing, text included, stands in a marked span whose ActualText is empty; the
    // additions follow it, outside its graphics state.
    const int before = next++;
    // One stream serves as the opening of every page; the q and BDC here are closed by each page's
    // afterPage stream.
    objects.insert(before, plainStream("q /Span << /ActualText () >> BDC\n"));
    // The layer that holds the text for MuPDF, PDFium and pdf.js: off, so that it is never seen
    // and poppler leaves it out; not listed among the layers a reader lets one turn on.
    const int layerOff = next++;
    objects.insert(layerOff, "<< /Type /OCG /Name (Text for other readers) >>");

    const QByteArray catalog = in.object(in.root());
    const QList<int> pages = pageObjects(in, Reader::refAfter(catalog, "/Pages"));
    QMap<int, QByteArray> resources; // the /XObject entries each resource object gets
    QList<int> fonts;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QByteArray page = in.object(pages[i]);
        const int afterNumber = next++;
        // A page without an addition still gets the closing operators.
        objects.insert(afterNumber, i < add.pages.size() ? add.pages[i] : afterPage(QByteArray()));
        static const QRegularExpression contents(
            QStringLiteral("/Contents\\s*(\\[[^\\]]*\\]|\\d+\\s+0\\s+R)"));
        const QRegularExpressionMatch m = contents.match(QLatin1String(page));
        if (!m.hasMatch())
            malformed("contents");
        // With before 40 and the closing stream 42, "/Contents 5 0 R" becomes "/Contents [40 0 R 5
        // 0 R 42 0 R]". The three are read as one stream, which is why a span may open in one and
        // close in another.
        QByteArray list = "/Contents [" + QByteArray::number(before) + " 0 R ";
        for (int c : Reader::refs(m.captured(1).toLatin1()))
            list += QByteArray::number(c) + " 0 R ";
        list += QByteArray::number(afterNumber) + " 0 R]";
        page.replace(m.capturedStart(), m.capturedLength(), list);
        if (i < add.annotations.size())
            addAnnotation(in, page, add, add.annotations[i], add.annotationForms.value(i), layerOff, next,
                          objects);
        // Stored after the annotation is added, as both edits are made to this copy.
        objects.insert(pages[i], page);

        static const QRegularExpression indirect(QStringLiteral("/Resources\\s+(\\d+)\\s+0\\s+R"));
        const QRegularExpressionMatch r = indirect.match(QLatin1String(page));
        if (!r.hasMatch())
            malformed("resources");
        // Pages may share their resources: each gets the forms of all of them.
        QByteArray& forms = resources[r.captured(1).toInt()];
        // An entry goes in once even when several pages use the form, since a dictionary must not
        // repeat a key.
        for (const QByteArray& entry : add.pageForms.value(i).split('\n'))
            if (!entry.isEmpty() && !forms.contains(entry + '\n'))
                forms += entry + '\n';
    }
    // Runs after all pages, so that each shared resource object is rewritten once with everything
    // its pages need.
    for (auto res = resources.cbegin(); res != resources.cend(); ++res) {
        const int number = res.key();
        QByteArray body = in.object(number);
        qsizetype at = -1;
        // Qt's fonts are collected before the new ones are inserted; the renaming and the space
        // maps below must not touch the added fonts.
        const QByteArray fontDict = innerDict(body, "/Font", &at);
        for (int f : Reader::refs(fontDict))
            if (!fonts.contains(f))
                fonts << f;
        if (at >= 0)
            body.insert(at, '\n' + add.fontResources);
        else
            body.insert(body.lastIndexOf(">>"), "/Font <<\n" + add.fontResources + ">>\n");
        // A second /Properties would repeat the key, so a resource object that has one is refused.
        if (body.contains("/Properties"))
            malformed("resources");
        body.insert(body.lastIndexOf(">>"),
                    "/Properties << /KTo " + QByteArray::number(layerOff) + " 0 R >>\n");
        if (!res.value().isEmpty()) {
            // Cleared because it still holds the position found for the fonts. Only the position
            // is wanted from the next call, not the text.
            at = -1;
            innerDict(body, "/XObject", &at);
            if (at >= 0)
                body.insert(at, '\n' + res.value());
            else
                body.insert(body.lastIndexOf(">>"), "/XObject <<\n" + res.value() + ">>\n");
        }
        objects.insert(number, body);
    }
    nameSubsets(in, fonts, objects);
    for (int font : fonts) {
        const QByteArray body = in.object(font);
        if (!body.contains("/Type0") || !body.contains("/ToUnicode"))
            continue;
        const int map = Reader::refAfter(body, "/ToUnicode");
        // Filtered maps stay as they are, since spacesFor reads plain lines. The new map keeps the
        // old number, so the fonts that refer to it need no change.
        if (!in.object(map).contains("/Filter"))
            objects.insert(map, plainStream(spacesFor(in.streamData(map))));
    }

    QByteArray created;
    // The info dictionary is written anew as a whole, so the creation date has to be carried over,
    // parentheses included; without one the entry is left out.
    if (in.info()) {
        static const QRegularExpression date(QStringLiteral("/CreationDate\\s*(\\([^)]*\\))"));
        created = date.match(QLatin1String(in.object(in.info()))).captured(1).toLatin1();
    }
    const int info = in.info() ? in.info() : next++;
    objects.insert(info, "<<\n/Title " + textString(add.title) + "\n/Creator " + textString(add.creator) +
                             "\n/Producer " + textString(add.producer) +
                             (created.isEmpty() ? QByteArray() : "\n/CreationDate " + created) + "\n>>");
    QByteArray root = catalog;
    // Inserted before the catalog's closing ">>", which keeps its other entries. The layer has to
    // be listed under /OCGs as well as /OFF to count as one that is switched off.
    root.insert(root.lastIndexOf(">>"), "/Lang " + textString(add.language) + "\n/OCProperties << /OCGs [" +
                                            QByteArray::number(layerOff) + " 0 R] /D << /OFF [" +
                                            QByteArray::number(layerOff) + " 0 R] /Order [] >> >>\n");
    objects.insert(in.root(), root);

    // Appending leaves the offsets in the old table valid.
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    QMap<int, qint64> offsets;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        offsets.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
    }
    const qint64 xref = out.size();
    out += "xref\n";
    // Lists just the objects written here; readers find the others through /Prev, which leads to
    // the old table.
    out += xrefSubsections(offsets);
    out += "trailer\n<< /Size " + QByteArray::number(qMax(next, in.size())) + " /Root " +
           QByteArray::number(in.root()) + " 0 R /Info " + QByteArray::number(info) + " 0 R /Prev " +
           QByteArray::number(in.xref()) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace report::pdffile
