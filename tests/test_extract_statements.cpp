// The extraction's statement texts against the hand-copied fixture, the connection string, and
// the mapping of source column types to local ones.
#include "data/common/apperror.h"
#include "data/extract/import.h"
#include "data/extract/odbcsource.h"
#include "data/extract/statements.h"
#include "data/store/sqltext.h"

#include <QFile>
#include <QMap>
#include <QtTest>

namespace {

// One block of the fixture: the table named in its header and the statement's lines without their
// outer quotes. The placeholders {YEAR} and {SCHOOL} are still in the lines; golden() fills them
// in.
struct GoldenStep {
    QString table;
    QStringList lines;
};

// The place of a block in the file is its step number; the number written in the header is not
// looked at. A fixture that cannot be opened gives an empty list, which golden() reports as a
// wrong count. Lines that are neither a header nor quoted are skipped.
QList<GoldenStep> readGolden()
{
    QFile f(QFINDTESTDATA("fixtures/extraction_statements.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<GoldenStep> steps;
    // The file is opened without text translation and split at '\n' alone, so it must have plain
    // LF endings: a '\r' would be the character cut off below, in place of the bracket or the
    // closing quote.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("[step "))) {
            // Takes the third blank-separated field without its closing bracket: "[step 3 Pupils]"
            // gives "Pupils]", then "Pupils". The field must be there, as chopped(1) needs at
            // least one character.
            steps.append({line.section(QLatin1Char(' '), 2, 2).chopped(1), {}});
        } else if (line.startsWith(QLatin1Char('"')) && !steps.isEmpty()) {
            steps.last().lines << line.mid(1, line.size() - 2);
        }
    }
    return steps;
}

// Splits a connection string as the ODBC grammar reads it: attributes split at ';', a value in
// braces runs to the first '}' that is not doubled.
QList<QPair<QString, QString>> parseOdbc(const QString& s)
{
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        // Text with no '=' after it is dropped, so a trailing ';' adds no attribute.
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i);
        QString value;
        i = eq + 1;
        if (i < s.size() && s.at(i) == QLatin1Char('{')) {
            ++i;
            while (i < s.size()) {
                if (s.at(i) == QLatin1Char('}')) {
                    // A doubled brace stands for one and the value goes on. In "{a}};b}" the pair
                    // adds '}', then ";b" is read as data, and the last '}' ends the value "a};b".
                    if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s.at(i++);
            }
        } else {
            const qsizetype end = s.indexOf(QLatin1Char(';'), i);
            value = s.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? s.size() : end;
        }
        out.append({key, value});
        // Only one ';' is skipped. Whatever else follows a closing brace becomes part of the next
        // key, so a value that was escaped badly shows up in the list of keys.
        if (i < s.size() && s.at(i) == QLatin1Char(';'))
            ++i;
    }
    return out;
}

} // namespace

class TestExtractStatements : public QObject {
    Q_OBJECT
private slots:
    void golden_data()
    {
        QTest::addColumn<QString>("schoolCode");
        QTest::newRow("plain") << QStringLiteral("12345678");
        QTest::newRow("quote") << QStringLiteral("12'34");
        QTest::newRow("persian and two quotes") << QStringLiteral("مدرسه ''x");
    }

    void golden()
    {
        QFETCH(QString, schoolCode);
        const QList<GoldenStep> golden = readGolden();
        // Also guards golden.at() below: a failed QCOMPARE leaves the slot before a short list is
        // indexed.
        QCOMPARE(golden.size(), extract::StepCount);
        for (int step = 1; step <= extract::StepCount; ++step) {
            const GoldenStep& g = golden.at(step - 1);
            QCOMPARE(extract::stepTable(step), g.table);
            QStringList expected;
            // The line is copied because replace() edits in place. The year goes in before the
            // school code, so text inside the code is never taken for the {YEAR} placeholder.
            for (QString line : g.lines)
                expected << line.replace(QLatin1String("{YEAR}"), QLatin1String("96"))
                                .replace(QLatin1String("{SCHOOL}"), sql::quote(schoolCode));
            QCOMPARE(extract::statementLines(step, QStringLiteral("96"), schoolCode), expected);
            // The full statement is the same lines with CRLF between them and none after the last.
            QCOMPARE(extract::statement(step, QStringLiteral("96"), schoolCode),
                     expected.join(QLatin1String("\r\n")));
        }
    }

