#pragma once

#include "data/common/score.h"
#include "data/merge/handout.h"
#include "data/merge/merge.h"

#include <QList>
#include <QString>
#include <atomic>
#include <future>
#include <optional>
#include <vector>

// The teacher's score rows read side by side, on connections of their own: every row checked
// (valuechecks.h) and paired with this store's row of the same keys.
namespace merge {

// The pairs of rows with the same keys here and there in which the teacher's row has something
// entered and differs from this one: taken at once when nothing is entered here, conflicts
// otherwise. The teacher's unsound rows are among them until they are known.
// Compared with what the copy was handed out with, a row taken is one changed there and not here
// since, and a row the teacher did not change never overrides this store's (keptHere counts those
// this store changed since).
// Both lists hold row ids only (here, there): what a conflict shows is read once the runs are done
// and its row known to be sound (conflictsOf()).
struct Pairs {
    QList<std::pair<qint64, qint64>> take;
    QList<std::pair<qint64, qint64>> conflicts;
    qint64 keptHere = 0;
};

// The conflicts of row id pairs, their keys and both entries read on the store's connection with the
// copy attached as "other"; names are left to the caller.
QList<Conflict> conflictsOf(const QList<std::pair<qint64, qint64>>& rows);

// The teacher's score rows with the same eight keys (whole numbers all): how many such groups, and
// the first few in the order of the keys with their rows. The keys are streamed, not held: the
// memory stays the same whatever the school's size.
struct Duplicates {
    qint64 groups = 0;
    QList<std::pair<score::Key, qint64>> first;
    std::optional<QString> failure;
};

// One run of the teacher's score rows, by row id: checked, then paired.
struct Run {
    qint64 rows = 0;
    QList<std::pair<qint64, int>> refused; // row id and fault of the rows that fail, in row id order
    Pairs pairs;
    std::optional<QString> failure;        // why the rows could not be checked
    std::optional<QString> pairingFailure; // why they could not be paired
    Duplicates duplicates;                 // of the classes the run searched
};

// The teacher's score rows read in runs, on threads of their own, for as long as the object lives;
// results() waits for them, asking the stop meanwhile; of the duplicated keys the first `samples`
// groups are kept. The copy is attached as "other".
class Runs {
public:
    // origin: where the copy came from, when this store made it; rows are then compared three ways.
    // samples: how many groups of rows sharing a key are kept to name in a refusal.
    Runs(const QString& copyPath, const std::optional<Origin>& origin, int samples);
    ~Runs();
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    // All runs as one, in row id order.
    Run results();

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::future<Run>> m_runs;
    int m_samples;
};

} // namespace merge
