#pragma once

#include "data/common/stop.h"

#include <QString>
#include <functional>

class QWidget;

// Work long enough at a large school to freeze the window runs on a thread of its own, on a
// read-only connection of its own to the store (the store's functions there use it), while the
// window's thread goes on serving its events. When the work lasts, a progress window with a stop
// button comes up; until then input is held back, so no other command starts meanwhile.
namespace offthread {

// What the work's connection may do: read (each statement cut short by the stop), write (the
// work itself asks the progress for the stop, between the pieces it can undo), or nothing at all
// (work that does not use the store).
enum class Store { Read, Write, None };

// True when the work ran to its end, false when it was stopped (whatever it was writing is
// undone by the work itself). The work's failure is thrown again here.
bool run(QWidget* parent, const QString& title, const QString& label,
         const std::function<void(Progress&)>& work, Store access = Store::Read);

// How long the work runs before its progress window comes up; tests set it lower.
void setShowAfterMs(int ms);

} // namespace offthread
