// Files written whole: under a temporary name, checked, synced, renamed; nothing broken or
// temporary left behind on a failure or a full disk.
#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/common/wholefile.h"
#include "data/report/layout.h"
#include "data/report/paint.h"
#include "data/report/reportdata.h"
#include "data/report/schoolpdf.h"
#include "data/report/template.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/smalldisk.h"
#include "support/tempstore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Hidden entries are listed too, so a leftover temporary with a dot name would still be counted;
// an empty folder gives an empty list.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Reads its two data sets from the open store, so the caller must have opened the fixture first,
// as pdfOnFullDisk does.
report::Document classDocument()
{
    using namespace report;
    const DataSet data =
        openDataSet(QStringLiteral("Dataset"),
                    reportStatement(QString::number(fixture::ClassA), QString::number(fixture::GradeA), 1));
    const DataSet staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    return layoutReport(makeTemplate(templateForGrade(fixture::GradeA)), data, staff);
}

} // namespace

// QtTest runs each private slot as a test, except initTestCase, which runs once before them, and
// the _data slots, which supply the rows for the test of the same name.
class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    void wholeOrNothing_data();
    void wholeOrNothing();
    void pdfEndMarker_data();
    void pdfEndMarker();
    void temporaryNamesAreRecognised();
    void finishedFileHasTheUsualRights();
    void fullDiskLeavesNothing();
    void pdfOnFullDisk();
    void schoolPdfsOnFullDisk();
};

void TestWholeFile::wholeOrNothing_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("failAt"); // "", "fill", "check"
    QTest::newRow("new file") << false << "";
    QTest::newRow("replaces the old file") << true << "";
    QTest::newRow("fill fails, no file before") << false << "fill";
    QTest::newRow("fill fails, old file kept") << true << "fill";
    QTest::newRow("check fails, old file kept") << true << "check";
}

// Runs one write per row with callbacks that can throw at either stage, then looks at the target,
// the error text and the whole folder.
void TestWholeFile::wholeOrNothing()
{
    QFETCH(bool, oldFile);
    QFETCH(QString, failAt);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("گزارش کلاس.pdf"));
    if (oldFile)
        writeAll(target, "old");
    // Set by fill, so that the temporary's path is still known after the write has ended.
    QString seenTemporary;
    auto fill = [&](const QString& temporary) {
        seenTemporary = temporary;
        // The temporary must lie beside the target: a rename is a single step only within one file
        // system. A failed check in here leaves just the lambda, though the test is already marked
        // as failed.
        QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(target).absolutePath());
        QVERIFY(wholefile::isTemporaryName(QFileInfo(temporary).fileName()));
        // Something is on the disk before the throw, so a failing fill has a partly written file
        // to be cleaned up.
        writeAll(temporary, "half");
        if (failAt == QLatin1String("fill"))
            throw AppError(QStringLiteral("نوشتن نیمه ماند"));
        writeAll(temporary, "new");
    };
    auto check = [&](const QString& temporary) {
        // Also proves the order: were check run after a failed fill, it would find "half" here and
        // fail the test.
        QCOMPARE(readAll(temporary), QByteArray("new"));
        if (failAt == QLatin1String("check"))
            throw AppError(QStringLiteral("ناقص"));
    };
    QString error;
    try {
        wholefile::write(target, fill, check);
    } catch (const AppError& e) {
        error = e.text();
    }
    // Without this, a fill that never ran would leave the path empty and the next test would pass
    // for nothing.
    QVERIFY(!seenTemporary.isEmpty());
    QVERIFY2(!QFileInfo::exists(seenTemporary), qPrintable(seenTemporary));
    if (failAt.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readAll(target), QByteArray("new"));
    } else {
        // The texts thrown by fill and check hold no path, so the target's name must have been
        // added on the way out.
        QVERIFY2(error.contains(QDir::toNativeSeparators(target)), qPrintable(error));
        QCOMPARE(QFileInfo::exists(target), oldFile);
        if (oldFile)
            QCOMPARE(readAll(target), QByteArray("old"));
    }
    // Counts every entry, so a leftover under any name shows: "fill fails, no file before" must
    // give 0, the other rows 1.
    QCOMPARE(namesIn(dir.path()).size(), QFileInfo::exists(target) ? 1 : 0);
}

