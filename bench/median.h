#pragma once

// The median of each case's time in milliseconds over the runs, the cases run in turns so that the
// machine's load falls on all of them alike.
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <functional>

inline QList<double> medianMs(const QList<std::function<void()>>& cases, int runs)
{
    QList<QList<double>> times(cases.size());
    for (int i = 0; i < runs; ++i)
        for (int c = 0; c < cases.size(); ++c) {
            QElapsedTimer t;
            t.start();
            cases[c]();
            times[c] << t.nsecsElapsed() / 1e6;
        }
    QList<double> out;
    for (QList<double>& t : times) {
        std::sort(t.begin(), t.end());
        out << t.at(runs / 2);
    }
    return out;
}
