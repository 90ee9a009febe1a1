// The extraction run over the sample source into a real store file: tables and types, the score
// sheet, the reset on a second run, and that a failed or stopped run leaves the store as it was.
#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/extract/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "support/extract_support.h"
#include "support/tempstore.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using extracttest::dumpStore;
using extracttest::ScriptedSource;

namespace {

const QString Sals = QStringLiteral("96");
const QString School = QString::number(sample::SchoolCode);

qint64 count(const QString& statement)
{
    return store::scalar(statement).toLongLong();
}

// Stops the copy once the given table has had that many rows.
class StopAt : public extract::Progress {
public:
    StopAt(QString table, qint64 rows) : m_table(std::move(table)), m_rows(rows) {}
    void beginTable(int, const QString& table) override { m_current = table; }
    bool copied(qint64 rows) override { return !(m_current == m_table && rows >= m_rows); }

private:
    QString m_table;
    QString m_current;
    qint64 m_rows;
};

} // namespace

class TestExtractRun : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sample;

    extract::RunReport runSample()
    {
        extract::SampleSource source(m_sample);
        source.connect();
        return extract::run(source, Sals, School);
    }

private slots:
    void initTestCase()
    {
        m_sample = QDir(m_dir.path()).filePath(QStringLiteral("source.db"));
        sample::buildSource(m_sample);
    }

    void tablesAndTypesOfTheDataModel()
    {
        TempStore ts;
        QCOMPARE(ts.open(), QString());
        const extract::RunReport report = runSample();
        QCOMPARE(report.tables.size(), extract::StepCount);
        for (const schema::Table& t : schema::extractionTables()) {
            QSqlQuery q = store::query(QStringLiteral("select name, type from pragma_table_info(%1)")
                                           .arg(QStringLiteral("'") + t.name + QStringLiteral("'")));
            QStringList got, want;
            while (q.next())
                got << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            for (const schema::Column& c : t.columns)
                want << c.name + QLatin1Char(' ') + c.type;
            QCOMPARE(got, want);
        }
        // The run reports what it wrote.
        for (const extract::TableCount& c : report.tables)
            QCOMPARE(c.rows, count(QStringLiteral("select count(*) from ") + c.table));
        const QString text = extract::successText(report, false);
        QVERIFY(text.contains(QStringLiteral("%1: %2").arg(persian::isolated(QStringLiteral("TosifiScore")),
                                                           persian::number(report.tables.last().rows))));
        QVERIFY(text.contains(QStringLiteral("اجرای بعدی")));
        QVERIFY(!extract::successText(report, true).contains(QStringLiteral("اجرای بعدی")));
    }

    void content()
    {
        TempStore ts;
        ts.open();
        runSample();
        const int pupils = sample::Classes * sample::PupilsPerClass;
        // Every pupil of the year, of every school, and nobody of an earlier year only.
        QCOMPARE(count(QStringLiteral("select count(*) from Students")), qint64(pupils + 1));
        QCOMPARE(count(QStringLiteral("select count(*) from Students where StudentCode=%1")
                           .arg(sample::OtherSchoolPupil)),
                 qint64(1));
        QCOMPARE(count(QStringLiteral("select count(*) from Students where StudentCode=950001")), qint64(0));
        // Period 1 only.
        QCOMPARE(count(QStringLiteral("select count(*) from Times")), qint64(1));
        QCOMPARE(count(QStringLiteral("select count(*) from ClassGroups where TimeDore<>1")), qint64(0));
        QCOMPARE(count(QStringLiteral("select count(*) from ClassGroups")), qint64(sample::Classes + 1));
        QCOMPARE(count(QStringLiteral("select count(*) from Teachers")), qint64(sample::Classes + 1));
        QCOMPARE(count(QStringLiteral("select count(*) from Schools")), qint64(1));
        QCOMPARE(count(QStringLiteral("select count(*) from Regions")), qint64(1));
        QCOMPARE(count(QStringLiteral("select count(*) from Ostans")), qint64(1));
        // Major 21 only, with the course that has no courseradif row.
        QCOMPARE(count(QStringLiteral("select count(*) from Courses")), qint64(54));
        QCOMPARE(count(QStringLiteral("select count(*) from Courses where CourseCode=199")), qint64(0));
        QCOMPARE(count(QStringLiteral("select count(*) from Courses where CourseCode=%1 and GradeId=32")
                           .arg(sample::CourseWithoutRadif)),
                 qint64(1));
        QCOMPARE(count(QStringLiteral("select count(*) from TosifiTbl")), qint64(0));

        // Score sheet: three blank rows per pupil and course, exam turns 1, 2, 3, period 1.
        qint64 pairs = 0;
        for (int g = 0; g < 6; ++g)
            pairs += 2 * sample::PupilsPerClass * sample::coursesOf(1 << g).size();
        QCOMPARE(count(QStringLiteral("select count(*) from TosifiScore")), 3 * pairs);
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from (select StudentCode, CourseCode from TosifiScore group by "
                     "StudentCode, CourseCode having group_concat(exammodel) in ('1,2,3','1,3,2',"
                     "'2,1,3','2,3,1','3,1,2','3,2,1'))")),
                 pairs);
        QCOMPARE(
            count(QStringLiteral(
                      "select count(*) from TosifiScore where TimeDore<>1 or SchoolCode<>%1 or Val1<>0 or "
                      "Val2<>0 or Val3<>0 or Val4<>0 or Tosifi1 is not '' or Tosifi2 is not '' or "
                      "Tosifi3 is not '' or Tosifi4 is not ''")
                      .arg(School)),
            qint64(0));
        QCOMPARE(count(QStringLiteral("select count(*) from TosifiScore where StudentCode=%1")
                           .arg(sample::OtherSchoolPupil)),
                 qint64(0));
        QCOMPARE(store::scalar(
                     QStringLiteral("select typeof(SchoolCode)||','||typeof(Val1)||','||typeof(Tosifi1) from "
                                    "TosifiScore limit 1"))
                     .toString(),
                 QStringLiteral("integer,integer,text"));

        // Objectives: each ends with a line feed; 2 to 4 per course.
        const QString sharh =
            store::scalar(QStringLiteral("select sharh from CourseTopics where CourseCode=104")).toString();
        QVERIFY(sharh.endsWith(QLatin1Char('\n')));
        QCOMPARE(sharh.count(QLatin1Char('\n')), 2 + 104 % 3);
        QVERIFY(sharh.startsWith(QStringLiteral("شناخت مفاهیم پایه درس ریاضی\n")));

        // Persian text arrives whole, names with the letters that binary order puts last among them.
        for (const char* first : {"آ", "پ", "چ", "ژ", "ک", "گ", "ی"})
            QVERIFY2(count(QStringLiteral(
                               "select count(*) from Students where FirstName like '%1%' or LastName like "
                               "'%1%'")
                               .arg(QString::fromUtf8(first))) > 0,
                     first);
    }

    void secondRunResetsScoresAndCatalogue()
    {
        TempStore ts;
        ts.open();
        runSample();
        store::exec(QStringLiteral("update TosifiScore set Val3=1, Tosifi1='خوب است'"));
        store::exec(QStringLiteral("insert into TosifiTbl values (1, 101, 'جمله')"));
        store::exec(QStringLiteral("update schoolmanager set modirname='مدیر تازه'"));
        runSample();
        QCOMPARE(count(QStringLiteral("select count(*) from TosifiScore where Val3<>0 or Tosifi1<>''")),
                 qint64(0));
        QCOMPARE(count(QStringLiteral("select count(*) from TosifiTbl")), qint64(0));
        // Start-up tables are not the run's.
        QCOMPARE(store::scalar(QStringLiteral("select modirname from schoolmanager")).toString(),
                 QStringLiteral("مدیر تازه"));
        QCOMPARE(count(QStringLiteral("select count(*) from courseradif")), qint64(53));
    }

    // Each way a run can end early, on a store that already holds an extraction with entries
    // and on one that holds none: afterwards the store is exactly as before.
    void failureLeavesStoreAsItWas_data()
    {
        QTest::addColumn<bool>("extractedBefore");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("reason");
        for (bool before : {true, false}) {
            const char* tag = before ? "extracted" : "fresh";
            QTest::addRow("%s statement at step 1", tag)
                << before << "statement" << 1 << "Invalid object name";
            QTest::addRow("%s statement at step 7", tag)
                << before << "statement" << 7 << "Invalid object name";
            QTest::addRow("%s statement at step 11", tag)
                << before << "statement" << 11 << "Invalid object name";
            QTest::addRow("%s long text at step 3", tag) << before << "long" << 3 << "نویسه";
            QTest::addRow("%s not a number at step 5", tag) << before << "number" << 5 << "عدد صحیح";
            QTest::addRow("%s abort in step 11", tag) << before << "abort" << 11 << extract::abortedText();
            QTest::addRow("%s abort in step 1", tag) << before << "abort" << 1 << extract::abortedText();
        }
    }

    void failureLeavesStoreAsItWas()
    {
        QFETCH(bool, extractedBefore);
        QFETCH(QString, kind);
        QFETCH(int, step);
        QFETCH(QString, reason);
        TempStore ts;
        ts.open();
        if (extractedBefore) {
            runSample();
            store::exec(QStringLiteral(
                "update TosifiScore set Val2=1, Tosifi2='تلاش بیشتر' where StudentCode=960005"));
            store::exec(QStringLiteral("insert into TosifiTbl values (4, 304, 'جمله فهرست')"));
        }
        const QString before = dumpStore();

        ScriptedSource source(m_sample);
        source.connect();
        source.override_ = [&](const extract::Step& s) -> std::unique_ptr<extract::Result> {
            if (s.number != step)
                return nullptr;
            using extract::ColumnDesc;
            using extract::SourceType;
            if (kind == QLatin1String("statement"))
                throw AppError(QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'dbo.Histories'."));
            if (kind == QLatin1String("long"))
                return std::make_unique<extract::MemoryResult>(
                    QList<ColumnDesc>{{"GradeId", SourceType::Integer, 0},
                                      {"CourseName", SourceType::Text, 5}},
                    QList<QVariantList>{{1, QStringLiteral("ریاضی")}, {2, QStringLiteral("علوم تجربی")}});
            if (kind == QLatin1String("number"))
                return std::make_unique<extract::MemoryResult>(
                    QList<ColumnDesc>{{"ClassCode", SourceType::Integer, 0}},
                    QList<QVariantList>{{11}, {QStringLiteral("یازده")}});
            return nullptr;
        };
        StopAt stop(kind == QLatin1String("abort") ? extract::stepTable(step) : QString(), 10);
        QString text;
        try {
            extract::run(source, Sals, School, &stop);
        } catch (const AppError& e) {
            text = e.text();
        }
        QVERIFY2(!text.isEmpty(), "the run did not fail");
        QVERIFY2(text.contains(QStringLiteral("مرحله %1 (جدول %2)")
                                   .arg(persian::number(step), persian::isolated(extract::stepTable(step)))),
                 qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        if (step > 1) // the log of the tables copied before is shown
            QVERIFY2(text.contains(QStringLiteral("%1: %2 ردیف")
                                       .arg(persian::isolated(QStringLiteral("Students")),
                                            persian::number(sample::Classes * sample::PupilsPerClass + 1))),
                     qPrintable(text));
        QCOMPARE(dumpStore(), before);
    }

    void blankCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("spaces") << QStringLiteral("   ") << true;
        QTest::newRow("tabs and controls") << QStringLiteral("\t\x01\x1f \r\n") << true;
        QTest::newRow("code") << QStringLiteral(" 123 ") << false;
        QTest::newRow("persian digits") << QStringLiteral("۱۲۳") << false;
    }

    void blankCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, blank);
        QCOMPARE(extract::blankCode(code), blank);
    }
};

QTEST_GUILESS_MAIN(TestExtractRun)
#include "test_extract_run.moc"
