// The report of a class of 40 pupils with 10 courses each, written to PDF, timed as a whole process
// by scripts/bench.sh against headless Chromium printing the same pages from HTML.
//   bench_report_pdf make <store>        builds the class in a new store file
//   bench_report_pdf pdf <store> <file>  report run: query, layout, PDF
//   bench_report_pdf running <store> <file> <runs>
//                                        the same report run again and again in one process, as in
//                                        a program already running (its text layouts made anew each
//                                        time): best and median seconds, as the running Chromium is
//                                        timed
//   bench_report_pdf html <store> <file> the same pages as one HTML document, for Chromium
//   bench_report_pdf layer <store>       the text layer's cost per page: the PDF with it against
//                                        Qt's writer alone, in one process (best of several runs)
#include "data/common/apperror.h"
#include "data/common/fonts.h"
#include "data/report/layout.h"
#include "data/report/paint.h"
#include "data/report/reportdata.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace report;

namespace {

// makeStore writes the class under these codes and laidOut asks for the report by the same ones.
// The store is usually built by a separate "make" run, so after changing ClassCode or Grade it has
// to be built again before the other modes can find the class.
constexpr int ClassCode = 3001;
constexpr int Grade = 32;
constexpr int Pupils = 40;
// Paired by position with the names in makeStore, whose loops run to a literal 10. Both lists must
// keep ten entries in the same order. The codes are not consecutive: 606 is skipped.
const int Courses[] = {601, 602, 603, 604, 605, 607, 608, 609, 610, 611};

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Fills the store that main has already opened. The values are computed from the loop counters,
// with nothing random, so two builds give the same rows and times taken on different stores can be
// compared.
void makeStore()
{
    for (const schema::Table& t : schema::extractionTables())
        store::exec(t.createStatement());
    // One transaction holds the 400 score rows and the rest. Without it SQLite would commit each
    // insert on its own and building would be far slower.
    store::Transaction tx;
    // The rows up to the class are tied by repeated literals: region 11 carries 1, the school
    // carries 11, and the class carries school 12345678, year 96 and teacher 501. Change such a
    // number in each place it occurs, the score rows below included.
    store::exec(QStringLiteral("insert into Ostans values (1, %1)").arg(sql::quote(u("مرکزی"))));
    store::exec(QStringLiteral("insert into Regions values (11, %1, 1)").arg(sql::quote(u("ناحیه دو اراک"))));
    store::exec(QStringLiteral("insert into Schools values (12345678, %1, 11)")
                    .arg(sql::quote(u("دبستان شهید رجایی"))));
    store::exec(
        QStringLiteral("insert into Times values (96, 1, %1)").arg(sql::quote(u("سال تحصیلی ۱۳۹۶-۱۳۹۷"))));
    store::exec(QStringLiteral("insert into Teachers values (501, %1, %2)")
                    .arg(sql::quote(u("مریم")), sql::quote(u("کاظمی"))));
    store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 12345678, %1, %2, 501, %3)")
                    .arg(ClassCode)
                    .arg(sql::quote(u("ششم الف")))
                    .arg(Grade));
    const QStringList names = {u("قرآن"),  u("هدیه های آسمان"), u("فارسی"),           u("نگارش"),
                               u("ریاضی"), u("علوم تجربی"),     u("مطالعات اجتماعی"), u("هنر"),
                               u("ورزش"),  u("کار و فناوری")};
    for (int i = 0; i < 10; ++i) {
        store::exec(QStringLiteral("insert into Courses values (%1, %2, %3)")
                        .arg(Grade)
                        .arg(Courses[i])
                        .arg(sql::quote(names[i])));
        // The topics run to 3, 4 or 5 lines in turn: course 601 (i = 0) gets 3, 602 gets 4, 603
        // gets 5, and 604 starts again at 3. Each line ends in a newline, the last one too.
        QString sharh;
        for (int k = 1; k <= 3 + i % 3; ++k)
            sharh +=
                QStringLiteral(
                    "هدف شماره %1 درس %2 را می‌داند و به کار می‌بندد\n")
                    .arg(k)
                    .arg(names[i]);
        store::exec(QStringLiteral("insert into CourseTopics values (%1, %2, %3)")
                        .arg(Grade)
                        .arg(Courses[i])
                        .arg(sql::quote(sharh)));
    }
    const QStringList first = {u("زهرا"), u("پویا"), u("ژاله"), u("آرش"),
                               u("کیان"), u("مهسا"), u("علی"),  u("نگار")};
    const QStringList last = {u("احمدی"), u("گودرزی"), u("لطفی"),  u("یزدانی"),
                              u("چمران"), u("رضایی"),  u("محمدی"), u("کریمی")};
    const QStringList sentences = {
        u("در انجام تکالیف دقت و پشتکار دارد."),
        u("در کار گروهی فعال است و به دیگران کمک می‌کند."),
        u("مفاهیم درس را به خوبی درک کرده است."), u("برای پیشرفت بیشتر به تمرین در خانه نیاز دارد.")};
    for (int p = 0; p < Pupils; ++p) {
        // Codes run from 90000 to 90039, so pupils and their score rows stay distinct.
        const qint64 code = 90000 + p;
        // First names repeat every eight pupils, while p / 8 shifts the surname by one more each
        // time, so no full name occurs twice: pupils 0 and 8 share first[0] but get last[0] and
        // last[(1 + 8) % 8] = last[1]. The two-argument arg calls fill the two lowest markers
        // left, and %6 is filled in both its places.
        store::exec(
            QStringLiteral("insert into Students values (%1, %2, %3, '00%4', %5, %6, '1388/02/15', %6)")
                .arg(code)
                .arg(sql::quote(first[p % first.size()]),
                     sql::quote(last[(p / first.size() + p) % last.size()]))
                .arg(code * 7)
                .arg(sql::quote(u("محمد")), sql::quote(u("اراک"))));
        // Exactly one of the four level flags is 1, chosen by (p + c) % 4. The third text is
        // filled for odd c only and the fourth for c divisible by 3, so row lengths differ. For p
        // = 1, c = 3 the first flag is set and the texts are sentences 0, 1, 2 and 3; for p = 1, c
        // = 2 the last flag is set and only sentences 3 and 0 appear.
        for (int c = 0; c < 10; ++c)
            store::exec(
                QStringLiteral(
                    "insert into TosifiScore values (96, 1, 12345678, %1, %2, %3, %4, 1, %5, %6, %7, %8, "
                    "%9, %10, %11, %12)")
                    .arg(Grade)
                    .arg(ClassCode)
                    .arg(Courses[c])
                    .arg(code)
                    .arg((p + c) % 4 == 0)
                    .arg((p + c) % 4 == 1)
                    .arg((p + c) % 4 == 2)
                    .arg((p + c) % 4 == 3)
                    .arg(sql::quote(sentences[(p + c) % 4]), sql::quote(sentences[(p + c + 1) % 4]),
                         sql::quote(c % 2 ? sentences[(p + c + 2) % 4] : QString()),
                         sql::quote(c % 3 ? QString() : sentences[(p + c + 3) % 4])));
    }
    tx.commit();
}

