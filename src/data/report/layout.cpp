/*
 * Lays a form's bands out over the rows of a data set, giving pages of placed objects with their
 * text already wrapped. Paginator walks the rows in order: a new group closes the one before and
 * starts a page with the header, then rows are stacked downwards until one no longer fits. A page
 * gets its page footer as it is closed, so pages must end through finishPage(). Row heights are
 * measured with the same text preparation that later places the text, so the two agree. The
 * designer's view takes a path of its own, which shows the references themselves instead of
 * values.
 */
#include "data/report/layout.h"

#include "data/common/examturn.h"
#include "data/common/persiantext.h"
#include "data/report/expression.h"
#include "data/store/sqltext.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>

namespace report {

namespace {

// An object of the form with the work that is the same for all rows done once. It points into the
// form, which must therefore outlive the layout; placed objects carry a copy of the style.
struct CompiledObject {
    const ReportObject* object;
    Expression content;
    int field = -1; // check box field in the report data set
    int lines = 1;  // the form's lines: each stands on the page, set or empty
};

struct CompiledBand {
    const Band* band = nullptr;
    QList<CompiledObject> objects;
};

CompiledBand compile(const Band* band, const DataSet& data)
{
    CompiledBand out;
    out.band = band;
    if (!band)
        return out;
    // Text is parsed and a check box's field looked up here, not once a row. A text with two line
    // breaks counts as three lines.
    for (const ReportObject& o : band->objects)
        out.objects.append({&o, Expression(o.text),
                            o.kind == ObjectKind::CheckBox ? data.fieldIndex(o.field) : -1,
                            int(o.text.count(QLatin1Char('\n'))) + 1});
    return out;
}

// Lays out the bands of one run onto pages.
class Paginator {
public:
    Paginator(const Template& form, const DataSet& data, const DataSet& staff)
        : m_data(data), m_staff(staff), m_printable(form.printableRectPx()),
          m_header(compile(form.band(BandKind::GroupHeader), data)),
          m_row(compile(form.band(BandKind::MasterData), data)),
          m_footer(compile(form.band(BandKind::GroupFooter), data)),
          m_pageFooter(compile(form.band(BandKind::PageFooter), data))
    {
        m_doc.pageSize = form.pageSizePx();
        const double footer = m_pageFooter.band ? m_pageFooter.band->height : 0;
        // Measured from the top of the printable area, as m_y is: 1000 pixels with a page footer
        // of 50 leave rows the first 950.
        m_bodyBottom = m_printable.height() - footer;
        // Without a group header the field is -1 and all rows form one group.
        m_groupField = m_header.band ? data.fieldIndex(m_header.band->groupField) : -1;
    }

    Document run()
    {
        // Without rows neither a page nor a footer is made, and the document has no pages.
        const int n = int(m_data.rows.size());
        int group = -1;
        for (int r = 0; r < n; ++r) {
            if (r == 0 || groupChanges(r)) {
                // The old group's footer must come before the new page is started, and it is
                // filled from that group's last row, r - 1.
                if (r > 0)
                    placeGroupFooter(r - 1);
                ++group;
                startPage(group);
                place(m_header, r, 0);
            }
            placeRow(r);
        }
        if (n > 0) {
            placeGroupFooter(n - 1);
            finishPage();
        }
        // The pages are moved out, so one Paginator serves for one run.
        return std::move(m_doc);
    }

private:
    bool groupChanges(int r) const
    {
        if (m_groupField < 0)
            return false;
        // Only neighbouring rows are compared, so the rows must come sorted by group: a value that
        // returns later starts a group of its own.
        return m_data.rows[r][m_groupField] != m_data.rows[r - 1][m_groupField];
    }

    void startPage(int group)
    {
        // The open page is closed first, since the next line would otherwise discard it with its
        // objects.
        if (m_open)
            finishPage();
        m_page = Page();
        m_page.group = group;
        m_y = 0;
        m_open = true;
    }

    void finishPage()
    {
        if (m_pageFooter.band) {
            // The teacher in the page footer is the same on every row of a class; the page's last row serves.
            const int row = m_lastRow >= 0 ? m_lastRow : 0;
            // place() moves m_y on, so the position is set to the foot of the body for the footer
            // and then put back.
            const double saved = m_y;
            m_y = m_bodyBottom;
            place(m_pageFooter, row, m_pageFooter.band->height);
            m_y = saved;
        }
        m_doc.pages.append(std::move(m_page));
        m_open = false;
    }

