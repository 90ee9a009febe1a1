#include "data/store/merge.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <tuple>
#include <vector>

namespace merge {

// A private copy of the teacher's file, made while the file was read-locked (or, with a journal
// left by a crash, together with that journal, so that SQLite rolls the copy back and not theirs).
class TeacherCopy {
public:
    QTemporaryDir dir;
    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("teacher.abs")); }
};

namespace {

const int SampleCount = 5;

// The columns read from each table of the teacher's file.
const QList<std::pair<QString, QStringList>>& readColumns()
{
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
    return t;
}

// Asks the caller's keepGoing during long statements (SQLite's progress handler) and between rows.
class Watch {
public:
    explicit Watch(const KeepGoing& keepGoing) : m_keepGoing(keepGoing)
    {
        s_current = this;
        if (m_keepGoing)
            sqlite3_progress_handler(store::sqliteHandle(store::db()), 20000, &Watch::onProgress, this);
    }
    ~Watch()
    {
        if (m_keepGoing)
            sqlite3_progress_handler(store::sqliteHandle(store::db()), 0, nullptr, nullptr);
        s_current = nullptr;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The last question: a commit that follows is not interrupted half-way.
    void release()
    {
        check();
        if (m_keepGoing)
            sqlite3_progress_handler(store::sqliteHandle(store::db()), 0, nullptr, nullptr);
    }
    static void check()
    {
        if (s_current && s_current->m_keepGoing && !s_current->ask())
            s_current->stop();
    }
    // A failed statement: stopped, or the engine's own failure.
    [[noreturn]] static void failed(const QSqlError& error) { failed(error.text()); }
    [[noreturn]] static void failed(const QString& engineText)
    {
        if (s_current && s_current->m_stopped)
            s_current->stop();
        throw AppError(store::errorText(engineText));
    }

private:
    // The rollback that follows must not be interrupted in its turn.
    [[noreturn]] void stop()
    {
        sqlite3_progress_handler(store::sqliteHandle(store::db()), 0, nullptr, nullptr);
        throw Stopped(QStringLiteral("ادغام متوقف شد؛ فایل اطلاعات دست نخورد."));
    }
    bool ask()
    {
        if (!m_stopped && !m_keepGoing())
            m_stopped = true;
        return !m_stopped;
    }
    static int onProgress(void* self) { return static_cast<Watch*>(self)->ask() ? 0 : 1; }

    KeepGoing m_keepGoing;
    bool m_stopped = false;
    static inline Watch* s_current = nullptr;
};

QString keyJoin(const QString& a, const QString& b)
{
    QStringList parts;
    for (const QString& k : schema::scoreKeyFields())
        parts << QStringLiteral("%1.%3 = %2.%3").arg(a, b, k);
    return parts.join(QStringLiteral(" and "));
}

// A score row with no level ticked and no sentence.
QString blank(const QString& t)
{
    return QStringLiteral(
               "(not (coalesce(%1.Val1,0) or coalesce(%1.Val2,0) or coalesce(%1.Val3,0) or coalesce(%1.Val4,0)) and coalesce(%1.Tosifi1,'')='' and coalesce(%1.Tosifi2,'')='' and coalesce(%1.Tosifi3,'')='' and coalesce(%1.Tosifi4,'')='')")
        .arg(t);
}

QString same(const QString& a, const QString& b)
{
    QStringList parts;
    for (int i = 1; i <= 4; ++i)
        parts << QStringLiteral("coalesce(%1.Val%3,0) = coalesce(%2.Val%3,0)").arg(a, b).arg(i);
    for (int i = 1; i <= 4; ++i)
        parts << QStringLiteral("coalesce(%1.Tosifi%3,'') = coalesce(%2.Tosifi%3,'')").arg(a, b).arg(i);
    return QStringLiteral("(") + parts.join(QStringLiteral(" and ")) + QStringLiteral(")");
}

QString faultText(int fault)
{
    switch (fault) {
    case 1:
        return QStringLiteral("کد ردیف خالی یا نادرست است");
    case 2:
        return QStringLiteral("مقدار سطح نادرست است");
    case 3:
        return QStringLiteral("بیش از یک سطح علامت خورده است");
    case 4:
        return QStringLiteral("جمله توصیفی بیش از ۱۰۰ نویسه دارد یا متن نیست");
    default:
        return QStringLiteral("جمله توصیفی نویسه نامعتبر دارد");
    }
}

// A text the input fields would have taken: within the column's width, every character storable.
bool typeable(const QString& text)
{
    if (text.size() > 100 || text.contains(QChar(0)))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!sql::storableAt(text, i))
            return false;
    return true;
}

// The same for the bytes SQLite holds: they must be UTF-8 that reads back as it is (a reading
// through the driver would have turned a stray byte or a noncharacter into U+FFFD unseen).
bool typeable(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return text.toUtf8() == utf8 && typeable(text);
}

QSqlQuery run(const QString& statement)
{
    Watch::check();
    QSqlQuery q(store::db());
    q.setForwardOnly(true);
    if (!q.exec(statement))
        Watch::failed(q.lastError());
    return q;
}

// The next row; a reading cut short (a stop, a fault) is not taken for the end of the rows.
bool step(QSqlQuery& q)
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        Watch::failed(q.lastError());
    return false;
}

