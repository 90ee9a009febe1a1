/*
 * Decides from the schema alone whether a copy may be merged, before its rows are read.
 * schemaRefusal() reads sqlite_master once into a Master and passes it, with the open file,
 * through small rules that each return a refusal text or nothing; the first refusal ends the
 * check. The order matters: the encoding is settled first, the tables are known to be plain before
 * their columns are asked about, and the indexes come last. A schema that cannot be queried ends
 * in the general refusal of notOurs().
 */
#include "data/merge/schemarules.h"

#include "data/common/apperror.h"
#include "data/merge/teachercopy.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <sqlite3.h>

namespace merge {

namespace {

using Refusal = std::optional<QString>;

// The columns read from each table of the teacher's file.
const QList<std::pair<QString, QStringList>>& readColumns()
{
    // Built once, on the first call. The spelling here is what a refusal shows; lookups are made
    // in lower case, so it need not match the file's own.
    static const QList<std::pair<QString, QStringList>> t = {
        {QStringLiteral("Schools"), {QStringLiteral("SchoolCode"), QStringLiteral("SchoolName")}},
        {QStringLiteral("Times"), {QStringLiteral("TimeYear"), QStringLiteral("TimeDore")}},
        {QStringLiteral("TosifiScore"),
         {QStringLiteral("TimeYear"), QStringLiteral("TimeDore"), QStringLiteral("SchoolCode"),
          QStringLiteral("GradeId"), QStringLiteral("ClassCode"), QStringLiteral("CourseCode"),
          QStringLiteral("StudentCode"), QStringLiteral("exammodel"), QStringLiteral("Val1"),
          QStringLiteral("Val2"), QStringLiteral("Val3"), QStringLiteral("Val4"), QStringLiteral("Tosifi1"),
          QStringLiteral("Tosifi2"), QStringLiteral("Tosifi3"), QStringLiteral("Tosifi4")}},
        {QStringLiteral("TosifiTbl"),
         {QStringLiteral("Gradeid"), QStringLiteral("CourseCode"), QStringLiteral("Tosifi")}},
    };
    // The tables are checked in this order, so with several faulty ones the first listed here is
    // the one reported.
    return t;
}

// The bytes belong to the statement and last only until its next step; fromUtf8() makes a copy
// that outlives it.
QString columnText(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
}

// The copy's sqlite_master, by lower-case name.
struct Master {
    // Both hashes are keyed in lower case because SQLite matches names without regard to case; a
    // lookup must lower its name first.
    QHash<QString, QString> typeOf;
    QHash<QString, QString> sqlOf;
    QStringList indexes;
    QString strange; // a trigger or view, the last one met
};

struct Column {
    QString name; // lower case
    bool hidden = false;
};

// SQLite attaches only files that keep their text as the store does.
Refusal encodingRule(store::SqliteFile& f)
{
    // A file in the other encoding answers UTF-16le or UTF-16be, and that word goes into the
    // refusal as it is.
    const QString encoding = f.scalar(QStringLiteral("PRAGMA encoding")).toString();
    if (encoding != QLatin1String("UTF-8"))
        return QStringLiteral("فایل انتخاب شده متن ها را به صورت %1 نگه می دارد، نه UTF-8، و ادغام نمی شود.")
            .arg(encoding);
    return std::nullopt;
}

std::optional<Master> readMaster(store::SqliteFile& f)
{
    sqlite3_stmt* st = nullptr;
    // The indexes SQLite makes for constraints have a null sql; coalesce turns it into an empty
    // text, by which expressionIndexRule() knows them.
    if (sqlite3_prepare_v2(f.handle(), "select type, name, tbl_name, coalesce(sql,'') from sqlite_master", -1,
                           &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    Master m;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString type = columnText(st, 0);
        const QString name = columnText(st, 1);
        // Only noted at this point: noTriggerRule() refuses it after the tables read have been
        // found plain.
        if (type == QLatin1String("trigger") || type == QLatin1String("view"))
            m.strange = name;
        if (type == QLatin1String("index"))
            m.indexes << name;
        m.typeOf.insert(name.toLower(), type);
        m.sqlOf.insert(name.toLower(), columnText(st, 3));
    }
    sqlite3_finalize(st);
    return m;
}

// Each table read is there, and a table: not a view or a virtual table.
Refusal plainTableRule(const Master& m, const QString& table)
{
    // SQLite lists a virtual table with the type "table" too, so its SQL has to tell it apart.
    // simplified() folds the white space, so that the prefix is compared with single blanks.
    const QString key = table.toLower();
    // Without one of the tables the file is taken for a foreign one, and the refusal names no
    // table.
    if (!m.typeOf.contains(key))
        return notOurs();
    if (m.typeOf.value(key) != QLatin1String("table") ||
        m.sqlOf.value(key).simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return QStringLiteral(
                   "در فایل انتخاب شده «%1» یک جدول ساده نیست (نما یا جدول مجازی) و ادغام نمی شود.")
            .arg(table);
    return std::nullopt;
}

// Holds for the whole file: a trigger or view that has nothing to do with the tables read is
// refused as well.
Refusal noTriggerRule(const Master& m)
{
    if (!m.strange.isEmpty())
        return QStringLiteral(
                   "فایل انتخاب شده دستور خودکار (تریگر یا نما) «%1» دارد که این برنامه نمی سازد و ادغام نمی شود.")
            .arg(m.strange);
    return std::nullopt;
}

std::optional<QList<Column>> readTableColumns(store::SqliteFile& f, const QString& table)
{
    sqlite3_stmt* info = nullptr;
    const QByteArray pragma =
        QStringLiteral("select name, hidden from pragma_table_xinfo(%1)").arg(sql::quote(table)).toUtf8();
    if (sqlite3_prepare_v2(f.handle(), pragma.constData(), -1, &info, nullptr) != SQLITE_OK)
        return std::nullopt;
    QList<Column> out;
    // Lowered once here, so that the rules can compare with lower-case words. Any hidden value but
    // 0 counts as hidden.
    while (sqlite3_step(info) == SQLITE_ROW)
        out << Column{columnText(info, 0).toLower(), sqlite3_column_int(info, 1) != 0};
    sqlite3_finalize(info);
    return out;
}

Refusal computedColumnRule(const Column& c, const QString& table)
{
    if (c.hidden)
        return QStringLiteral("ستون «%1» جدول «%2» در فایل انتخاب شده ستون محاسبه شده است و ادغام نمی شود.")
            .arg(c.name, table);
    return std::nullopt;
}

// Such a name would hide the row id by which rows are marked and paired.
Refusal rowidNameRule(const Column& c, const QString& table)
{
    if (c.name == QLatin1String("rowid") || c.name == QLatin1String("oid") ||
        c.name == QLatin1String("_rowid_"))
        return QStringLiteral("ستون «%1» جدول «%2» در فایل انتخاب شده نام نادرستی دارد و ادغام نمی شود.")
            .arg(c.name, table);
    return std::nullopt;
}

// A table without row ids (WITHOUT ROWID) is not one this program makes.
Refusal rowidTableRule(store::SqliteFile& f, const QString& table)
{
    sqlite3_stmt* rowid = nullptr;
    const QByteArray probe = QStringLiteral("select rowid from \"%1\" limit 0").arg(table).toUtf8();
    // Preparing is enough and no row is stepped: in a table WITHOUT ROWID the name does not
    // resolve and the preparation fails. rowidNameRule() must have passed before, as a real column
    // named rowid would let this succeed.
    const bool hasRowid = sqlite3_prepare_v2(f.handle(), probe.constData(), -1, &rowid, nullptr) == SQLITE_OK;
    // After a failed preparation the pointer is null, which sqlite3_finalize() takes as nothing to
    // do.
    sqlite3_finalize(rowid);
    if (!hasRowid)
        return QStringLiteral(
                   "در فایل انتخاب شده «%1» یک جدول ساده نیست (جدول بدون شماره ردیف) و ادغام نمی شود.")
            .arg(table);
    return std::nullopt;
}

Refusal columnsPresentRule(const QList<Column>& present, const QString& table, const QStringList& needed)
{
    // Columns beyond the needed ones are no reason for a refusal; only a missing one is, and the
    // first missing is named.
    QSet<QString> plain;
    for (const Column& c : present)
        plain.insert(c.name);
    for (const QString& c : needed)
        if (!plain.contains(c.toLower()))
            return QStringLiteral("جدول «%1» در فایل انتخاب شده ستون «%2» را ندارد و ادغام نمی شود.")
                .arg(table, c);
    return std::nullopt;
}

// The columns of one table read: the rules in the order the columns stand, then the table's own.
Refusal tableColumnsRule(store::SqliteFile& f, const QString& table, const QStringList& needed)
{
    const std::optional<QList<Column>> columns = readTableColumns(f, table);
    if (!columns)
        return notOurs();
    // Both rules are put to every column of the table, also to those the merge does not read.
    for (const Column& c : *columns) {
        if (Refusal r = computedColumnRule(c, table))
            return r;
        if (Refusal r = rowidNameRule(c, table))
            return r;
    }
    if (Refusal r = rowidTableRule(f, table))
        return r;
    return columnsPresentRule(*columns, table, needed);
}

Refusal expressionIndexRule(store::SqliteFile& f, const Master& m)
{
    // The indexes of all tables are gone through, not only those of the tables read.
    for (const QString& index : m.indexes) {
        const QString s = m.sqlOf.value(index.toLower());
        if (s.isEmpty())
            continue; // made by a UNIQUE or PRIMARY KEY constraint: plain columns
        const QVariant expression =
            f.scalar(QStringLiteral("select count(*) from pragma_index_xinfo(%1) where cid = -2")
                         .arg(sql::quote(index)));
        if (expression.toInt() > 0 || s.contains(QLatin1String(" where "), Qt::CaseInsensitive))
            return QStringLiteral("فهرست «%1» در فایل انتخاب شده بر پایه عبارت است و ادغام نمی شود.")
                .arg(index);
    }
    return std::nullopt;
}

} // namespace

Refusal schemaRefusal(const QString& copyPath)
{
    try {
        // Opened for writing since a copy that came with a journal must be rolled back before it
        // can be read; query_only then keeps the statements that follow from changing it.
        store::SqliteFile f(copyPath, store::SqliteFile::ReadWrite);
        f.exec(QStringLiteral("PRAGMA query_only=ON"));
        if (Refusal r = encodingRule(f))
            return r;
        const std::optional<Master> master = readMaster(f);
        if (!master)
            return notOurs();
        // All tables pass this before any column is asked about, as the column and row id probes
        // are meant for plain tables and would otherwise be prepared against a view or a virtual
        // table.
        for (const auto& [table, columns] : readColumns())
            if (Refusal r = plainTableRule(*master, table))
                return r;
        if (Refusal r = noTriggerRule(*master))
            return r;
        for (const auto& [table, columns] : readColumns())
            if (Refusal r = tableColumnsRule(f, table, columns))
                return r;
        return expressionIndexRule(f, *master);
    } catch (const AppError&) {
        // The text of the failure is dropped: a file that cannot be opened or queried gets the
        // same refusal as a foreign one.
        return notOurs();
    }
}

} // namespace merge
