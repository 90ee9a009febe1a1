#pragma once

#include <QString>
#include <QStringList>

// The main window's hand-off registers, through which the dialogs pass their selections, and
// the exam turn it shows. The dialogs below the main window see it only through this.
class Handoff {
public:
    int formselected = 0; // which command opened the class dialog: 3 entry, 4 print
    QString sals;
    QStringList selectedstr;   // class code, grade code, class name
    QStringList selectedstr2;  // course or pupil of the pupil/course dialog
    bool groupEntry = true;    // the class dialog's entry mode: per course (true) or per pupil
    bool commandsOpen = false; // the main window offers its commands beside the extraction

    // Exam-turn code chosen at this moment: 1, 2, 3 (0 when none is).
    virtual int examTurn() const = 0;

protected:
    ~Handoff() = default;
};
