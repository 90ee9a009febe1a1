#pragma once

#include "data/store/integrity.h"

#include <QDateTime>
#include <QString>
#include <optional>

class QWidget;

// The store's integrity check and its repair as the windows run them: off the window's thread
// (the check of a large school takes a second), with the progress window of long work.
namespace wholestore {

// Before work that reads the whole school or copies the store: the check, and what it found
// settled (a repair's text shown). False when the user stopped the check: the work is not begun.
// Throws AppError when the store is damaged.
bool require(QWidget* parent);

// A finding settled on the window's thread, the repair of an index fault made off it.
integrity::Settled settle(QWidget* parent, const integrity::Finding& found);

// backup::makeBackup() off the window's thread: the copy's path, or none when the user stopped it
// (no copy is then left, nothing rotated).
std::optional<QString> makeBackup(QWidget* parent, const QDateTime& when = QDateTime::currentDateTime(),
                                  int keep = 10);

} // namespace wholestore