    // The school code reaches only steps 6, 7, 8 and 11, each time as one whole literal.
    void schoolCodeOnlyAsLiteral()
    {
        const QString code = QStringLiteral("1' or '1'='1");
        // The four quotes inside the code are doubled and one pair goes round the whole, so 12
        // characters become 18.
        const QString literal = QStringLiteral("'1'' or ''1''=''1'");
        for (int step = 1; step <= extract::StepCount; ++step) {
            const QString text = extract::statement(step, QStringLiteral("96"), code);
            const bool uses = step == 6 || step == 7 || step == 8 || step == 11;
            QCOMPARE(text.count(literal), uses ? 1 : 0);
            // Builds the statement again with a harmless code and swaps the literal in. Equality
            // shows that the code changes nothing else; in the steps that do not use it, both
            // texts must be identical.
            QCOMPARE(text, extract::statement(step, QStringLiteral("96"), QStringLiteral("X"))
                               .replace(QLatin1String("'X'"), literal));
        }
    }

    void connectionString_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("schoolCode");
        QTest::newRow("plain") << QStringLiteral(".\\sqlexpress") << QStringLiteral("12345678");
        QTest::newRow("semicolon") << QStringLiteral(".\\sqlexpress")
                                   << QStringLiteral("1;UID=sa;PWD=secret");
        // If the '}' went out undoubled, the value would end at "Tosifi1" and parseOdbc() would
        // return Trusted_Connection=No as an attribute of its own.
        QTest::newRow("brace") << QStringLiteral(".\\sqlexpress")
                               << QStringLiteral("1};Trusted_Connection=No;{");
        QTest::newRow("equals") << QStringLiteral(".\\sqlexpress") << QStringLiteral("a=b");
        // Both braces are data, so four must be written before the closing one: "{Tosifi}}}}}"
        // reads back as "Tosifi}}".
        QTest::newRow("doubled brace") << QStringLiteral(".\\sqlexpress") << QStringLiteral("}}");
        QTest::newRow("server") << QStringLiteral("host;DATABASE=master") << QStringLiteral("1");
        QTest::newRow("server brace") << QStringLiteral("h}x;DRIVER={x}") << QStringLiteral("1");
    }

    void connectionString()
    {
        QFETCH(QString, server);
        QFETCH(QString, schoolCode);
        const QString database = QStringLiteral("Tosifi") + schoolCode;
        const auto attributes = parseOdbc(odbc::connectionString(server, database));
        QStringList keys;
        for (const auto& a : attributes)
            keys << a.first;
        // The exact list catches an attribute smuggled in by the server or the school code, and
        // makes the at() calls below valid.
        QCOMPARE(keys, (QStringList{"DRIVER", "SERVER", "DATABASE", "Trusted_Connection"}));
        // SERVER holds the translated name, not the typed one, since the two can differ outside
        // Windows.
        QCOMPARE(attributes.at(1).second, odbc::serverName(server));
        QCOMPARE(attributes.at(2).second, database);
        QCOMPARE(attributes.at(3).second, QStringLiteral("Yes"));
    }

    // The expected names depend on the platform: Windows keeps the name as typed, while elsewhere
    // the shorthands for this machine, "." and "(local)", become "localhost".
    void serverName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reached");
#ifdef Q_OS_WIN
        QTest::newRow("as typed") << QStringLiteral(".\\sqlexpress") << QStringLiteral(".\\sqlexpress");
#else
        QTest::newRow("dot instance")
            << QStringLiteral(".\\sqlexpress") << QStringLiteral("localhost\\sqlexpress");
        QTest::newRow("local") << QStringLiteral("(local)") << QStringLiteral("localhost");
        // The shorthand is recognised in capitals too, but the instance name after the backslash
        // keeps its case.
        QTest::newRow("local upper instance")
            << QStringLiteral("(LOCAL)\\SQL2014") << QStringLiteral("localhost\\SQL2014");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("localhost");
        QTest::newRow("named") << QStringLiteral("school-pc\\sqlexpress")
                               << QStringLiteral("school-pc\\sqlexpress");
        QTest::newRow("blanks") << QStringLiteral("  .\\sqlexpress ")
                                << QStringLiteral("localhost\\sqlexpress");
