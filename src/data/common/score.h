#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// One score row of TosifiScore as the score window, its write-back and the merge share it.
namespace score {

// TimeYear, TimeDore, SchoolCode, GradeId, ClassCode, CourseCode, StudentCode, exammodel.
using Key = std::array<qint64, 8>;

// What is entered in a score row: the four levels and the four sentences.
struct Entry {
    std::array<bool, 4> levels{};
    std::array<QString, 4> sentences;
    bool operator==(const Entry&) const = default;
    // Levels and sentences as one line, for showing side by side.
    QString describe() const;
};

} // namespace score
