// Any text quoted as a literal, run through SQLite and read back is the text itself; a text the
// helper refuses raises AppError and nothing else.
#include "data/common/apperror.h"
#include "data/store/sqltext.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_sqlquote";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QSqlDatabase db = [] {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        d.open();
        return d;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString literal;
    try {
        literal = sql::quote(text);
    } catch (const AppError&) {
        // Refused: NUL, and U+FFFE/U+FFFF, which SQLite reads back as U+FFFD (UTF-8 decoding
        // never yields half a surrogate pair).
        if (!text.contains(QChar(0)) && !text.contains(QChar(0xFFFE)) && !text.contains(QChar(0xFFFF)))
            std::abort(); // refused a text it should take
        return 0;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select ") + literal) || !q.next() || q.value(0).toString() != text)
        std::abort();
    return 0;
}