// Attaches the checked copy as "other" for the life of the object, with the schema untrusted.
class Attached {
public:
    // shown: the teacher's file, named in a failure instead of the private copy.
    Attached(const QString& path, const QString& shown)
    {
        QSqlQuery q(store::db());
        if (q.exec(QStringLiteral("PRAGMA trusted_schema")) && q.next())
            m_trusted = q.value(0).toInt();
        q.exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
        q.prepare(QStringLiteral("attach database ? as other"));
        q.addBindValue(path);
        if (!q.exec())
            throw AppError(QStringLiteral("فایل «%1» باز نشد: %2")
                               .arg(QDir::toNativeSeparators(shown), store::errorText(q.lastError())));
    }
    ~Attached()
    {
        QSqlQuery q(store::db());
        q.exec(QStringLiteral("detach database other"));
        q.exec(QStringLiteral("PRAGMA trusted_schema=%1").arg(m_trusted));
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    int m_trusted = 1;
};

QStringList pairs(const QString& statement)
{
    QStringList out;
    QSqlQuery q = run(statement);
    while (step(q))
        out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    out.sort();
    return out;
}

QString notOurs()
{
    return QStringLiteral("فایل انتخاب شده اطلاعات استخراج شده Kestrova را ندارد.");
}

// Copies the teacher's file into a folder of our own without writing it: read-locked while the
// bytes are copied, so that no other program's write is caught half-way. A journal left by a
// crash goes with it. Returns a refusal, empty when the copy is made.
QString copyTeacherFile(const QString& otherPath, TeacherCopy& copy)
{
    const QString shown = QDir::toNativeSeparators(otherPath);
    if (!QFileInfo(otherPath).isFile())
        return QStringLiteral("فایل «%1» پیدا نشد.").arg(shown);
    bool copied = false;
    try {
        store::SqliteFile f(otherPath, store::SqliteFile::ReadOnly);
        if (sqlite3_exec(f.handle(), "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                         nullptr) == SQLITE_OK) {
            copied = QFile::copy(otherPath, copy.path());
            sqlite3_exec(f.handle(), "COMMIT", nullptr, nullptr, nullptr);
        } else if ((f.errorCode() & 0xff) == SQLITE_BUSY) {
            return QStringLiteral(
                       "فایل «%1» در دست برنامه دیگری است؛ آن برنامه را ببندید و دوباره ادغام کنید.")
                .arg(shown);
        } else if ((f.errorCode() & 0xff) == SQLITE_NOTADB || (f.errorCode() & 0xff) == SQLITE_CORRUPT) {
            return notOurs();
        }
    } catch (const AppError& e) {
        return e.text();
    }
    if (!copied) {
        // A journal (or log) left by a crash: SQLite must roll the file back before reading it,
        // which it may do only in our copy.
        QFile::remove(copy.path());
        if (!QFile::copy(otherPath, copy.path()))
            return QStringLiteral("فایل «%1» خوانده نشد.").arg(shown);
        for (const char* suffix : {"-journal", "-wal"})
            if (QFileInfo::exists(otherPath + QLatin1String(suffix)) &&
                !QFile::copy(otherPath + QLatin1String(suffix), copy.path() + QLatin1String(suffix)))
                return QStringLiteral("فایل «%1» خوانده نشد.").arg(shown);
    }
    // A copy of a read-only file is read-only too, and SQLite could not roll a journal back in it.
    for (const char* suffix : {"", "-journal", "-wal"})
        if (QFileInfo::exists(copy.path() + QLatin1String(suffix)))
            QFile::setPermissions(copy.path() + QLatin1String(suffix), QFile::ReadOwner | QFile::WriteOwner);
    return QString();
}

// The copy's schema, before any of its rows is read: the tables read are tables (not views or
// virtual tables) with the columns read, none of them computed; no trigger or view anywhere; no
// index on an expression. Returns a refusal, empty when the schema is sound.
QString schemaRefusal(const QString& copyPath)
{
    try {
        store::SqliteFile f(copyPath, store::SqliteFile::ReadWrite);
        f.exec(QStringLiteral("PRAGMA query_only=ON"));
        // SQLite attaches only files that keep their text as the store does.
        const QString encoding = f.scalar(QStringLiteral("PRAGMA encoding")).toString();
        if (encoding != QLatin1String("UTF-8"))
            return QStringLiteral(
                       "فایل انتخاب شده متن ها را به صورت %1 نگه می دارد، نه UTF-8، و ادغام نمی شود.")
                .arg(encoding);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(f.handle(), "select type, name, tbl_name, coalesce(sql,'') from sqlite_master",
                               -1, &st, nullptr) != SQLITE_OK)
            return notOurs();
        QHash<QString, QString> typeOf; // lower-case name -> type
        QHash<QString, QString> sqlOf;
        QStringList indexes;
        QString strange;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            const QString table =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            const QString sqlText =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            if (type == QLatin1String("trigger") || type == QLatin1String("view"))
                strange = name;
            if (type == QLatin1String("index"))
                indexes << name;
            typeOf.insert(name.toLower(), type);
            sqlOf.insert(name.toLower(), sqlText);
            Q_UNUSED(table);
        }
        sqlite3_finalize(st);
        for (const auto& [table, columns] : readColumns()) {
            const QString key = table.toLower();
            if (!typeOf.contains(key))
                return notOurs();
            if (typeOf.value(key) != QLatin1String("table") ||
                sqlOf.value(key).simplified().startsWith(QLatin1String("CREATE VIRTUAL"),
                                                         Qt::CaseInsensitive))
                return QStringLiteral(
                           "در فایل انتخاب شده «%1» یک جدول ساده نیست (نما یا جدول مجازی) و ادغام نمی شود.")
                    .arg(table);
        }
        if (!strange.isEmpty())
            return QStringLiteral(
                       "فایل انتخاب شده دستور خودکار (تریگر یا نما) «%1» دارد که این برنامه نمی سازد و ادغام نمی شود.")
                .arg(strange);
        for (const auto& [table, columns] : readColumns()) {
            QSet<QString> plain;
            sqlite3_stmt* info = nullptr;
            const QByteArray pragma = QStringLiteral("select name, hidden from pragma_table_xinfo(%1)")
                                          .arg(sql::quote(table))
                                          .toUtf8();
            if (sqlite3_prepare_v2(f.handle(), pragma.constData(), -1, &info, nullptr) != SQLITE_OK)
                return notOurs();
            while (sqlite3_step(info) == SQLITE_ROW) {
                const QString name =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).toLower();
                if (sqlite3_column_int(info, 1) != 0) {
                    sqlite3_finalize(info);
                    return QStringLiteral(
                               "ستون «%1» جدول «%2» در فایل انتخاب شده ستون محاسبه شده است و ادغام نمی شود.")
                        .arg(name, table);
                }
                // Such a name would hide the row id by which rows are marked and paired.
                if (name == QLatin1String("rowid") || name == QLatin1String("oid") ||
                    name == QLatin1String("_rowid_")) {
                    sqlite3_finalize(info);
                    return QStringLiteral(
                               "ستون «%1» جدول «%2» در فایل انتخاب شده نام نادرستی دارد و ادغام نمی شود.")
                        .arg(name, table);
                }
                plain.insert(name);
            }
            sqlite3_finalize(info);
            // A table without row ids (WITHOUT ROWID) is not one this program makes.
            sqlite3_stmt* rowid = nullptr;
            const QByteArray probe = QStringLiteral("select rowid from \"%1\" limit 0").arg(table).toUtf8();
            const bool hasRowid =
                sqlite3_prepare_v2(f.handle(), probe.constData(), -1, &rowid, nullptr) == SQLITE_OK;
            sqlite3_finalize(rowid);
            if (!hasRowid)
                return QStringLiteral(
                           "در فایل انتخاب شده «%1» یک جدول ساده نیست (جدول بدون شماره ردیف) و ادغام نمی شود.")
                    .arg(table);
            for (const QString& c : columns)
                if (!plain.contains(c.toLower()))
                    return QStringLiteral("جدول «%1» در فایل انتخاب شده ستون «%2» را ندارد و ادغام نمی شود.")
                        .arg(table, c);
        }
        for (const QString& index : indexes) {
            const QString s = sqlOf.value(index.toLower());
            if (s.isEmpty())
                continue; // made by a UNIQUE or PRIMARY KEY constraint: plain columns
            const QVariant expression =
                f.scalar(QStringLiteral("select count(*) from pragma_index_xinfo(%1) where cid = -2")
                             .arg(sql::quote(index)));
            if (expression.toInt() > 0 || s.contains(QLatin1String(" where "), Qt::CaseInsensitive))
                return QStringLiteral("فهرست «%1» در فایل انتخاب شده بر پایه عبارت است و ادغام نمی شود.")
                    .arg(index);
        }
    } catch (const AppError&) {
        return notOurs();
    }
    return QString();
}

