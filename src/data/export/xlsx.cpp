/*
 * Builds right-to-left workbooks of levels and sentences with libxlsxwriter, whose functions are
 * looked up at run time. An export hands writeWhole a callback that fills a file under the name it
 * is given; the result is checked before it becomes the target. Inside the callback a Book owns
 * the workbook, cells go in through its text and number calls, and close() must follow the last
 * cell, since only then does the library write the file. Errors travel as AppError, and on that
 * path the Book's destructor frees the workbook unwritten.
 */
#include "data/export/xlsx.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/common/grade.h"
#include "data/common/modules.h"
#include "data/common/wholefile.h"
#include "data/overview/school.h"
#include "data/overview/trend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QRegularExpression>
#include <functional>
#include <optional>
#include <type_traits>
#include <xlsxwriter.h>

namespace xlsx {

namespace {

// libxlsxwriter, loaded at the first spreadsheet: the start of the program does not pay for it.
struct Lxw {
    // decltype takes the exact signature from the library's header without evaluating the name, so
    // nothing here makes the program link to the library. A function added here also needs its
    // take() line in lxw(), or its pointer is copied uninitialised.
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_bg_color) format_set_bg_color;
    decltype(&::format_set_border) format_set_border;
    decltype(&::format_set_align) format_set_align;
    decltype(&::format_set_text_wrap) format_set_text_wrap;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::worksheet_right_to_left) worksheet_right_to_left;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_strerror) lxw_strerror;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
};

// Loads the library once: the static is initialised by the first call, also when several threads
// arrive together. A failed load is remembered as well, so each later call throws the same error
// and a repaired installation is noticed only after a restart.
const Lxw& lxw()
{
    static const std::optional<Lxw> api = []() -> std::optional<Lxw> {
        // The QLibrary object goes away when the lambda returns, but its destructor does not
        // unload the library, so the resolved addresses stay valid.
        QLibrary library(modules::systemLibrary(QStringLiteral(KESTROVA_XLSXWRITER_LIBRARY)));
        if (!library.load())
            return std::nullopt;
        Lxw a;
        bool found = true;
        // The cast takes its type from the member passed in, so pointer and signature cannot drift
        // apart. Once a name is not found, found stays false and the whole table is dropped:
        // callers never meet a half-filled Lxw.
        const auto take = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            found = found && function;
        };
        take(a.workbook_new_opt, "workbook_new_opt");
        take(a.workbook_add_format, "workbook_add_format");
        take(a.format_set_bold, "format_set_bold");
        take(a.format_set_bg_color, "format_set_bg_color");
        take(a.format_set_border, "format_set_border");
        take(a.format_set_align, "format_set_align");
        take(a.format_set_text_wrap, "format_set_text_wrap");
        take(a.format_set_num_format, "format_set_num_format");
        take(a.workbook_add_worksheet, "workbook_add_worksheet");
        take(a.worksheet_right_to_left, "worksheet_right_to_left");
        take(a.worksheet_freeze_panes, "worksheet_freeze_panes");
        take(a.worksheet_write_string, "worksheet_write_string");
        take(a.worksheet_set_column, "worksheet_set_column");
        take(a.worksheet_write_number, "worksheet_write_number");
        take(a.workbook_close, "workbook_close");
        take(a.lxw_strerror, "lxw_strerror");
        take(a.lxw_workbook_free, "lxw_workbook_free");
        return found ? std::optional<Lxw>(a) : std::nullopt;
    }();
    if (!api)
        throw AppError(
            QStringLiteral("کتابخانه ساخت فایل اکسل (%1) پیدا نشد یا ناقص است؛ برنامه را دوباره نصب کنید.")
                .arg(QStringLiteral(KESTROVA_XLSXWRITER_LIBRARY)));
    return *api;
}

// A spreadsheet is a zip archive: a file cut short lacks its central directory at the end.
void checkXlsx(const QString& path)
{
    // A zip begins with a local file header and, without an archive comment, ends with a record of
    // exactly 22 bytes. A file shorter than that cannot hold the record, and the size test also
    // keeps the seek below from going negative.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22 || f.read(4) != QByteArray("PK\x03\x04", 4))
        throw AppError(QStringLiteral("فایل ساخته شده کامل نیست."));
    // For a file of 5000 bytes this reads at 4978. A file cut anywhere before its end has other
    // bytes there and is refused.
    f.seek(f.size() - 22);
    if (f.read(4) != QByteArray("PK\x05\x06", 4))
        throw AppError(QStringLiteral("فایل ساخته شده کامل نیست."));
}

