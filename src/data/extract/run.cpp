/*
 * Opens each extraction step on the source and imports its rows into the local store, one after
 * another, inside one store transaction. The join indexes are made once the last table is in, and
 * the commit comes after them, so an exception on the way leaves before it. The counts and log
 * lines gathered in the report serve the closing message on success, and the log goes into the
 * error text on failure.
 */
#include "data/extract/run.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/extract/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"

namespace extract {

namespace {

QString failureText(int step, const QString& table, const QString& reason, const QStringList& log)
{
    QString text =
        QStringLiteral("استخراج اطلاعات در مرحله %1 (جدول %2) متوقف شد و هیچ جدولی تغییر نکرد.\n\n%3")
            .arg(persian::number(step), persian::isolated(table), reason);
    if (!log.isEmpty())
        text += QStringLiteral("\n\nگزارش:\n") + log.join(QLatin1Char('\n'));
    return text;
}

} // namespace

bool blankCode(const QString& schoolCode)
{
    for (const QChar c : schoolCode)
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            return false;
    return true;
}

RunReport run(Source& source, const QString& sals, const QString& schoolCode, Progress* progress)
{
    RunReport report;
    store::Transaction transaction;
    for (int step = 1; step <= StepCount; ++step) {
        const QString table = stepTable(step);
        if (progress)
            progress->beginTable(step, table);
        // Rows are fetched while importTable reads them, so a driver error can come from either
        // call; the try covers both and adds the step, table and log so far.
        try {
            std::unique_ptr<Result> result =
                source.open(Step{step, statement(step, sals, schoolCode), sals, schoolCode});
            report.tables << TableCount{table, importTable(table, *result, progress, report.log)};
        } catch (const AppError& e) {
            throw AppError(failureText(step, table, e.text(), report.log));
        }
    }
    // Outside the try, so an error thrown here carries no step text.
    for (const QString& index : schema::joinIndexStatements())
        store::exec(index);
    transaction.commit();
    return report;
}

QString successText(const RunReport& report, bool commandsOpen)
{
    QStringList lines{QStringLiteral("استخراج اطلاعات با موفقیت انجام شد."), QString()};
    for (const TableCount& t : report.tables)
        lines << QStringLiteral("%1: %2 ردیف").arg(persian::isolated(t.table), persian::number(t.rows));
    if (!commandsOpen)
        lines
            << QString()
            << QStringLiteral(
                   "فرمان‌های دیگر برنامه از اجرای بعدی برنامه در دسترس خواهند بود.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace extract