    void placeRow(int r)
    {
        if (!m_row.band)
            return;
        double height = rowHeight(r);
        // With the body ending at 950, a row of 80 at 900 would reach 980 and goes to a new page.
        // At the top of a page it stays whatever its height, as a further page would give no more
        // room.
        if (m_y + height > m_bodyBottom && m_y > 0) { // continues on a new page, without the header
            const int group = m_page.group;
            startPage(group);
        }
        height = qMin(height, m_bodyBottom - m_y); // a row taller than a page is cut at its foot
        place(m_row, r, height);
    }

    void placeGroupFooter(int lastRow)
    {
        if (!m_footer.band)
            return;
        // The same rule as for rows: a footer that does not fit moves to a page of its own group,
        // unless it is already at the top.
        if (m_y + m_footer.band->height > m_bodyBottom && m_y > 0)
            startPage(m_page.group);
        place(m_footer, lastRow, m_footer.band->height);
    }

    // The band's height for this row: at least its own, or what its tallest stretching object needs.
    double rowHeight(int r) const
    {
        double height = m_row.band->height;
        // Only stretching texts can make a row taller. Empty ones are passed over and leave the
        // band's own height.
        for (const CompiledObject& c : m_row.objects) {
            const ReportObject& o = *c.object;
            if (!o.stretch || o.kind != ObjectKind::Text)
                continue;
            const QString text = c.content.evaluate(m_data, r, m_staff);
            if (text.isEmpty())
                continue;
            double need;
            if (o.rotated) {
                // Wrapped along the standard height; only a text that then overflows the column
                // asks for a longer row, one line long.
                const QSizeF box = textBox(o, o.rect);
                auto block = prepareText(text, o, box.width(), c.lines);
                // For rotated text the block's height runs across the column and its width along
                // the row's height, so a text that fits asks for nothing and the band's height
                // stands.
                need = block->height <= box.height() ? 0 : block->naturalWidth + 2 * GapX;
            } else {
                auto block = prepareText(text, o, textBox(o, o.rect).width(), c.lines);
                need = block->height + 2 * GapY;
            }
            // The need counts from the object's top: one that starts at 10 and needs 60 makes a
            // band of 40 into a row of 70.
            height = qMax(height, o.rect.top() + need);
        }
        return height;
    }

    // Places every object of a band at the current position; height 0 means the band's own.
    void place(const CompiledBand& band, int r, double height)
    {
        if (height <= 0)
            height = band.band->height;
        const QPointF origin(m_printable.left(), m_printable.top() + m_y);
        for (const CompiledObject& c : band.objects) {
            const ReportObject& o = *c.object;
            PlacedObject p;
            p.style = o;
            p.band = band.band->name;
            p.row = r;
            QRectF rect = o.rect.translated(origin);
            // A stretching object reaches down to the foot of the row, so neighbouring frames end
            // together: in a row of 70, one starting at 10 becomes 60 high. It never gets lower
            // than the form draws it.
            if (o.stretch)
                rect.setHeight(qMax(o.rect.height(), height - o.rect.top()));
            p.rect = rect;
            if (o.kind == ObjectKind::CheckBox) {
                // A field the data set does not have leaves the box unchecked.
                p.checked = c.field >= 0 && sql::isTrue(m_data.rows[r][c.field]);
            } else if (o.kind == ObjectKind::Text) {
                p.text = c.content.evaluate(m_data, r, m_staff);
                // Wrapped to the stretched rectangle, not the form's. For rotated text the longer
                // row is the longer line, which is the room rowHeight() asked for. An empty text
                // gets no block.
                if (!p.text.isEmpty())
                    p.block = prepareText(p.text, o, textBox(o, rect).width(), c.lines);
            }
            m_page.objects.append(std::move(p));
        }
        m_y += height;
        // Noted for finishPage(), which fills the page footer from the last row placed.
        m_lastRow = r;
    }