// Runs both queries and the layout afresh on each call and keeps nothing, so a caller that wants
// only drawing time must call it before starting its clock. The last argument, 1, is the turn that
// makeStore writes into its score rows.
Document laidOut()
{
    const DataSet data = openDataSet(QStringLiteral("Dataset"),
                                     reportStatement(QString::number(ClassCode), QString::number(Grade), 1));
    const DataSet staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    return layoutReport(makeTemplate(templateForGrade(Grade)), data, staff);
}

// QString::number writes a point as decimal sign whatever the locale, as CSS requires: 12.5 gives
// "12.50px".
QString css(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("px");
}

// Keeps <, > and & in a text from being read as markup. Line breaks pass through unchanged and
// show because the .o rule sets white-space to pre-wrap.
QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// The same placed objects as absolutely positioned boxes: CSS pixels are the form's pixels.
void writeHtml(const Document& doc, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(f.errorString());
    // Declared after the file, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream out(&f);
    // The margins of sheet and body are zero because each .p box is already a full A4 page; a
    // margin would push it past the sheet and add pages to the print.
    out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
           "@page{size:A4;margin:0}body{margin:0}"
           ".p{position:relative;width:210mm;height:297mm;overflow:hidden;page-break-after:always}"
           ".o{position:absolute;box-sizing:border-box;overflow:hidden;display:flex;padding:1px 2px;"
           "white-space:pre-wrap;font-family:'"
        << fonts::nazanin() << "'}"
        << ".f{border:1px solid #000}.g{background:#f0f0f0}.c{justify-content:center;align-items:center;"
           "font-size:10px}.t{align-items:flex-start}.m{align-items:center}.b{align-items:flex-end}"
           ".i{width:100%}</style></head><body>";
    for (const Page& page : doc.pages) {
        out << "<div class=\"p\">";
        for (const PlacedObject& o : page.objects) {
            const ReportObject& s = o.style;
            QString cls = QStringLiteral("o");
            if (s.frame)
                cls += QStringLiteral(" f");
            if (s.fill)
                cls += QStringLiteral(" g");
            QString style =
                QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                    .arg(css(o.rect.left()), css(o.rect.top()), css(o.rect.width()), css(o.rect.height()));
            // The tag is left open inside its class attribute. Each branch below has to finish the
            // attribute, add the style and close the div, then continue if it is not the last one.
            out << "<div class=\"";
            if (s.kind == ObjectKind::CheckBox) {
                out << cls << " c\" style=\"" << style << "\">" << (o.checked ? "&#10003;" : "") << "</div>";
                continue;
            }
            if (s.kind == ObjectKind::Rect) {
                out << cls << "\" style=\"" << style << "\"></div>";
                continue;
            }
            // The box is a flex container, so these classes move the inner div up or down as a
            // whole. Anything other than Top or Middle goes to the bottom.
            cls += s.vAlign == VAlign::Top      ? QStringLiteral(" t")
                   : s.vAlign == VAlign::Middle ? QStringLiteral(" m")
                                                : QStringLiteral(" b");
            // The line height is 1.05 times the font size plus the object's own spacing: 12 px
            // with a spacing of 2 gives 14.60px.
            style += QStringLiteral("font-size:%1;line-height:%2;font-weight:%3;direction:%4;text-align:%5;")
                         .arg(css(s.fontPx), css(s.fontPx * 1.05 + s.lineSpacing),
                              s.bold ? QStringLiteral("bold") : QStringLiteral("normal"),
                              s.rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"),
                              s.hAlign == HAlign::Right    ? QStringLiteral("right")
                              : s.hAlign == HAlign::Center ? QStringLiteral("center")
                                                           : QStringLiteral("left"));
            // vertical-rl lays the lines a quarter turn clockwise, and the half turn added to it
            // makes that a quarter turn the other way. The inner div lacks the full-width class i,
            // so justify-content centres it.
            if (s.rotated) {
                out << cls << "\" style=\"" << style
                    << "justify-content:center\"><div style=\"writing-mode:vertical-rl;"
                    << "transform:rotate(180deg)\">" << escaped(o.text) << "</div></div>";
                continue;
            }
            out << cls << "\" style=\"" << style << "\"><div class=\"i\">" << escaped(o.text)
                << "</div></div>";
        }
        out << "</div>";
    }
    out << "</body></html>";
}

