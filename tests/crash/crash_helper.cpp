// Works on a store in a loop until it is killed: "extract <store> <sourceA> <sourceB>" runs the
// extraction from the two sample sources in turn. It prints "ready" once the store is open, so that
// the killing test knows when the loop has begun.
#include "extract/run.h"
#include "extract/samplesource.h"
#include "store/apperror.h"
#include "store/localdb.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 5 || args.at(1) != QLatin1String("extract")) {
        std::fprintf(stderr, "usage: crash_helper extract <store> <sourceA> <sourceB>\n");
        return 2;
    }
    store::setPath(args.at(2));
    if (!store::openOrCreate().isEmpty())
        return 3;
    extract::SampleSource a(args.at(3)), b(args.at(4));
    std::printf("ready\n");
    std::fflush(stdout);
    try {
        for (unsigned n = 0;; ++n) {
            extract::SampleSource& source = n % 2 ? a : b;
            source.connect();
            extract::run(source, QStringLiteral("96"), QString::number(sample::SchoolCode));
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
