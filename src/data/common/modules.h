#pragma once

#include <QString>
#include <QStringList>

// Where the pieces loaded on first use are looked for: the chart and print modules beside the
// program (then where the build put them), libxlsxwriter where the system keeps its libraries.
// Each piece is looked for once, at its first use; tests point the look-up at a folder of their own
// before that (an empty one: every piece missing).
namespace modules {

// The folders a module of the program is looked for in, in order.
QStringList folders(const QString& builtInFolder);
// The name a system library is loaded by.
QString systemLibrary(const QString& name);

// Looks in `folder` alone from here on; an empty folder restores the usual places.
void lookIn(const QString& folder);

} // namespace modules
