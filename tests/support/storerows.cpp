/*
 * Turns the store into text that tests can compare line by line. rows(), wholeStore() and rowOf()
 * read through the program's own store functions, while onFile() opens a file by path on a
 * separate connection. scoreUpdate() only builds a statement; the caller runs it.
 */
#include "support/storerows.h"

#include "data/store/localdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

QStringList rows(const QString& statement, const QString& nullText)
{
    QStringList out;
    QSqlQuery q = store::query(statement);
    while (q.next()) {
        QStringList cells;
        // With the default nullText a NULL and an empty string look the same; pass a marker where
        // the difference matters.
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.isNull(i) ? nullText : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QString wholeStore(const QStringList& leaveOut, bool withIndexes)
{
    QStringList out;
    QSqlQuery entries =
        store::query(QStringLiteral("select name, sql, type from sqlite_master order by name"));
    QStringList tables;
    while (entries.next()) {
        const QString name = entries.value(0).toString();
        const bool table = entries.value(2).toString() == QLatin1String("table");
        // leaveOut matches an entry's own name, so an index on a left-out table is still listed
        // unless it is named too. Without indexes, views and triggers go as well.
        if (leaveOut.contains(name) || (!table && !withIndexes))
            continue;
        out << entries.value(1).toString();
        if (table)
            tables << name;
    }
    for (const QString& name : std::as_const(tables)) {
        out << QStringLiteral("-- ") + name;
        QSqlQuery rows = store::query(QStringLiteral("select * from \"%1\" order by rowid").arg(name));
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << (rows.isNull(i) ? QStringLiteral("<null>") : rows.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

QStringList scoresAndCatalogue()
{
    // Scores are sorted by key, so a row deleted and entered again alike compares equal; catalogue
    // rows carry their rowid, so a renumbered one shows.
    return rows(QStringLiteral(
               "select * from TosifiScore order by ClassCode, StudentCode, CourseCode, exammodel")) +
           rows(QStringLiteral("select rowid, * from TosifiTbl order by rowid"));
}

// values goes in as SQL text, so the caller quotes strings; it must hold no %1 or the like, which
// the later arg() calls would fill in.
QString scoreUpdate(qint64 pupil, int course, int exam, const QString& values)
{
    return QStringLiteral("update TosifiScore set %1 where StudentCode=%2 and CourseCode=%3 and exammodel=%4")
        .arg(values)
        .arg(pupil)
        .arg(course)
        .arg(exam);
}

QString rowOf(qint64 pupil, int course, int exam)
{
    // In SQL, joining with a NULL gives NULL, so a single NULL column makes the whole line read as
    // empty.
    return store::scalar(
               QStringLiteral(
                   "select Val1||Val2||Val3||Val4||'|'||Tosifi1||'|'||Tosifi2||'|'||Tosifi3||'|'||"
                   "Tosifi4 from TosifiScore where StudentCode=%1 and CourseCode=%2 and exammodel=%3")
                   .arg(pupil)
                   .arg(course)
                   .arg(exam))
        .toString();
}

void onFile(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("onfile");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        QVERIFY2(d.open(), qPrintable(d.lastError().text()));
        QSqlQuery q(d);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text() + QStringLiteral(": ") + s.left(200)));
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}