QString refusalFor(const QString& otherPath)
{
    if (pairs(QStringLiteral("select SchoolCode, SchoolName from main.Schools")) !=
        pairs(QStringLiteral("select SchoolCode, SchoolName from other.Schools")))
        return QStringLiteral("فایل انتخاب شده از مدرسه دیگری است و ادغام نمی شود.");
    if (pairs(QStringLiteral("select TimeYear, TimeDore from main.Times")) !=
        pairs(QStringLiteral("select TimeYear, TimeDore from other.Times")))
        return QStringLiteral("فایل انتخاب شده از سال تحصیلی دیگری است و ادغام نمی شود.");
    Q_UNUSED(otherPath);
    return QString();
}

// Names of pupils and courses of this store, for the lists the user reads.
class Names {
public:
    Names()
    {
        pupil.prepare(QStringLiteral("select FirstName, LastName from main.Students where StudentCode = ?"));
        course.prepare(
            QStringLiteral("select CourseName from main.Courses where CourseCode = ? and GradeId = ?"));
    }
    // First name, last name; empty when the pupil is not in this store.
    std::pair<QString, QString> of(const QVariant& code)
    {
        pupil.addBindValue(code);
        if (pupil.exec() && pupil.next())
            return {pupil.value(0).toString(), pupil.value(1).toString()};
        return {};
    }
    QString pupilName(const QVariant& code)
    {
        const auto [first, last] = of(code);
        return first.isEmpty() && last.isEmpty() ? shown(code) : first + QLatin1Char(' ') + last;
    }
    QString courseName(const QVariant& code, const QVariant& grade)
    {
        course.addBindValue(code);
        course.addBindValue(grade);
        return course.exec() && course.next() ? course.value(0).toString() : shown(code);
    }
    static QString shown(const QVariant& v)
    {
        return v.isNull() ? QStringLiteral("(خالی)") : v.toString().left(20);
    }
    // "pupil، course، نوبت اول": the turn named as the windows name it; a key that is not a whole
    // number as it stands.
    QString row(const QVariant& pupilCode, const QVariant& courseCode, const QVariant& grade,
                const QVariant& exam)
    {
        return QStringLiteral("%1، %2، %3")
            .arg(pupilName(pupilCode), courseName(courseCode, grade), turn(exam));
    }
    static QString turn(const QVariant& exam)
    {
        bool whole = false;
        const qlonglong n = exam.toLongLong(&whole);
        if (!whole || exam.toString() != QString::number(n))
            return QStringLiteral("نوبت ") + shown(exam);
        return n >= 1 && n <= 3 ? examturn::name(int(n)) : QStringLiteral("نوبت ") + persian::number(n);
    }

private:
    QSqlQuery pupil{store::db()};
    QSqlQuery course{store::db()};
};

