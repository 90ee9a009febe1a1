#pragma once

#include "data/common/apperror.h"

#include <atomic>
#include <functional>

// Long work asks now and then whether to go on (the window serves its events and reads its stop
// button there); false stops it with Stopped, everything it had begun undone.
using KeepGoing = std::function<bool()>;

class Stopped : public AppError {
public:
    using AppError::AppError;
    Stopped() : AppError(QStringLiteral("کار متوقف شد.")) {}
};

// What work on a thread of its own shares with the window waiting for it: how far it has come,
// and the stop the window sets. The window's thread only reads the counts.
struct Progress {
    std::atomic<int> done{0};
    std::atomic<int> total{0}; // 0 while not known
    std::atomic<bool> stop{false};

    void step(int doneNow, int totalNow)
    {
        total = totalNow;
        done = doneNow;
    }
    // Throws Stopped once the stop is set.
    void check() const
    {
        if (stop)
            throw Stopped();
    }
    // For work that asks rather than throws: go on until the stop is set.
    KeepGoing keepGoing()
    {
        return [this] { return !stop; };
    }
};
