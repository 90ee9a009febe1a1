#pragma once

#include "data/common/score.h"
#include "data/common/stop.h"
#include "data/merge/handout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Brings the entries of another teacher's copy of the store into this one. Nothing is deleted:
// rows blank here take the other copy's entries, rows entered differently in both are conflicts
// that the user settles, and catalogue sentences this store lacks are added.
//
// The teacher's file is never written, and nothing is made beside it: it is copied with its journal
// or log (which SQLite then rolls back or takes in, in the copy only) and the copy is read with
// trusted_schema off, its schema checked before any row is read, and every value checked as typed input would
// be.
namespace merge {

class TeacherCopy; // the checked private copy of the teacher's file, kept from analyse() to apply()

struct Sentence {
    qint64 grade = 0;
    qint64 course = 0;
    QString text;
};

struct Conflict {
    score::Key key{};
    qint64 hereRow = 0; // row ids in the two files, valid between analyse() and apply()
    qint64 thereRow = 0;
    QString pupil;
    QString sortName; // last name, first name: the order the list is shown in
    QString course;
    QString klass; // the class, named with its code
    int exam = 0;
    score::Entry here;
    score::Entry there;
    bool takeTheirs = false;
};

struct Plan {
    QString otherPath;
    std::optional<QString> refusal;        // why the file cannot be merged; none when it can
    int toTake = 0;                        // blank here, entered there
    QList<std::pair<qint64, qint64>> take; // their row ids, here and there
    int skipped = 0;                       // identical, or blank there
    int newSentences = 0;
    QList<Sentence> sentences; // the catalogue lines to add
    QList<Conflict> conflicts;
    int refusedRows = 0;        // score rows not sound (keys, levels, sentences): never merged
    int refusedSentences = 0;   // catalogue rows not complete or too long: never merged
    QStringList refusedSamples; // the first few of both, described
    QList<qint64> refusedIds;   // their row ids there
    // A copy this store made: rows compared with what it was handed out with (or what its last merge
    // read); none for a file copied by hand, whose rows are compared with this store's alone.
    std::optional<Origin> origin;
    bool tokenUnknown = false; // the file carries a token this store never gave
    qint64 keptHere = 0;       // rows changed here since and not there: this store's stand
    std::shared_ptr<TeacherCopy> copy;
};

struct Summary {
    int taken = 0;
    int skipped = 0;
    int resolvedTheirs = 0;
    int keptOurs = 0;
    int sentencesAdded = 0;
    int refusedRows = 0;
    int refusedSentences = 0;
    QStringList refusedSamples;
    std::optional<Origin> origin;
    bool tokenUnknown = false;
    qint64 keptHere = 0;
    QString text() const;
};

// Reads the other file next to the open store; changes nothing, here or there. keepGoing is asked
// now and then; false stops with Stopped.
Plan analyse(const QString& otherPath, const KeepGoing& keepGoing = {});

// Applies a plan (with the conflicts' choices) in one transaction: all of it or nothing (a stop
// through keepGoing included).
Summary apply(const Plan& plan, const KeepGoing& keepGoing = {});

// Removes the private copies of teachers' files that killed merges left in the temporary folder
// (those whose lock no running program holds). Each merge does so first, and so does the start.
void removeLeftoverCopies();

} // namespace merge