void nameConflicts(QList<Conflict>& conflicts)
{
    Names names;
    for (Conflict& c : conflicts) {
        const auto [first, last] = names.of(c.key[6]);
        if (!first.isEmpty() || !last.isEmpty()) {
            c.pupil = first + QLatin1Char(' ') + last;
            c.sortName = last + QLatin1Char(' ') + first;
        } else {
            c.pupil = QString::number(c.key[6]);
        }
        c.course = names.courseName(c.key[5], c.key[3]);
    }
}

QString entryColumns(const QString& t)
{
    return QStringLiteral(
               "%1.Val1, %1.Val2, %1.Val3, %1.Val4, %1.Tosifi1, %1.Tosifi2, %1.Tosifi3, %1.Tosifi4")
        .arg(t);
}

// On the store's connection (watched) a statement's failure is told as the merge's others are, a
// stop included; on another connection it is thrown as the engine's text.
class Statement : public store::SqliteStatement {
public:
    Statement(sqlite3* db, const QString& text, bool watched)
        : SqliteStatement(askedFirst(db, watched), text,
                          watched ? Failure([](const QString& e) { Watch::failed(e); }) : Failure())
    {
    }
    explicit Statement(const QString& text) : Statement(store::sqliteHandle(store::db()), text, true) {}

private:
    // A stop asked for is taken before the next statement starts.
    static sqlite3* askedFirst(sqlite3* db, bool watched)
    {
        if (watched)
            Watch::check();
        return db;
    }
};

// What SQLite's length() gives for a text: the characters before the first NUL, a byte from 0xC0
// up taking the continuation bytes that follow it (a stray one counts alone).
qsizetype sqliteLength(const unsigned char* z)
{
    qsizetype n = 0;
    while (*z) {
        ++n;
        if (*z++ >= 0xc0)
            while ((*z & 0xc0) == 0x80)
                ++z;
    }
    return n;
}

// The columns of a score row as the checks read them: row id, the eight keys, the levels, the
// sentences.
const int KeyAt = 1, LevelAt = 9, SentenceAt = 13;

// The values of a row as SQLite gives them to a function of the program's.
class Values {
public:
    explicit Values(sqlite3_value** values) : m_values(values) {}
    int type(int i) const { return sqlite3_value_type(m_values[i]); }
    qint64 integer(int i) const { return sqlite3_value_int64(m_values[i]); }
    // A text's bytes as stored (meant to be UTF-8, not always so), ended by a NUL.
    const unsigned char* text(int i) const { return sqlite3_value_text(m_values[i]); }
    QByteArray bytes(int i) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(m_values[i]));
        return QByteArray::fromRawData(t, sqlite3_value_bytes(m_values[i]));
    }

