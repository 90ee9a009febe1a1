/*
 * Judges the result of SQLite's integrity check on the store, repairs what can be rebuilt, and
 * blocks the store when it can't be. Raw check lines become a Finding, settle() turns that into a
 * Settled outcome, and requireWhole() either throws its text or returns it as a notice. Index-only
 * faults on a writable store are mended after a byte copy of the file is kept; faults in the
 * tables, or a repair that fails, close the store and make it read-only. The damaged flag and its
 * text are shared by the whole process, so once set, later requireWhole() calls throw without
 * checking again.
 */
#include "data/store/integrity.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/common/plainfile.h"
#include "data/common/wholefile.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace integrity {

namespace {

bool g_damaged = false;
QString g_damagedText;

// Lines of integrity_check that speak of an index's entries only; the table rows they are checked
// against were read whole.
bool aboutIndexEntries(const QString& line)
{
    // Anchored at both ends, so a line with anything more in it counts as table damage. "row 12
    // missing from index ix_a" matches; a line about a malformed page does not.
    static const QRegularExpression re(QStringLiteral(
        "^(row \\d+ missing from index \\S+|wrong # of entries in index \\S+|non-unique entry in index \\S+)$"));
    return re.match(line.trimmed()).hasMatch();
}

Fault classify(const QStringList& lines)
{
    if (lines == QStringList{QStringLiteral("ok")})
        return Fault::None;
    // One line that isn't about index entries is enough for Tables, since REINDEX rebuilds indexes
    // from table rows and needs those to be readable. No lines at all proves nothing either way
    // and gives Unknown.
    for (const QString& line : lines)
        if (!aboutIndexEntries(line))
            return Fault::Tables;
    return lines.isEmpty() ? Fault::Unknown : Fault::Indexes;
}

Finding failedCheck(const QString& engineText)
{
    // These are the words of SQLite's own corruption errors. Another failure, such as a locked
    // file, says nothing about the contents and stays Unknown, which settle() lets pass.
    const bool damage = engineText.contains(QLatin1String("malformed"), Qt::CaseInsensitive) ||
                        engineText.contains(QLatin1String("not a database"), Qt::CaseInsensitive);
    return Finding{damage ? Fault::Tables : Fault::Unknown, {engineText}};
}

QString engineLines(const QStringList& lines)
{
    QStringList shown = lines.mid(0, 3);
    if (lines.size() > 3)
        shown << QStringLiteral("…");
    return persian::isolated(shown.join(QLatin1Char('\n')));
}

QString repairedText(const QString& copy)
{
    return QStringLiteral(
               "فهرست های جستجوی فایل اطلاعات (که برنامه ردیف ها را با آنها پیدا می کند) با خود اطلاعات همخوان نبود و از روی اطلاعات دوباره ساخته شد؛ هیچ ردیفی از دست نرفت.\nنسخه فایل پیش از این کار: %1")
        .arg(persian::isolated(QDir::toNativeSeparators(copy)));
}

QString damagedText(const QStringList& lines)
{
    // backupsIn() lists newest first and only whole copies, so value(0) is the newest usable one,
    // or an empty string when there is none.
    const QString folder = QFileInfo(store::path()).absolutePath();
    const QString newest = backup::backupsIn(folder).value(0);
    QString text = QStringLiteral(
        "فایل اطلاعات آسیب دیده است و بخشی از اطلاعات آن خوانده نمی شود؛ آنچه از آن خوانده شود کمتر از اطلاعات مدرسه است. برای اینکه چیزی از دست نرود، در این فایل دیگر چیزی نوشته یا از آن چاپ نمی شود.\n");
    if (newest.isEmpty())
        text += QStringLiteral(
            "نسخه پشتیبان سالمی کنار فایل نیست: برنامه را ببندید و نسخه سالمی از فایل (مثلاً نسخه ای که به معلمان داده شده) را به جای آن بگذارید، یا اطلاعات را دوباره استخراج کنید.");
    else
        text += QStringLiteral("برنامه را ببندید و تازه ترین نسخه پشتیبان سالم را به جای فایل بگذارید:\n%1")
                    .arg(persian::isolated(QDir::toNativeSeparators(newest)));
    return text + QStringLiteral("\n") + engineLines(lines);
}

QString readOnlyIndexText(const QStringList& lines)
{
    return QStringLiteral(
               "فهرست های جستجوی فایل اطلاعات با خود اطلاعات همخوان نیست و آنچه از آن خوانده شود کمتر از اطلاعات مدرسه است. این فایل اینجا فقط خواندنی است و درست نمی شود: آن را در برنامه ای که فایل در دست آن است ببندید و دوباره باز کنید تا درست شود.\n") +
           engineLines(lines);
}

// The file byte for byte as it is now, beside the store, under a name no backup has.
QString keepAsItIs()
{
    const QString source = store::path();
    const QString target = damagedCopyName(source);
    wholefile::write(target, [&source](const QString& temporary) {
        QFile in(source);
        QFile out(temporary);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            throw AppError(in.errorString() + QLatin1Char(' ') + out.errorString());
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                throw AppError(in.errorString());
            // A short write throws, as a read error does above, so repairIndexes() never reaches
            // REINDEX without a complete copy.
            if (out.write(chunk) != chunk.size())
                throw AppError(out.errorString());
        }
        if (!out.flush())
            throw AppError(out.errorString());
    });
    return target;
}

