// Writes a sample store: builds the sample source database and runs the real extraction into
// the given Kestrova.abs, so the whole program can be walked without a school's server.
#include "data/common/apperror.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/store/localdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

// Runs in a fixed order: build the source in a temporary folder, point the store at the given
// path, open it, extract, close, then print row counts per table. Exit code 2 means wrong usage, 1
// a reported failure, 0 success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, so 2 means exactly one path.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kestrova_sample <path-to-Kestrova.abs>\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "kestrova_sample: no temporary folder\n");
        return 1;
    }
    try {
        const QString sourceFile = QDir(dir.path()).filePath(QStringLiteral("source.db"));
        sample::buildSource(sourceFile);
        // Resolves a relative path against the working directory; an absolute one stays as given.
        store::setPath(QDir::current().absoluteFilePath(args.at(1)));
        // No value becomes an empty string, meaning success; a message is thrown to reach the
        // shared cleanup below.
        const QString failed = store::openOrCreate().value_or(QString());
        if (!failed.isEmpty())
            throw AppError(failed);
        extract::RunReport report;
        {
            // The inner scope destroys the source before its temporary folder is removed.
            extract::SampleSource source(sourceFile);
            source.connect();
            report = extract::run(source, QStringLiteral("96"), QString::number(sample::SchoolCode));
        }
        store::close();
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(store::path())));
        for (const extract::TableCount& t : report.tables)
            std::printf("  %-12s %lld\n", qPrintable(t.table), static_cast<long long>(t.rows));
    } catch (const AppError& e) {
        store::close();
        std::fprintf(stderr, "kestrova_sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