private:
    sqlite3_value** m_values;
};

// Why a row of the teacher's score table cannot be taken, as a number (0: it can), in the order
// the checks are made: keys whole numbers (1); levels blank, 0 or 1 (2), at most one of them ticked
// (3); sentences blank or texts of at most 100 characters as SQLite counts them (4), each one a text
// the input fields would have taken, counted in UTF-16 units as they count (5).
int faultOf(const Values& r)
{
    for (int i = KeyAt; i < LevelAt; ++i)
        if (r.type(i) != SQLITE_INTEGER)
            return 1;
    int ticked = 0;
    for (int i = LevelAt; i < SentenceAt; ++i) {
        const int type = r.type(i);
        if (type == SQLITE_NULL)
            continue;
        if (type != SQLITE_INTEGER || (r.integer(i) != 0 && r.integer(i) != 1))
            return 2;
        ticked += int(r.integer(i));
    }
    if (ticked > 1)
        return 3;
    for (int i = SentenceAt; i < SentenceAt + 4; ++i) {
        const int type = r.type(i);
        if (type != SQLITE_NULL && (type != SQLITE_TEXT || sqliteLength(r.text(i)) > 100))
            return 4;
    }
    for (int i = SentenceAt; i < SentenceAt + 4; ++i)
        if (r.type(i) == SQLITE_TEXT && !typeable(r.bytes(i)))
            return 5;
    return 0;
}

using Key = std::array<qint64, 8>;

Entry entryAt(const Statement& r, int first)
{
    Entry e;
    for (int i = 0; i < 4; ++i)
        e.levels[i] = sql::isTrue(r.value(first + i));
    for (int i = 0; i < 4; ++i)
        e.sentences[i] = r.value(first + 4 + i).toString();
    return e;
}

// The pairs of rows with the same keys here and there in which the teacher's row has something
// entered and differs from this one: taken at once when nothing is entered here, conflicts
// otherwise. The teacher's unsound rows are among them until they are known.
struct Pairs {
    QList<std::pair<qint64, qint64>> take;
    QList<Conflict> conflicts;
};

// The pairs whose teacher's row has a row id from `first` to `last`, on a connection to the store
// with the copy attached as "other".
Pairs readPairs(sqlite3* db, qint64 first, qint64 last)
{
    QStringList keys;
    for (const QString& k : schema::scoreKeyFields())
        keys << QStringLiteral("t.") + k;
    const QString t = QStringLiteral("t"), o = QStringLiteral("o");
    Statement r(
        db,
        QStringLiteral(
            "select t.rowid, o.rowid, %1, %2, %3, %4 from main.TosifiScore t join other.TosifiScore o on %5 where not %6 and not %7 and o.rowid between ? and ?")
            .arg(blank(t), keys.join(QStringLiteral(", ")), entryColumns(t), entryColumns(o), keyJoin(t, o),
                 blank(o), same(t, o)),
        false);
    r.bind(1, first);
    r.bind(2, last);
    Pairs out;
    while (r.next()) {
        if (r.integer(2) != 0) {
            out.take.append({r.integer(0), r.integer(1)});
            continue;
        }
        Conflict c;
        c.hereRow = r.integer(0);
        c.thereRow = r.integer(1);
        for (int i = 0; i < 8; ++i)
            c.key[i] = r.value(3 + i).toLongLong();
        c.here = entryAt(r, 11);
        c.there = entryAt(r, 19);
        c.exam = int(c.key[7]);
        out.conflicts << c;
    }
    return out;
}

// One run of the teacher's score rows, by row id: checked, then paired.
struct Run {
    qint64 rows = 0;
    std::vector<Key> keys;                 // of the rows with whole-number keys
    QList<std::pair<qint64, int>> refused; // row id and fault of the rows that fail, in row id order
    Pairs pairs;
    QString failure;        // why the rows could not be checked, empty when they were
    QString pairingFailure; // why they could not be paired, empty when they were
};