// The pages through one of Qt's writers alone, set up as the program's PDF is: what a page cost
// before the text layer. The text layer's side is pdfBytes with one writer and no threads too.
QByteArray qtOnly(const Document& doc)
{
    // The buffer outlives the writer, which ends with the inner block. The bytes are therefore
    // read only once the writer has finished with its device.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setTitle(doc.title);
        writer.setResolution(600);
        paintDocument(doc, &writer);
    }
    return buffer.data();
}

// Best milliseconds of runs calls of f.
template <typename F> double bestMs(int runs, F f)
{
    // The minimum is kept because other work on the machine can only add time. runs must be at
    // least 1, or the starting value comes back.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes = f();
        best = qMin(best, t.nsecsElapsed() / 1e6);
        // Checked after the clock is read, so it costs the figure nothing, and a run that produced
        // no output cannot pass as a fast one.
        if (bytes.isEmpty())
            throw AppError(QStringLiteral("empty PDF"));
    }
    return best;
}

void layerCost()
{
    // Laid out once, outside the timing, so that both sides draw the same pages and neither figure
    // contains the queries or the layout.
    const Document doc = laidOut();
    const int pages = int(doc.pages.size());
    qtOnly(doc); // fonts loaded, caches warm
    pdfBytes(doc, 1);
    double plain = 0, full = 0;
    // In turns, so that a busy moment of the machine falls on both.
    for (int round = 0; round < 3; ++round) {
        const double p = bestMs(3, [&] { return qtOnly(doc); });
        const double f = bestMs(3, [&] { return pdfBytes(doc, 1); });
        // The first round sets the value outright, since a minimum against the initial 0 would
        // stay 0. After three rounds each side holds the best of nine runs.
        plain = round ? qMin(plain, p) : p;
        full = round ? qMin(full, f) : f;
    }
    // With 40 pages, 200 ms plain and 260 ms full, this prints 60 / 40 = 1.50 ms per page and 30 %
    // more.
    std::printf(
        "report_pdf: text layer %.2f ms per page (%d pages, one writer on both sides: Qt's writer alone "
        "%.1f ms, with the text layer %.1f ms, %.0f %% more)\n",
        (full - plain) / pages, pages, plain, full, 100 * (full - plain) / plain);
}

