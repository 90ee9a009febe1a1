#pragma once

#include "data/common/score.h"
#include "data/common/stop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Brings the entries of another teacher's copy of the store into this one. Nothing is deleted:
// rows blank here take the other copy's entries, rows entered differently in both are conflicts
// that the user settles, and catalogue sentences this store lacks are added.
//
// The teacher's file is never written: it is copied (with a journal left beside it, which SQLite
// then rolls back in the copy only) and the copy is read with trusted_schema off, its schema checked
// before any row is read, and every value checked as typed input would be.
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
    QString text() const;
};

// Reads the other file next to the open store; changes nothing, here or there. keepGoing is asked
// now and then; false stops with Stopped.
Plan analyse(const QString& otherPath, const KeepGoing& keepGoing = {});

// Applies a plan (with the conflicts' choices) in one transaction: all of it or nothing (a stop
// through keepGoing included).
Summary apply(const Plan& plan, const KeepGoing& keepGoing = {});

} // namespace merge