// The checks of one row of a run (SQLite's aggregate step, the run its user data).
void checkRow(sqlite3_context* context, int, sqlite3_value** values)
{
    Run& out = *static_cast<Run*>(sqlite3_user_data(context));
    try {
        const Values r(values);
        ++out.rows;
        const int fault = faultOf(r);
        if (fault != 1) {
            Key k;
            for (int i = 0; i < 8; ++i)
                k[i] = r.integer(KeyAt + i);
            out.keys.push_back(k);
        }
        if (fault != 0)
            out.refused.append({r.integer(0), fault});
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

void checkRowsEnd(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

// Reads the score rows from `first` to `last` (row ids) on a connection of its own to the store,
// with the private copy attached, so that runs are read side by side. `stop` ends the reading
// early, when the merge ends for another reason.
Run readRun(const QString& storePath, const QString& copyPath, qint64 first, qint64 last,
            std::atomic<bool>& stop)
{
    Run out;
    std::optional<store::SqliteFile> f;
    try {
        f.emplace(storePath, store::SqliteFile::ReadOnly);
        f->interruptWhen(stop);
        Statement attach(f->handle(), QStringLiteral("attach database ? as other"), false);
        attach.bind(1, copyPath);
        attach.run();
        // Each row goes to checkRow() as SQLite reads it, with no reading of its values one by one.
        if (sqlite3_create_function_v2(f->handle(), "kestrova_check_row", SentenceAt + 4,
                                       SQLITE_UTF8 | SQLITE_DIRECTONLY, &out, nullptr, checkRow, checkRowsEnd,
                                       nullptr) != SQLITE_OK)
            throw AppError(store::errorText(QString::fromUtf8(sqlite3_errmsg(f->handle()))));
        Statement r(
            f->handle(),
            QStringLiteral(
                "select kestrova_check_row(o.rowid, o.%1, %2) from other.TosifiScore o where o.rowid between ? and ?")
                .arg(schema::scoreKeyFields().join(QStringLiteral(", o.")),
                     entryColumns(QStringLiteral("o"))),
            false);
        r.bind(1, first);
        r.bind(2, last);
        while (r.next()) {
        }
    } catch (const AppError& e) {
        out.failure = e.text();
        return out;
    } catch (const std::exception& e) {
        out.failure = QString::fromLocal8Bit(e.what());
        return out;
    }
    try {
        out.pairs = readPairs(f->handle(), first, last);
    } catch (const AppError& e) {
        out.pairingFailure = e.text();
    } catch (const std::exception& e) {
        out.pairingFailure = QString::fromLocal8Bit(e.what());
    }
    return out;
}

// The teacher's score rows read in runs, on threads of their own, for as long as the object lives;
// results() waits for them, asking the stop meanwhile.
class Runs {
public:
    explicit Runs(const QString& copyPath)
    {
        // Each end in a statement of its own: SQLite then reads only that end of the table.
        Statement span(QStringLiteral(
            "select (select min(rowid) from other.TosifiScore), (select max(rowid) from other.TosifiScore)"));
        if (!span.next() || span.type(0) == SQLITE_NULL)
            return; // no rows
        const qint64 low = span.integer(0), high = span.integer(1);
        const quint64 ids = quint64(high) - quint64(low); // one less than the ids from low to high
        int runs = qBound(1, int(std::thread::hardware_concurrency()), 6);
        if (ids < quint64(runs))
            runs = 1;
        const quint64 width = ids / quint64(runs);
        for (int i = 0; i < runs; ++i) {
            const qint64 first = qint64(quint64(low) + width * quint64(i));
            const qint64 last = i + 1 == runs ? high : qint64(quint64(low) + width * quint64(i + 1) - 1);
            m_runs.push_back(std::async(std::launch::async, readRun, store::path(), copyPath, first, last,
                                        std::ref(m_stop)));
        }
    }
    ~Runs()
    {
        m_stop = true;
        for (auto& r : m_runs)
            if (r.valid())
                r.wait();
    }
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    // All runs as one, in row id order.
    Run results()
    {
        Run all;
        for (auto& r : m_runs) {
            while (r.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
                Watch::check();
            Run one = r.get();
            if (!one.failure.isEmpty())
                throw AppError(one.failure);
            all.rows += one.rows;
            all.keys.insert(all.keys.end(), one.keys.begin(), one.keys.end());
            all.refused += one.refused;
            all.pairs.take += one.pairs.take;
            all.pairs.conflicts += one.pairs.conflicts;
            if (all.pairingFailure.isEmpty())
                all.pairingFailure = one.pairingFailure;
        }
        Watch::check();
        return all;
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::future<Run>> m_runs;
};

// Score rows of the teacher's file with the same eight keys (whole numbers all, whatever their
// values): refused by name, as the merge cannot know which of them the teacher meant. keys: those
// of every row with whole-number keys; the groups are named in the order of the keys.
QString duplicateRefusal(std::vector<Key>& keys)
{
    std::sort(keys.begin(), keys.end());
    Names names;
    QStringList shown;
    int groups = 0;
    for (size_t i = 0; i < keys.size();) {
        size_t end = i + 1;
        while (end < keys.size() && keys[end] == keys[i])
            ++end;
        if (end - i > 1 && ++groups <= SampleCount) {
            const Key& k = keys[i];
            shown << QStringLiteral("- %1 (%2 ردیف)")
                         .arg(names.row(QVariant(k[6]), QVariant(k[5]), QVariant(k[3]), QVariant(k[7])))
                         .arg(persian::number(qint64(end - i)));
        }
        i = end;
    }
    if (groups == 0)
        return QString();
    return QStringLiteral(
               "در فایل انتخاب شده برای %1 دانش آموز، درس و نوبت بیش از یک ردیف هست و ادغام نمی شود:\n%2")
        .arg(groups)
        .arg(shown.join(QLatin1Char('\n')));
}

// Counts the rows that fail the value checks and describes the first few.
void countRefused(Plan& plan, const QList<std::pair<qint64, int>>& refused)
{
    QSqlQuery row(store::db());
    row.setForwardOnly(true);
    row.prepare(QStringLiteral(
        "select StudentCode, CourseCode, GradeId, exammodel from other.TosifiScore where rowid = ?"));
    Names names;
    for (const auto& [id, fault] : refused) {
        ++plan.refusedRows;
        if (plan.refusedSamples.size() >= SampleCount)
            continue;
        row.addBindValue(id);
        if (!row.exec())
            Watch::failed(row.lastError());
        if (!step(row))
            throw AppError(QStringLiteral("ردیف نمره فایل معلم دوباره خوانده نشد."));
        plan.refusedSamples << QStringLiteral("- %1: %2")
                                   .arg(names.row(row.value(0), row.value(1), row.value(2), row.value(3)),
                                        faultText(fault));
    }
}

// The teacher's catalogue lines that are complete, sound and missing here.
void collectSentences(Plan& plan)
{
    QSet<QString> here;
    const auto keyOf = [](qint64 grade, qint64 course, const QString& text) {
        return QStringLiteral("%1|%2|%3").arg(grade).arg(course).arg(text);
    };
    {
        QSqlQuery q = run(QStringLiteral("select Gradeid, CourseCode, Tosifi from main.TosifiTbl"));
        while (step(q))
            here.insert(keyOf(q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()));
    }
    QSqlQuery q = run(QStringLiteral(
        "select typeof(Gradeid)='integer' and typeof(CourseCode)='integer' and typeof(Tosifi)='text' and length(Tosifi) between 1 and 100, Gradeid, CourseCode, cast(Tosifi as blob) from other.TosifiTbl"));
    int n = 0;
    while (step(q)) {
        if (++n % 500 == 0)
            Watch::check();
        const QByteArray bytes = q.value(0).toBool() ? q.value(3).toByteArray() : QByteArray();
        const QString text = QString::fromUtf8(bytes);
        if (!q.value(0).toBool() || !typeable(bytes) || text.trimmed().isEmpty()) {
            ++plan.refusedSentences;
            if (plan.refusedSamples.size() < SampleCount)
                plan.refusedSamples << QStringLiteral("- جمله فهرست (پایه %1، درس %2): ناقص یا نادرست")
                                           .arg(Names::shown(q.value(1)), Names::shown(q.value(2)));
            continue;
        }
        const Sentence s{q.value(1).toLongLong(), q.value(2).toLongLong(), text};
        const QString key = keyOf(s.grade, s.course, s.text);
        if (here.contains(key))
            continue;
        here.insert(key);
        plan.sentences << s;
    }
    plan.newSentences = int(plan.sentences.size());
}

} // namespace

QString Entry::describe() const
{
    static const char* const names[4] = {"نیاز به تلاش", "قابل قبول", "خوب", "خیلی خوب"};
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        if (levels[i])
            parts << QString::fromUtf8(names[i]);
    if (parts.isEmpty())
        parts << QStringLiteral("بدون سطح");
    for (const QString& s : sentences)
        if (!s.isEmpty())
            parts << s;
    return parts.join(QStringLiteral(" ؛ "));
}

QString Summary::text() const
{
    QString text =
        QStringLiteral(
            "ادغام انجام شد.\n%1 ردیف از فایل دیگر برداشته شد.\n%2 ردیف یکسان یا خالی کنار گذاشته شد.\n%3 ردیف ناهمسان: %4 از فایل دیگر و %5 از همین فایل نگه داشته شد.\n%6 جمله توصیفی به فهرست افزوده شد.")
            .arg(persian::number(taken), persian::number(skipped), persian::number(resolvedTheirs + keptOurs),
                 persian::number(resolvedTheirs), persian::number(keptOurs), persian::number(sentencesAdded));
    if (refusedRows + refusedSentences > 0)
        text += QStringLiteral("\n%1 ردیف نمره و %2 جمله فهرست از فایل دیگر درست نبود و ادغام نشد:\n%3")
                    .arg(persian::number(refusedRows), persian::number(refusedSentences),
                         refusedSamples.join(QLatin1Char('\n')));
    return text;
}

Plan analyse(const QString& otherPath, const KeepGoing& keepGoing)
{
    Plan plan;
    plan.otherPath = otherPath;
    if (QFileInfo(otherPath).canonicalFilePath() == QFileInfo(store::path()).canonicalFilePath()) {
        plan.refusal = QStringLiteral("این فایل همان فایل اطلاعات همین برنامه است.");
        return plan;
    }
    Watch watch(keepGoing);
    plan.copy = std::make_shared<TeacherCopy>();
    if (!plan.copy->dir.isValid())
        throw AppError(QStringLiteral("پوشه موقت برای خواندن فایل معلم ساخته نشد."));
    plan.refusal = copyTeacherFile(otherPath, *plan.copy);
    if (plan.refusal.isEmpty())
        plan.refusal = schemaRefusal(plan.copy->path());
    if (!plan.refusal.isEmpty())
        return plan;
    Watch::check();
    Attached attached(plan.copy->path(), plan.otherPath);
    plan.refusal = refusalFor(otherPath);
    if (!plan.refusal.isEmpty())
        return plan;
    // Every row is checked before its pairs count: the checks' refusals come first, and the pairs
    // of unsound rows are dropped.
    Run rows = Runs(plan.copy->path()).results();
    plan.refusal = duplicateRefusal(rows.keys);
    if (!plan.refusal.isEmpty())
        return plan;
    if (!rows.pairingFailure.isEmpty())
        throw AppError(rows.pairingFailure);
    countRefused(plan, rows.refused);
    QSet<qint64> refused;
    for (const auto& [id, fault] : std::as_const(rows.refused))
        refused.insert(id);
    for (const auto& pair : std::as_const(rows.pairs.take))
        if (!refused.contains(pair.second))
            plan.take.append(pair);
    for (const Conflict& c : std::as_const(rows.pairs.conflicts))
        if (!refused.contains(c.thereRow))
            plan.conflicts << c;
    plan.toTake = int(plan.take.size());
    plan.skipped = int(rows.rows) - plan.toTake - int(plan.conflicts.size()) - plan.refusedRows;
    nameConflicts(plan.conflicts);
    QCollator collator(QLocale(QLocale::Persian, QLocale::Iran));
    std::sort(plan.conflicts.begin(), plan.conflicts.end(),
              [&collator](const Conflict& a, const Conflict& b) {
                  if (a.key[4] != b.key[4])
                      return a.key[4] < b.key[4];
                  if (const int c = collator.compare(a.sortName, b.sortName))
                      return c < 0;
                  return std::tie(a.key[6], a.key[5], a.key[7]) < std::tie(b.key[6], b.key[5], b.key[7]);
              });
    collectSentences(plan);
    Watch::check(); // a stop met in a name's lookup
    return plan;
}

Summary apply(const Plan& plan, const KeepGoing& keepGoing)
{
    if (!plan.refusal.isEmpty())
        throw AppError(plan.refusal);
    if (!plan.copy)
        throw AppError(QStringLiteral("فایل معلم پیش از ادغام خوانده نشده است."));
    Watch watch(keepGoing);
    Attached attached(plan.copy->path(), plan.otherPath);
    Summary sum;
    sum.skipped = plan.skipped;
    sum.taken = int(plan.take.size());
    sum.refusedRows = plan.refusedRows;
    sum.refusedSentences = plan.refusedSentences;
    sum.refusedSamples = plan.refusedSamples;
    {
        store::Transaction tx;
        run(QStringLiteral(
            "create temp table if not exists merge_take (here integer primary key, there integer)"));
        run(QStringLiteral("delete from temp.merge_take"));
        Statement add(QStringLiteral("insert into temp.merge_take values (?, ?)"));
        const auto addRow = [&add](qint64 here, qint64 there) {
            add.bind(1, here);
            add.bind(2, there);
            add.run();
        };
        for (const auto& [here, there] : plan.take)
            addRow(here, there);
        for (const Conflict& c : plan.conflicts) {
            if (c.takeTheirs) {
                addRow(c.hereRow, c.thereRow);
                ++sum.resolvedTheirs;
            } else {
                ++sum.keptOurs;
            }
        }
        // Row ids find the pairs at once; the keys are compared again so that a row id can never
        // reach another score row. Every value was checked in analyse(); a blank level is false and a
        // missing sentence empty, as the score window writes them.
        run(QStringLiteral(
                "update main.TosifiScore as t set Val1 = coalesce(o.Val1,0), Val2 = coalesce(o.Val2,0), Val3 = coalesce(o.Val3,0), Val4 = coalesce(o.Val4,0), Tosifi1 = coalesce(o.Tosifi1,''), Tosifi2 = coalesce(o.Tosifi2,''), Tosifi3 = coalesce(o.Tosifi3,''), Tosifi4 = coalesce(o.Tosifi4,'') from temp.merge_take k join other.TosifiScore o on o.rowid = k.there where t.rowid = k.here and %1")
                .arg(keyJoin(QStringLiteral("t"), QStringLiteral("o"))));
        QSqlQuery sentence(store::db());
        sentence.prepare(
            QStringLiteral("insert into main.TosifiTbl (Gradeid, CourseCode, Tosifi) values (?, ?, ?)"));
        for (const Sentence& s : plan.sentences) {
            sentence.addBindValue(s.grade);
            sentence.addBindValue(s.course);
            sentence.addBindValue(s.text);
            if (!sentence.exec())
                Watch::failed(sentence.lastError());
            if (++sum.sentencesAdded % 500 == 0)
                Watch::check();
        }
        run(QStringLiteral("drop table temp.merge_take"));
        watch.release();
        tx.commit();
    }
    return sum;
}

} // namespace merge
