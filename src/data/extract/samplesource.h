#pragma once

#include "data/extract/source.h"

#include <QString>

// A small database in the source system's layout (SQLite), for offline use and tests: one school
// of a region and province, two classes in each of grades one to six with twelve pupils each, the
// courses of major 21, their objectives, history and course-score rows for periods 1 and 2, and a
// pupil of another school.
namespace sample {

inline constexpr qint64 SchoolCode = 11223344;
inline constexpr qint64 OtherSchoolCode = 11223399;
inline constexpr int PupilsPerClass = 12;
inline constexpr int Classes = 12;
// Course 606 of grade code 32 is in the curriculum but has no courseradif row.
inline constexpr int CourseWithoutRadif = 606;
// A pupil at the other school, with history and course-score rows there.
inline constexpr qint64 OtherSchoolPupil = 969999;

// How big a sample school is. The default is the small school the tests know.
struct Size {
    int classesPerGrade = Classes / 6;
    int pupilsPerClass = PupilsPerClass;
};

// A school of about 1,500 pupils (six classes of 42 in each grade) times factor, for measuring how
// the program grows with the school.
Size scaled(int factor);

// Writes the sample source database to path (replacing the file).
void buildSource(const QString& path, const Size& size = Size());

// The courses of major 21 for a grade code, by course code.
QList<int> coursesOf(int grade);

} // namespace sample

namespace extract {

// Answers each step with an equivalent SQLite query over the sample source database attached
// as dbo; the column descriptions are those the server gives for the real statement: the declared
// type of a column taken as it is, the converted type of one the statement converts.
class SampleSource : public Source {
public:
    explicit SampleSource(const QString& path);
    ~SampleSource() override;

    void setServer(const QString&) override {}
    void setDatabase(const QString&) override {}
    void connect() override;
    bool isOpen() const override;
    std::unique_ptr<Result> open(const Step& step) override;

private:
    QString m_path;
    QString m_name;
};

} // namespace extract
