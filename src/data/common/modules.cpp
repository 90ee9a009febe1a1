/*
 * Answers where loadable pieces are looked for, from one process-wide override: while g_only is
 * empty the usual places apply, otherwise that folder alone.
 */
#include "data/common/modules.h"

#include <QCoreApplication>
#include <QDir>

namespace modules {

namespace {
QString g_only;
}

QStringList folders(const QString& builtInFolder)
{
    if (!g_only.isEmpty())
        return {g_only};
    return {QCoreApplication::applicationDirPath(), builtInFolder};
}

QString systemLibrary(const QString& name)
{
    return g_only.isEmpty() ? name : QDir(g_only).filePath(name);
}

void lookIn(const QString& folder)
{
    g_only = folder;
}

} // namespace modules
