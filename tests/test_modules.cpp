// The pieces loaded at their first use (the chart module, the print module, libxlsxwriter) each
// missing: the user is told in Persian which one, and the windows go on working.
#include "data/common/modules.h"
#include "support/overview_helpers.h"
#include "ui/report/preview.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>

class TestModules : public QObject {
    Q_OBJECT
private slots:
    // Before any piece is first looked for: each is then looked for in an empty folder.
    void initTestCase()
    {
        QVERIFY(m_empty.isValid());
        modules::lookIn(m_empty.path());
    }

    void missingPieceIsNamedAndNothingBreaks_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("said");
        QTest::newRow("charts") << QStringLiteral("charts")
                                << QStringLiteral("بخش نمودار برنامه (kestrova_charts) پیدا نشد");
        QTest::newRow("print") << QStringLiteral("print")
                               << QStringLiteral("بخش چاپ برنامه (kestrova_print) پیدا نشد");
        QTest::newRow("libxlsxwriter") << QStringLiteral("xlsx") << QStringLiteral("کتابخانه ساخت فایل اکسل");
    }

    void missingPieceIsNamedAndNothingBreaks()
    {
        QFETCH(QString, piece);
        QFETCH(QString, said);
        Windows w;
        const QString sheet = QDir(w.store.dir()).filePath(QStringLiteral("class.xlsx"));
        // Twice: the second use says the same, and the windows open and close as before.
        for (int use = 1; use <= 2; ++use) {
            if (piece == QLatin1String("print")) {
                report::Document doc;
                doc.pageSize = QSizeF(595, 842);
                doc.pages = QList<report::Page>(1);
                ReportPreview preview(doc, QStringLiteral("class.pdf"), mainfrm);
                preview.printAction->trigger();
            } else {
                w.recorder.fileNames = {sheet};
                QVERIFY(withOverview(0, false, [&piece](ClassOverviewDialog* o) {
                    if (piece == QLatin1String("charts"))
                        o->tabs->setCurrentWidget(o->chartPage);
                    else
                        o->xlsxbtn->click();
                }));
            }
            QCOMPARE(w.recorder.errors.size(), use);
            QVERIFY2(w.recorder.errors.last().contains(said), qPrintable(w.recorder.errors.last()));
        }
        QVERIFY(!QFileInfo::exists(sheet));
        QCOMPARE(w.recorder.messages, QStringList());
        // The windows that need none of them still work.
        QVERIFY(withOverview(0, true,
                             [](ClassOverviewDialog* o) { QVERIFY(o->matrix->model()->rowCount() > 0); }));
    }

private:
    QTemporaryDir m_empty;
};

QTEST_MAIN(TestModules)
#include "test_modules.moc"