// The temporary file is private; the saved file must not be: a new one gets what a plain new file
// gets, a replaced one keeps its own rights.
void TestWholeFile::finishedFileHasTheUsualRights()
{
#ifdef Q_OS_WIN
    QSKIP("file rights are the folder's on Windows");
#else
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    // Made the ordinary way, this file shows which rights the current umask gives.
    writeAll(plain, "x");
    const QString target = dir.filePath(QStringLiteral("کارنامه.pdf"));
    wholefile::writeBytes(target, "new");
    QCOMPARE(QFile::permissions(target), QFile::permissions(plain));
    // Readable by others, unless the plain file is not either: under umask 077 neither is, and
    // that passes.
    QVERIFY(QFile::permissions(target) & QFileDevice::ReadOther ||
            !(QFile::permissions(plain) & QFileDevice::ReadOther));
    // Readable by the group but not by others (0640), which differs from the 0644 of a new file
    // under the common umask 022, so rights kept can be told from rights given afresh.
    QVERIFY(QFile::setPermissions(target,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    wholefile::writeBytes(target, "newer");
    // The User flags were not set above: on Unix Qt reports them as well for the user running the
    // test, who owns the file.
    QCOMPARE(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser |
                                             QFileDevice::ReadGroup);
    QCOMPARE(readAll(target), QByteArray("newer"));
#endif
}

void TestWholeFile::pdfEndMarker_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole") << QByteArray("%PDF-1.4\n1 0 obj\nendobj\ntrailer\n%%EOF\n") << true;
    QTest::newRow("cut before the trailer") << QByteArray("%PDF-1.4\n1 0 obj\nendobj\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // The end marker alone is not enough; the header must be there too.
    QTest::newRow("not a PDF") << QByteArray("hello\n%%EOF\n") << false;
    // The marker is present but 4000 bytes follow it, so a search through the whole file would
    // wrongly pass this row.
    QTest::newRow("end marker far from the end")
        << QByteArray("%PDF-1.4\n%%EOF\n") + QByteArray(4000, 'x') << false;
}

void TestWholeFile::pdfEndMarker()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    writeAll(path, bytes);
    bool passed = true;
    try {
        // The verdict comes only as an exception; returning normally means the file passed.
        wholefile::checkPdf(path);
    } catch (const AppError&) {
        passed = false;
    }
    QCOMPARE(passed, whole);
}

void TestWholeFile::temporaryNamesAreRecognised()
{
    QVERIFY(wholefile::isTemporaryName(QStringLiteral("Kestrova-20260101-101010.abs.aB3xYz.part")));
    QVERIFY(!wholefile::isTemporaryName(QStringLiteral("Kestrova-20260101-101010.abs")));
    // The ending .part alone must not match, or a user's own file would be taken for a temporary.
    QVERIFY(!wholefile::isTemporaryName(QStringLiteral("report.part")));
}

void TestWholeFile::fullDiskLeavesNothing()
{
    SmallDisk disk(256);
    SMALLDISK_OR_SKIP(disk);
    const QString target = disk.filePath(QStringLiteral("نسخه.bin"));
    // An old file is there first, so the failed write has something it could have harmed.
    writeAll(target, "old");
    QString error;
    try {
        wholefile::writeBytes(target, QByteArray(1024 * 1024, 'z'));
    } catch (const AppError& e) {
        error = e.text();
    }
    QVERIFY2(error.contains(QStringLiteral("«%1»").arg(persian::isolated(target))), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("دیسک پر است")), qPrintable(error));
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("نسخه.bin")});
}

void TestWholeFile::pdfOnFullDisk()
{
    // The store must be open before classDocument reads from it. The document is laid out once and
    // written twice, so both writes have the same pages.
    TempStore s;
    s.openWithFixture();
    const report::Document doc = classDocument();

    // The same report whole on a roomy disk, then on one too small for it.
    QTemporaryDir roomy;
    const QString whole = roomy.filePath(QStringLiteral("class.pdf"));
    report::writePdf(doc, whole);
    wholefile::checkPdf(whole);
    const qint64 size = QFileInfo(whole).size();

    SmallDisk disk(256);
    SMALLDISK_OR_SKIP(disk);
    // The argument is the room left free, not the filler's size: a report of 60000 bytes gets
    // 30000.
    disk.fill(size / 2);
    const QString target = disk.filePath(QStringLiteral("کلاس.pdf"));
    QString error;
    try {
        report::writePdf(doc, target);
    } catch (const AppError& e) {
        error = e.text();
    }
    QVERIFY2(error.contains(QStringLiteral("«%1»").arg(persian::isolated(target))), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("دیسک پر است")), qPrintable(error));
    // Only the filler remains: neither the target nor a temporary.
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("filler")});
}

void TestWholeFile::schoolPdfsOnFullDisk()
{
    TempStore s;
    s.openWithFixture();
    QTemporaryDir roomy;
    const report::SchoolResult all =
        report::writeSchoolPdfs(roomy.path(), 1,
                                [](const QString& name) -> const report::Template& {
                                    static QHash<QString, report::Template> forms;
                                    if (!forms.contains(name))
                                        forms.insert(name, report::makeTemplate(name));
                                    return forms[name];
                                },
                                {});
    // The second file's size and name are read below, so the fixture must give at least two
    // classes.
    QVERIFY(all.written.size() >= 2);
    const qint64 first = QFileInfo(all.written.first()).size();

    // Room for the first class's file and half of the next one.
    SmallDisk disk(1024);
    SMALLDISK_OR_SKIP(disk);
    // With files of 40000 and 50000 bytes, 65000 stay free: the first fits and the second breaks
    // off halfway.
    disk.fill(first + QFileInfo(all.written.at(1)).size() / 2);
    QString error;
    try {
        // One worker: the classes are written one after the other, so the disk fills in the second.
        report::writeSchoolPdfs(
            disk.path(), 1,
            [](const QString& name) -> const report::Template& {
                static QHash<QString, report::Template> forms;
                if (!forms.contains(name))
                    forms.insert(name, report::makeTemplate(name));
                return forms[name];
            },
            {}, 1);
    } catch (const AppError& e) {
        error = e.text();
    }
    // The roomy run tells which file comes second; the error must name that one, in the small
    // disk's folder.
    const QString second = disk.filePath(QFileInfo(all.written.at(1)).fileName());
    QVERIFY2(error.contains(QStringLiteral("«%1»").arg(persian::isolated(second))), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("دیسک پر است")), qPrintable(error));
    QStringList expected{QStringLiteral("filler"), QFileInfo(all.written.first()).fileName()};
    // The lists are compared in order, and the class's file name may sort before or after the
    // filler.
    expected.sort();
    QCOMPARE(disk.entries(), expected);
    // The class finished before the disk filled up keeps its file, and it is still a whole PDF.
    wholefile::checkPdf(disk.filePath(QFileInfo(all.written.first()).fileName()));
}

QTEST_MAIN(TestWholeFile)
#include "test_wholefile.moc"