    const DataSet& m_data;
    const DataSet& m_staff;
    QRectF m_printable;
    CompiledBand m_header, m_row, m_footer, m_pageFooter;
    int m_groupField = -1;
    double m_bodyBottom = 0;
    Document m_doc;
    Page m_page;
    bool m_open = false;
    double m_y = 0;
    int m_lastRow = -1;
};

} // namespace

// Gives the first object of that name, or null. The pointer is into the page's own list, so it
// holds only while that list is left unchanged; the same goes for all().
const PlacedObject* Page::find(const QString& name) const
{
    for (const PlacedObject& o : objects)
        if (o.style.name == name)
            return &o;
    return nullptr;
}

QList<const PlacedObject*> Page::all(const QString& name) const
{
    QList<const PlacedObject*> out;
    for (const PlacedObject& o : objects)
        if (o.style.name == name)
            out << &o;
    return out;
}

QSizeF textBox(const ReportObject& style, const QRectF& rect)
{
    // Rotated text runs along the rectangle's height, so the sides change places: 30 by 200 gives
    // lines up to 200 long, less the gaps. A box smaller than its gaps gives 0, not a negative
    // size.
    const QSizeF size = style.rotated ? QSizeF(rect.height(), rect.width()) : rect.size();
    return QSizeF(qMax(0.0, size.width() - 2 * GapX), qMax(0.0, size.height() - 2 * GapY));
}

QString documentTitle(const DataSet& data)
{
    if (data.rows.isEmpty())
        return QString();
    const QString code = data.value(0, QStringLiteral("ClassCode")).toString();
    const QString name = data.value(0, QStringLiteral("ClassName")).toString().trimmed();
    // Both values go in with one arg() call, so a "%1" or "%2" within a class name is not taken
    // for a place to fill.
    return QStringLiteral("کارنامه کلاس %1 - %2")
        .arg(name.isEmpty() ? code : code + QLatin1Char(' ') + name,
             examturn::reportName(data.value(0, QStringLiteral("exammodel")).toInt()));
}

Document layoutReport(const Template& form, const DataSet& data, const DataSet& staff)
{
    Document doc = Paginator(form, data, staff).run();
    doc.title = documentTitle(data);
    return doc;
}

QString isolateReferences(const QString& text)
{
    // Takes whatever stands between brackets, which is wider than what Expression accepts as a
    // reference: "[abc]" is isolated too.
    static const QRegularExpression reference(QStringLiteral("\\[[^\\]]*\\]"));
    // Starts from the text without isolates, so that a text passed through twice does not gather a
    // second set.
    const QString plain = persian::withoutIsolates(text);
    QString out;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : reference.globalMatch(plain)) {
        out += plain.mid(at, m.capturedStart() - at);
        out += persian::isolated(m.captured());
        at = m.capturedEnd();
    }
    return out + plain.mid(at);
}

PlacedObject placeForDesign(const ReportObject& object, QPointF bandOrigin)
{
    PlacedObject p;
    p.style = object;
    p.rect = object.rect.translated(bandOrigin);
    if (object.kind == ObjectKind::Text) {
        // A reference too long for the box breaks after the data set's name, never inside a
        // field's name; a line still too wide is narrowed to the box.
        static const QRegularExpression reference(QStringLiteral("\\[[^\\]]*\\]"));
        static const QRegularExpression dataSet(QStringLiteral("^(\\[<?Dataset1?\\.)(?=\")"));
        const QFontMetricsF metrics(objectFont(object.fontPx, object.bold));
        const double width = textBox(object, p.rect).width();
        QString shown;
        qsizetype at = 0;
        for (const QRegularExpressionMatch& m : reference.globalMatch(object.text)) {
            shown += object.text.mid(at, m.capturedStart() - at);
            QString code = m.captured();
            // Only a reference wider than the box by itself gets a break point:
            // [Dataset."ClassName"] may then continue on a new line from the quote on. This must
            // come before the isolating below, because the pattern expects the bracket as the
            // first character.
            if (metrics.horizontalAdvance(code) > width)
                code.replace(dataSet, QStringLiteral("\\1\u200b"));
            shown += persian::isolated(code, persian::Reading::OneLine);
            at = m.capturedEnd();
        }
        // What follows the last reference, or the whole text when there is none.
        p.text = shown + object.text.mid(at);
        if (!p.text.isEmpty())
            p.block = prepareText(p.text, object, textBox(object, p.rect).width(), 0, true);
    }
    return p;
}

} // namespace report