// The text is kept as well as returned, because requireWhole() throws it again on later calls.
Settled markDamaged(const QString& text)
{
    g_damaged = true;
    g_damagedText = text;
    // Nothing more is written: the engine itself refuses it from here on.
    store::close();
    store::setReadOnly(true);
    return Settled{Fault::Tables, QString(), text};
}

} // namespace

Finding check(QSqlDatabase& database)
{
    QSqlQuery q(database);
    q.setForwardOnly(true);
    // The limit of 100 stops the check early on a badly damaged file; the fault class needs only
    // the kinds of lines, not all of them.
    if (!q.exec(QStringLiteral("PRAGMA integrity_check(100)")))
        return failedCheck(q.lastError().text());
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    // next() returns false both at the end and on an error. Without this test, a check broken off
    // midway would be classified by the lines read so far.
    if (q.lastError().isValid())
        return failedCheck(q.lastError().text());
    return Finding{classify(lines), lines};
}

Finding checkStore()
{
    try {
        store::Reader reader;
        QSqlDatabase d = reader.db();
        return check(d);
    } catch (const AppError& e) {
        return failedCheck(e.text());
    }
}

Repair repairIndexes()
{
    Repair r;
    try {
        // The copy comes before REINDEX, which writes to the file. If either step throws, the
        // failure text is set and the new check is skipped.
        r.copy = keepAsItIs();
        store::exec(QStringLiteral("REINDEX"));
    } catch (const AppError& e) {
        r.failure = e.text();
        return r;
    }
    r.again = checkOpen();
    return r;
}

// None and Unknown pass with no text. Indexes on a read-only store sets the flag but leaves the
// store open; on a writable one it calls repair. Tables goes straight to markDamaged().
Settled settle(const Finding& found, const std::function<Repair()>& repair)
{
    if (found.fault == Fault::None || found.fault == Fault::Unknown)
        return Settled{found.fault, QString(), QString()};
    if (found.fault == Fault::Indexes && store::readOnly()) {
        const QString text = readOnlyIndexText(found.lines);
        g_damaged = true;
        g_damagedText = text;
        return Settled{Fault::Indexes, QString(), text};
    }
    if (found.fault == Fault::Indexes) {
        const Repair r = repair();
        if (!r.failure.isEmpty())
            return markDamaged(damagedText(found.lines + QStringList{r.failure}));
        // Fault None with a text means repaired: the caller may go on, but the user should be told
        // where the copy lies.
        if (r.again.fault == Fault::None)
            return Settled{Fault::None, r.copy, repairedText(r.copy)};
        return markDamaged(damagedText(r.again.lines));
    }
    return markDamaged(damagedText(found.lines));
}

bool damaged()
{
    return g_damaged;
}

void setDamaged(bool damaged)
{
    g_damaged = damaged;
    if (!damaged)
        g_damagedText.clear();
}

Finding checkOpen()
{
    QSqlDatabase d = store::db();
    return check(d);
}

// An empty result means nothing to report, and a text means the indexes were just rebuilt. An
// Unknown finding also returns empty, so a check that couldn't run doesn't block work.
std::optional<QString> requireWhole(const std::function<Finding()>& check,
                                    const std::function<Repair()>& repair)
{
    if (g_damaged)
        throw AppError(g_damagedText);
    const Settled s = settle(check(), repair);
    if (s.fault == Fault::Indexes || s.fault == Fault::Tables)
        throw AppError(s.text);
    if (s.text.isEmpty())
        return std::nullopt;
    return s.text;
}

// Makes a count that scans the tables themselves, so rows missing from an index are still counted.
// "select a.X from T a join U b on a.I=b.I order by a.X" becomes "select count(*) from T a not
// indexed join U b not indexed on a.I=b.I".
QString countWithoutIndexes(const QString& select)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Only a table followed by an alias is marked. The lookahead keeps a keyword from being taken
    // for one, so "from T where" stays as it is.
    static const QRegularExpression table(
        QStringLiteral(
            "\\b(from|join)\\s+(\\w+)\\s+(?!(?:on|where|inner|left|cross|join|order|group)\\b)(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\b.*$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = from.match(select);
    QString counted =
        QStringLiteral("select count(*) ") + (m.hasMatch() ? select.mid(m.capturedStart()) : select);
    // Ordering goes before the tables are marked; it has no bearing on a count and may name
    // columns that the new select list no longer has.
    counted.remove(order);
    counted.replace(table, QStringLiteral("\\1 \\2 \\3 not indexed"));
    return counted;
}

QString unreadRowsText(const QString& what)
{
    return QStringLiteral(
               "«%1» در فایل اطلاعات ردیف نمره دارد اما هیچ ردیفی از آن خوانده نشد؛ فایل اطلاعات آسیب دیده است و آنچه خوانده شود کمتر از اطلاعات مدرسه است. برنامه را ببندید و دوباره باز کنید تا فایل بررسی و درست شود.")
        .arg(persian::isolated(what));
}

QString damagedCopyName(const QString& storeFile)
{
    const QFileInfo info(storeFile);
    // The "-damaged-" part keeps the name outside the pattern backups are recognised by, so
    // rotation neither counts nor removes this copy.
    const QString stem = info.completeBaseName() + QStringLiteral("-damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = info.dir().filePath(stem + QStringLiteral(".abs"));
    // Whatever lies under a name (a dangling link or a folder too) is left alone: another name.
    for (int n = 2; plainfile::kindOf(target) != plainfile::Kind::Missing; ++n)
        target = info.dir().filePath(QStringLiteral("%1-%2.abs").arg(stem).arg(n));
    return target;
}

} // namespace integrity
