#pragma once

#include "data/common/score.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>

// Writing the score window's rows back to TosifiScore without undoing what changed there since
// the window read them (another copy of the program, a merge): such rows are handed back for the
// user to settle instead of being overwritten.
namespace registration {

struct Row {
    score::Key key{};
    score::Entry loaded; // as the window read it from TosifiScore
    score::Entry here;   // as it stands in the window now; what is written to the score row
    QString pupil;
    QString course;
};

// A row whose score row changed since the window read it, and differs from the window's value.
struct Clash {
    int row = -1;          // index into the rows
    score::Entry now;      // in TosifiScore, as seen when the clash was found
    bool takeHere = false; // write the window's value; otherwise the score row stays as it is
};

struct Outcome {
    int written = 0;
    QList<Clash> clashes; // not empty: nothing was written; settle them and write again
};

// The score row of one key as it stands now, its eight key values bound in score::Key's order.
QString readStatement();
// The levels (0/1) and sentences of one score row written, then its eight key values bound as above:
// prepared once for all the rows, as parsing one statement per row took most of the write.
QString writeStatement();

// A level as stored: 0/1, or the texts True/False; anything else that is not a number is unticked.
bool levelValue(const QVariant& value);

// In one transaction holding the write lock: every row whose score row is as the window read it
// (or, for a settled clash, as the user saw it then) is written when the window changed it; a
// settled clash is written only when its takeHere is set. When any score row changed in a way not
// settled yet, nothing is written and every clash is returned, the earlier choices kept where the
// row has not changed again. A row that is no longer in TosifiScore, or a sentence longer than its
// column, stops the whole write.
Outcome write(const QList<Row>& rows, const QList<Clash>& settled = {});

} // namespace registration
