#pragma once

#include <QList>
#include <QString>
#include <array>

// Brings the entries of another teacher's copy of the store into this one. Nothing is deleted:
// rows blank here take the other copy's entries, rows entered differently in both are conflicts
// that the user settles, and catalogue sentences this store lacks are added.
namespace merge {

struct Entry {
    std::array<bool, 4> levels{};
    std::array<QString, 4> sentences;
    bool operator==(const Entry&) const = default;
    // Levels and sentences as one line, for showing side by side.
    QString describe() const;
};

struct Conflict {
    std::array<qint64, 8>
        key{}; // TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, CourseCode, StudentCode, exammodel
    qint64 hereRow = 0; // row ids in the two files, valid between analyse() and apply()
    qint64 thereRow = 0;
    QString pupil;
    QString sortName; // last name, first name: the order the list is shown in
    QString course;
    int exam = 0;
    Entry here;
    Entry there;
    bool takeTheirs = false;
};

struct Plan {
    QString otherPath;
    QString refusal;                       // why the file cannot be merged; empty when it can
    int toTake = 0;                        // blank here, entered there
    QList<std::pair<qint64, qint64>> take; // their row ids, here and there
    int skipped = 0;                       // identical, or blank there
    int newSentences = 0;
    QList<Conflict> conflicts;
};

struct Summary {
    int taken = 0;
    int skipped = 0;
    int resolvedTheirs = 0;
    int keptOurs = 0;
    int sentencesAdded = 0;
    QString text() const;
};

// Reads the other file next to the open store; changes nothing.
Plan analyse(const QString& otherPath);

// Applies a plan (with the conflicts' choices) in one transaction: all of it or nothing.
Summary apply(const Plan& plan);

} // namespace merge
