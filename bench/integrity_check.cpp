// The check made before a merge, a whole-school PDF or spreadsheet and an extraction's backup
// (PRAGMA integrity_check on the program's connection), against the backup the merge and the
// extraction already make of the same store (goal: at most 1.5 times), on the 1x and 10x stores of
// the scale benchmark with every score row entered.
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/store/backup.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Runs = 5;

double bestMs(const std::function<void()>& f)
{
    double best = 1e18;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    for (const int factor : {1, 10}) {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.db"));
        sample::buildSource(source, sample::scaled(factor));
        store::setPath(dir.filePath(QStringLiteral("Kestrova.abs")));
        store::openOrCreate();
        {
            extract::SampleSource s(source);
            s.connect();
            extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
        }
        store::exec(
            QStringLiteral("update TosifiScore set Val2 = 1, Tosifi1 = 'در خواندن پیشرفت خوبی دارد'"));
        const double check = bestMs([] {
            QSqlDatabase d = store::db();
            if (integrity::check(d).fault != integrity::Fault::None)
                std::abort();
        });
        const double copy = bestMs([] {
            const QString made = backup::makeBackup();
            QFile::remove(made);
        });
        std::printf(
            "%2dx store (%.1f MB): integrity_check %.0f ms, backup %.0f ms: ratio %.2f (goal <= 1.5)\n",
            factor, QFileInfo(store::path()).size() / 1e6, check, copy, check / copy);
        store::setPath(QString());
    }
    return 0;
}