// Under a temporary name, checked, synced and renamed: the target is the old file or the whole new one.
void writeWhole(const QString& target, const std::function<void(const QString&)>& fill)
{
    // fill must have closed its Book before it returns, because checkXlsx looks for the end of a
    // finished archive.
    wholefile::write(target, fill, checkXlsx);
}

// The name as libxlsxwriter opens it: on Windows it converts the name from UTF-8 to UTF-16 itself (the
// ANSI code page would lose a Persian folder); elsewhere the file system's own encoding.
QByteArray bookFileName(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// Owns one workbook from creation to close() or destruction. Formats and sheets belong to the
// workbook and die with it, so their pointers must not be used after close(). Copying is forbidden
// because two owners would free the same workbook.
class Book {
public:
    explicit Book(const QString& path)
    {
        // Zeroed options select the library's defaults, under which cells are kept in memory until
        // the close and may be written in any order.
        lxw_workbook_options options{};
        m_book = lxw().workbook_new_opt(bookFileName(path).constData(), &options);
        if (!m_book)
            throw AppError(QStringLiteral("ساخت فایل ممکن نشد."));
        m_header = lxw().workbook_add_format(m_book);
        lxw().format_set_bold(m_header);
        lxw().format_set_bg_color(m_header, 0xDDE7F0);
        lxw().format_set_border(m_header, LXW_BORDER_THIN);
        // Horizontal and vertical alignment are separate properties of a format, so the second
        // call adds to the first instead of replacing it.
        lxw().format_set_align(m_header, LXW_ALIGN_CENTER);
        lxw().format_set_align(m_header, LXW_ALIGN_VERTICAL_CENTER);
        lxw().format_set_text_wrap(m_header);
        m_percent = lxw().workbook_add_format(m_book);
        // The cell holds the fraction and the format only shows it as a percentage: 0.85 appears
        // as 85%.
        lxw().format_set_num_format(m_percent, "0%");
    }
    ~Book()
    {
        // Only after a failure or a stop: nothing is written, the temporary file is removed anyway.
        if (m_book)
            lxw().lxw_workbook_free(m_book);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // Adds a sheet with its header row and returns a pointer the workbook owns. Data rows
    // therefore start at row 1. The name passes through sheetName with this book's m_taken, so a
    // clash with an earlier sheet is resolved before the library sees it.
    lxw_worksheet* sheet(const QString& wanted, const QStringList& headers, const QList<double>& widths)
    {
        lxw_worksheet* s =
            lxw().workbook_add_worksheet(m_book, sheetName(wanted, m_taken).toUtf8().constData());
        if (!s)
            throw AppError(QStringLiteral("برگه «%1» ساخته نشد.").arg(wanted));
        lxw().worksheet_right_to_left(s);
        lxw().worksheet_freeze_panes(s, 1, 0);
        for (int c = 0; c < headers.size(); ++c) {
            check(lxw().worksheet_write_string(s, 0, lxw_col_t(c), headers.at(c).toUtf8().constData(),
                                               m_header));
            // A header without a width of its own gets 12. The null format leaves the column's
            // cells in the default style.
            lxw().worksheet_set_column(s, lxw_col_t(c), lxw_col_t(c), widths.value(c, 12), nullptr);
        }
        return s;
    }

    // Converts and forwards to the overload below, which callers use directly when they already
    // hold UTF-8. Empty text writes no cell at all, in either overload.
    void text(lxw_worksheet* s, int row, int col, const QString& value)
    {
        if (!value.isEmpty())
            text(s, row, col, value.toUtf8());
    }
    void text(lxw_worksheet* s, int row, int col, const QByteArray& utf8)
    {
        if (!utf8.isEmpty())
            check(lxw().worksheet_write_string(s, lxw_row_t(row), lxw_col_t(col), utf8.constData(), nullptr));
    }
    // A spreadsheet number is a double, so whole codes are exact up to 2^53.
    void number(lxw_worksheet* s, int row, int col, double value, bool percent = false)
    {
        check(lxw().worksheet_write_number(s, lxw_row_t(row), lxw_col_t(col), value,
                                           percent ? m_percent : nullptr));
    }

    void close()
    {
        const lxw_error e = lxw().workbook_close(m_book);
        // workbook_close frees the workbook even when it reports an error. The pointer is cleared
        // before the throw, or the destructor would free it a second time.
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            throw AppError(QString::fromUtf8(lxw().lxw_strerror(e)));
    }

private:
    // Makes the library's return codes into exceptions, for example for a string longer than a
    // cell may hold.
    void check(lxw_error e) const
    {
        if (e != LXW_NO_ERROR)
            throw AppError(QString::fromUtf8(lxw().lxw_strerror(e)));
    }
    lxw_workbook* m_book = nullptr;
    lxw_format* m_header = nullptr;
    lxw_format* m_percent = nullptr;
    // Case-folded names of the sheets made so far, filled by sheetName.
    QSet<QString> m_taken;
};

// turns: every turn's level of the rows, for the last columns.
void classSheet(Book& book, const overview::ClassMatrix& m, const overview::TurnLevels& turns,
                const QString& name)
{
    // The thirteen widths match classHeaders() by position, and so do the column numbers written
    // below. A column added or moved has to change in all three places.
    lxw_worksheet* s = book.sheet(name, classHeaders(), {14, 14, 18, 9, 20, 13, 40, 40, 40, 40, 14, 14, 14});
    // Names and levels repeat on every row of their pupil or course: converted once.
    QList<QByteArray> first, last, course, level;
    for (const overview::Pupil& p : m.pupils) {
        first << p.firstName.toUtf8();
        last << p.lastName.toUtf8();
    }
    for (const overview::Course& c : m.courses)
        course << c.name.toUtf8();
    // An empty entry at index 0 lets a level number index the list directly, and level 0 comes out
    // as a blank cell.
    level << QByteArray();
    for (int l = 1; l <= overview::Levels; ++l)
        level << overview::levelName(l).toUtf8();
    // Counts written rows, not matrix positions: a pupil and course without a present cell is
    // skipped and leaves no gap in the sheet.
    int row = 1;
    for (int p = 0; p < m.pupils.size(); ++p)
        for (int c = 0; c < m.courses.size(); ++c) {
            const overview::Cell& cell = m.at(p, c);
            if (!cell.present)
                continue;
            book.number(s, row, 0, double(m.pupils.at(p).code));
            book.text(s, row, 1, first.at(p));
            book.text(s, row, 2, last.at(p));
            book.number(s, row, 3, m.courses.at(c).code);
            book.text(s, row, 4, course.at(c));
            book.text(s, row, 5, level.at(cell.level));
            for (int i = 0; i < 4; ++i)
                book.text(s, row, 6 + i, cell.sentences[i]);
            // The level of the same pupil and course in each turn. Index 0 goes to column 10,
            // index 1 to 11 and index 2 to 12, under the three turn headers.
            const std::array<int, overview::Turns> levels =
                turns.of(m.grade, m.classCode, m.pupils.at(p).code, m.courses.at(c).code);
            for (int turn = 0; turn < overview::Turns; ++turn)
                if (levels[turn] > 0)
                    book.text(s, row, 10 + turn, level.at(levels[turn]));
            ++row;
        }
}

} // namespace

QStringList classHeaders()
{
    return {QStringLiteral("کد دانش آموز"),
            QStringLiteral("نام"),
            QStringLiteral("نام خانوادگی"),
            QStringLiteral("کد درس"),
            QStringLiteral("درس"),
            QStringLiteral("سطح"),
            QStringLiteral("توصیف 1"),
            QStringLiteral("توصیف 2"),
            QStringLiteral("توصیف 3"),
            QStringLiteral("توصیف 4"),
            QStringLiteral("سطح ") + examturn::name(1),
            QStringLiteral("سطح ") + examturn::name(2),
            QStringLiteral("سطح ") + examturn::name(3)};
}

QStringList completionHeaders()
{
    return {QStringLiteral("پایه"),      QStringLiteral("کد کلاس"),      QStringLiteral("کلاس"),
            QStringLiteral("ردیف ها"),   QStringLiteral("سطح داده شده"), QStringLiteral("بدون سطح"),
            QStringLiteral("درصد تکمیل")};
}

// Cleans the name first, then numbers it until it is free. With "A/B" wanted twice the results are
// "A-B" and "A-B (2)"; "a-b" after them becomes "a-b (3)", since names are compared case-folded.
QString sheetName(const QString& wanted, QSet<QString>& taken)
{
    static const QRegularExpression refused(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
    QString base = wanted;
    base.replace(refused, QStringLiteral("-"));
    // The spreadsheet programs refuse a name that begins or ends with an apostrophe, also when
    // the cut to 31 characters is what leaves one at the end.
    const auto ends = [](QString s) {
        // Spaces and apostrophes are stripped in one loop because removing one can expose the
        // other: "' 'a" becomes "a".
        while (!s.isEmpty() && (s.front() == QLatin1Char('\'') || s.front().isSpace()))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back() == QLatin1Char('\'') || s.back().isSpace()))
            s.chop(1);
        return s;
    };
    base = ends(base.simplified());
    if (base.isEmpty())
        base = QStringLiteral("برگه");
    // Cuts to room UTF-16 units. If the cut splits a surrogate pair, the lone first half is
    // dropped, as it is no valid character. Trimming again can leave nothing, hence the second
    // fallback name.
    const auto fit = [&ends](QString s, int room) {
        if (s.size() > room)
            s.truncate(room);
        if (!s.isEmpty() && s.back().isHighSurrogate())
            s.chop(1);
        s = ends(s);
        return s.isEmpty() ? QStringLiteral("برگه") : s;
    };
    QString name = fit(base, 31);
    // Each try starts from base, so suffixes do not pile up. The suffix is paid for out of the 31
    // characters: " (2)" leaves 27 for the name, " (10)" leaves 26.
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = fit(base, int(31 - suffix.size())) + suffix;
    }
    taken.insert(name.toCaseFolded());
    return name;
}