// The report run in a process already running: the first run loads the faces and Qt's
// printing, as an earlier report would have; each run lays its text out anew.
void runningRuns(const QString& file, int runs)
{
    QList<double> seconds;
    // Counts to runs inclusive: a request for 5 makes 6 reports, and the first is left out of the
    // figures.
    for (int i = 0; i <= runs; ++i) {
        // Comes before the clock starts, so the clearing itself is not timed. Without it later
        // runs could reuse text layouts and look faster than a new report is.
        clearTextCache();
        QElapsedTimer t;
        t.start();
        writePdf(laidOut(), file);
        if (i > 0)
            seconds << t.nsecsElapsed() / 1e9;
    }
    // Sorting puts the best time first and the median in the middle; for an even count the upper
    // of the two middle values is taken, the third of 4. first() needs a non-empty list, which
    // main ensures by passing at least 1.
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.3f %.3f\n", seconds.first(), seconds[seconds.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and painting need the application object, so it is made before anything else and
    // outlives the work below.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts: args[1] is the mode, args[2] the store, args[3] the file and
    // args[4] the number of runs. Modes that need more than the store check for it themselves
    // below.
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: %s make <store> | pdf <store> <file> | running <store> <file> <runs> | html <store> "
            "<file> | layer <store>\n",
            argv[0]);
        return 2;
    }
    try {
        store::setPath(args[2]);
        // openOrCreate hands back a message only on failure, so an empty string here means the
        // store is open.
        const QString failure = store::openOrCreate().value_or(QString());
        if (!failure.isEmpty())
            throw AppError(failure);
        // A mode that is unknown or lacks its arguments falls through to exit code 2 without the
        // usage text. For "running", a count that is not a number reads as 0 and is raised to 1.
        if (args[1] == QLatin1String("make"))
            makeStore();
        else if (args[1] == QLatin1String("pdf") && args.size() > 3) {
            QElapsedTimer t;
            t.start();
            const Document doc = laidOut();
            const qint64 layoutMs = t.elapsed();
            writePdf(doc, args[3]);
            // The phases go to stderr and only on request, leaving standard output as it is. Both
            // are whole milliseconds from one clock: 130 in total with 50 for the layout prints 50
            // and 80.
            if (qEnvironmentVariableIsSet("KESTROVA_BENCH_PHASES"))
                std::fprintf(stderr, "query+layout %lld ms, paint+write %lld ms\n", layoutMs,
                             t.elapsed() - layoutMs);
        } else if (args[1] == QLatin1String("running") && args.size() > 4)
            runningRuns(args[3], qMax(1, args[4].toInt()));
        else if (args[1] == QLatin1String("layer"))
            layerCost();
        else if (args[1] == QLatin1String("html") && args.size() > 3)
            writeHtml(laidOut(), args[3]);
        else
            return 2;
    } catch (const AppError& e) {
        // Failures raised as AppError, from opening the store to an empty PDF, end here with exit
        // code 1, which a calling script can tell from the 2 for wrong arguments.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    store::close();
    return 0;
}
