#pragma once

#include <QString>
#include <QStringList>

// The main window's commands, as formselected records the one chosen last.
enum class Command : int {
    None = 0,
    Extraction = 1,
    Catalogue = 2,
    ScoreEntry = 3,   // the class dialog in its score-entry mode
    ReportOutput = 4, // the class dialog in its print mode
    Staff = 5,
};

// The class the class dialog confirmed for score entry.
struct ClassChoice {
    QString gradeCode;
    QString classCode;
    QString gradeName;
    QString className;

    // Nothing handed over, as when the class list was empty.
    bool isBlank() const;
};

// The row the pupil/course dialog confirmed: a course in group entry, a pupil in individual entry.
struct CourseOrPupilChoice {
    QString code;     // course code or pupil code
    QString name;     // course name or the pupil's first name
    QString lastName; // the pupil's last name; none for a course

    bool isBlank() const;
};

// The main window's hand-off registers, through which the dialogs pass their selections, and
// the exam turn it shows. The dialogs below the main window see it only through this, and read
// and write the lists through the accessors below, which alone know their positions.
class Handoff {
public:
    int formselected = 0; // a Command
    QString sals;
    QStringList selectedstr;   // grade code, class code, grade name, class name
    QStringList selectedstr2;  // course code, course name; or pupil code, first name, last name
    bool groupEntry = true;    // the class dialog's entry mode: per course (true) or per pupil
    bool commandsOpen = false; // the main window offers its commands beside the extraction

    Command command() const { return static_cast<Command>(formselected); }
    void setCommand(Command c) { formselected = static_cast<int>(c); }

    ClassChoice chosenClass() const;
    void chooseClass(const ClassChoice& c);
    CourseOrPupilChoice chosenCourseOrPupil() const;
    void chooseCourse(const QString& code, const QString& name);
    void choosePupil(const QString& code, const QString& firstName, const QString& lastName);

    // Exam-turn code chosen at this moment: 1, 2, 3 (0 when none is).
    virtual int examTurn() const = 0;

protected:
    ~Handoff() = default;
};

inline bool ClassChoice::isBlank() const
{
    return QStringList{gradeCode, classCode, gradeName, className}
        .join(QLatin1Char('\n'))
        .trimmed()
        .isEmpty();
}

inline bool CourseOrPupilChoice::isBlank() const
{
    return QStringList{code, name, lastName}.join(QLatin1Char('\n')).trimmed().isEmpty();
}

inline ClassChoice Handoff::chosenClass() const
{
    return {selectedstr.value(0), selectedstr.value(1), selectedstr.value(2), selectedstr.value(3)};
}

inline void Handoff::chooseClass(const ClassChoice& c)
{
    selectedstr = {c.gradeCode, c.classCode, c.gradeName, c.className};
}

inline CourseOrPupilChoice Handoff::chosenCourseOrPupil() const
{
    return {selectedstr2.value(0), selectedstr2.value(1), selectedstr2.value(2)};
}

inline void Handoff::chooseCourse(const QString& code, const QString& name)
{
    selectedstr2 = {code, name};
}

inline void Handoff::choosePupil(const QString& code, const QString& firstName, const QString& lastName)
{
    selectedstr2 = {code, firstName, lastName};
}
