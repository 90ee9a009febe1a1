#pragma once

#include "data/common/apperror.h"
#include "data/common/stop.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

// The merge's statements on the store's connection, each one watched for a stop asked meanwhile.
namespace merge {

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

QSqlQuery run(const QString& statement);

// The next row; a reading cut short (a stop, a fault) is not taken for the end of the rows.
bool step(QSqlQuery& q);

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

} // namespace merge