#endif
    }

    void serverName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reached);
        QCOMPARE(odbc::serverName(typed), reached);
    }

    // Driver descriptions (ODBC type code, size) as the SQL Server and SQLite drivers give them.
    void odbcTypes_data()
    {
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("local");
        QTest::newRow("int") << 4 << 10 << 0 << "INTEGER";
        QTest::newRow("smallint") << 5 << 5 << 0 << "INTEGER";
        QTest::newRow("tinyint") << -6 << 3 << 0 << "INTEGER";
        QTest::newRow("bigint") << -5 << 19 << 0 << "LARGEINT";
        QTest::newRow("bit") << -7 << 1 << 0 << "LOGICAL";
        QTest::newRow("nvarchar(30)") << -9 << 30 << 0 << "WIDECHAR(30)";
        QTest::newRow("varchar(50)") << 12 << 50 << 0 << "WIDECHAR(50)";
        QTest::newRow("nchar(10)") << -8 << 10 << 0 << "WIDECHAR(10)";
        // Size 0 stands for no declared limit, so the type code that gave WIDECHAR(30) above gives
        // an unbounded text here.
        QTest::newRow("nvarchar(max)") << -9 << 0 << 0 << "WIDETEXT";
        QTest::newRow("ntext") << -10 << 1073741823 << 0 << "WIDETEXT";
        QTest::newRow("text") << -1 << 65536 << 0 << "WIDETEXT";
        QTest::newRow("datetime") << 93 << 23 << 0 << "DATETIME";
        QTest::newRow("date") << 91 << 10 << 0 << "DATETIME";
        QTest::newRow("time") << -154 << 16 << 0 << "DATETIME";
        QTest::newRow("old timestamp") << 11 << 32 << 0 << "DATETIME";
        // A scale above zero makes the column FLOAT; the same 18 digits with scale 0 are a
        // LARGEINT below.
        QTest::newRow("decimal(18,2)") << 3 << 18 << 2 << "FLOAT";
        // Codes declared numeric(p,0) or decimal(p,0) hold whole numbers.
        QTest::newRow("numeric(9,0)") << 2 << 9 << 0 << "INTEGER";
        QTest::newRow("numeric(18,0)") << 2 << 18 << 0 << "LARGEINT";
        // The limits follow what the integers hold: nine digits fit in 32 bits (999999999 is below
        // 2147483647), ten may not, and 18 still fit in 64 bits. 38 digits fit in neither, hence
        // FLOAT.
        QTest::newRow("decimal(10,0)") << 3 << 10 << 0 << "LARGEINT";
        QTest::newRow("decimal(38,0)") << 3 << 38 << 0 << "FLOAT";
    }

    // The value type passed is QString in each row, so the local type has to come from the code,
    // size and scale.
    void odbcTypes()
    {
        QFETCH(int, sqlType);
        QFETCH(int, size);
        QFETCH(int, scale);
        QFETCH(QString, local);
        QCOMPARE(extract::localType(
                     extract::odbcColumn(QStringLiteral("c"), sqlType, size, scale, QMetaType::QString)),
                 local);
    }

    // Both ways of describing a column, by driver code and by declared text, must throw for a
    // binary type instead of falling back to some local type.
    void unknownTypeRefused()
    {
        QVERIFY_THROWS_EXCEPTION(
            AppError, extract::odbcColumn(QStringLiteral("picture"), -4, 0, 0, QMetaType::QByteArray));
        QVERIFY_THROWS_EXCEPTION(
            AppError, extract::describe(QStringLiteral("picture"), QStringLiteral("varbinary(10)")));
    }

    void declaredTypes_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("local");
        QTest::newRow("int") << "int"
                             << "INTEGER";
        QTest::newRow("bigint") << "BIGINT"
                                << "LARGEINT";
        QTest::newRow("nvarchar") << "nvarchar(30)"
                                  << "WIDECHAR(30)";
        // Blanks around the parentheses and the length do not matter, nor does case, as the BIGINT
        // row shows.
        QTest::newRow("nvarchar spaced") << "nvarchar ( 100 )"
                                         << "WIDECHAR(100)";
        QTest::newRow("nvarchar max") << "nvarchar(max)"
                                      << "WIDETEXT";
        QTest::newRow("bit") << "bit"
                             << "LOGICAL";
        QTest::newRow("datetime") << "datetime"
                                  << "DATETIME";
        QTest::newRow("ntext") << "ntext"
                               << "WIDETEXT";
        QTest::newRow("numeric(10,0)") << "numeric(10,0)"
                                       << "LARGEINT";
        QTest::newRow("decimal(5, 0)") << "decimal(5, 0)"
                                       << "INTEGER";
        // Without a precision SQL Server takes numeric as numeric(18,0), which is a whole number
        // too long for INTEGER.
        QTest::newRow("numeric") << "numeric"
                                 << "LARGEINT";
        QTest::newRow("decimal(10,2)") << "decimal(10,2)"
                                       << "FLOAT";
    }

    // describe() and odbcColumn() both feed localType(), so a column gets the same local type
    // whichever way it was described: numeric with ten digits and no decimals is LARGEINT in both
    // tables.
    void declaredTypes()
    {
        QFETCH(QString, declared);
        QFETCH(QString, local);
        QCOMPARE(extract::localType(extract::describe(QStringLiteral("c"), declared)), local);
    }
};

// No widget is used, so the tests run without a GUI application. The .moc include must follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestExtractStatements)
#include "test_extract_statements.moc"