// The code tells apart classes of the same name. A long class name can lose it to the cut in
// sheetName, whose numbering then keeps the sheets distinct.
QString classSheetName(const QString& className, int classCode)
{
    return QStringLiteral("%1 (%2)").arg(className.trimmed()).arg(classCode);
}

void writeClass(const QString& path, const overview::ClassMatrix& m, const QString& className)
{
    writeWhole(path, [&](const QString& part) {
        Book book(part);
        classSheet(book, m, overview::TurnLevels::load(m.grade, m.classCode),
                   classSheetName(className, m.classCode));
        book.close();
    });
}

void writeSchool(const QString& path, int exam, Progress* progress)
{
    // Everything is read before the file is begun, so a failed query ends the export before
    // anything is written.
    const QList<overview::ClassMatrix> matrices = overview::loadSchool(exam);
    // Every row's level in the three turns, for the trend columns: the school read once more.
    const overview::TurnLevels turns = overview::TurnLevels::load();
    const QList<overview::ClassCompletion> classes = overview::schoolCompletion(matrices);
    // The total is one more than the classes, for the completion sheet. With three classes the
    // calls are step(1) here, then 1, 2 and 3 before the class sheets and 4 after the close.
    // Without a progress object it does nothing.
    const auto step = [&](int done) {
        if (progress) {
            progress->check();
            progress->step(done, int(classes.size()) + 1);
        }
    };
    step(1);
    // Maps grade and class code to an index in matrices, which avoids copying them. The bar keeps
    // 1 and 23 apart from 12 and 3.
    QHash<QString, qsizetype> byClass;
    for (qsizetype i = 0; i < matrices.size(); ++i)
        byClass.insert(QStringLiteral("%1|%2").arg(matrices.at(i).grade).arg(matrices.at(i).classCode), i);
    writeWhole(path, [&](const QString& part) {
        Book book(part);
        lxw_worksheet* s =
            book.sheet(QStringLiteral("تکمیل مدرسه"), completionHeaders(), {10, 10, 20, 10, 13, 10, 12});
        for (int r = 0; r < classes.size(); ++r) {
            const overview::ClassCompletion& c = classes.at(r);
            const QString gradeName = grade::name(c.grade);
            if (gradeName.isEmpty())
                book.number(s, r + 1, 0, c.grade);
            else
                book.text(s, r + 1, 0, gradeName);
            book.number(s, r + 1, 1, c.classCode);
            book.text(s, r + 1, 2, c.className);
            book.number(s, r + 1, 3, c.rows);
            book.number(s, r + 1, 4, c.done);
            book.number(s, r + 1, 5, c.rows - c.done);
            // A class without rows counts as 0 instead of dividing by zero; 17 of 20 gives 0.85.
            book.number(s, r + 1, 6, c.rows ? double(c.done) / c.rows : 0, true);
        }
        int done = 1;
        for (const overview::ClassCompletion& c : classes) {
            step(done++);
            const auto it = byClass.constFind(QStringLiteral("%1|%2").arg(c.grade).arg(c.classCode));
            // Stands in when a listed class has no matrix: its sheet then carries only the
            // headers, and the sheets still match the completion list.
            overview::ClassMatrix empty;
            empty.classCode = c.classCode;
            classSheet(book, it == byClass.cend() ? empty : matrices.at(*it), turns,
                       classSheetName(c.className, c.classCode));
        }
        book.close();
        // Runs after the close but still inside the callback, so even a stop noticed this late
        // comes before the file takes the target's name.
        step(done);
    });
}

} // namespace xlsx
