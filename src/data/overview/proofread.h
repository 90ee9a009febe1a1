#pragma once

#include "data/overview/matrix.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// Reading over the sentences of a class before printing: which sentences are used how often, and
// one correction carried through every row that holds it.
namespace overview {

// The sentence columns' width, from the table layout.
int sentenceWidth();

struct SentenceUse {
    int pupil = 0;  // index into the matrix's pupils
    int course = 0; // index into its courses
    int slot = 0;   // 0 to 3: Tosifi1 to Tosifi4
};

struct SentenceGroup {
    QString text;
    QList<SentenceUse> uses;
};

// Every non-blank sentence of the class, grouped by its exact text, the most used first (then in
// text order).
QList<SentenceGroup> usedSentences(const ClassMatrix& m);

// Every occurrence of find in text replaced. Arabic and Persian yeh and kaf (and teh marbuta for
// heh) match each other, as the keyboards mix them; the rest of the text stays as it was.
QString replaceAll(const QString& text, const QString& find, const QString& replacement);

struct Change {
    SentenceUse use;
    QString before;
    QString after;
    bool tooLong() const { return after.size() > sentenceWidth(); }
};

// The sentences of the class that find changes, in matrix order; none for an empty find.
QList<Change> planReplace(const ClassMatrix& m, const QString& find, const QString& replacement);

// The statement that writes one change, guarded by the sentence it replaces so that a row changed
// since the matrix was read is not overwritten.
QString changeStatement(const ClassMatrix& m, const Change& c);
// The catalogue rows of the grade holding a replaced sentence (yeh and kaf matched as in the
// search) for its course: rowid and the corrected sentence.
QString catalogueRowsStatement(int grade, const QList<int>& courses);
QList<QPair<qint64, QString>> catalogueCorrections(const ClassMatrix& m, const QList<Change>& changes);
QString catalogueStatement(qint64 rowid, const QString& after);

struct ReplaceResult {
    int rows = 0;          // sentences changed in the score table
    int catalogueRows = 0; // catalogue rows corrected
    QString backup;        // the copy made before anything changed
};

// AppError naming the first change whose result is longer than a sentence may be.
void checkLengths(const ClassMatrix& m, const QList<Change>& changes);

// Refuses (AppError, nothing written) when a result is longer than a sentence may be. Otherwise
// makes a backup of the store through makeCopy (its path; none: stopped, nothing written), then
// writes every change (and the catalogue corrections when asked) in one transaction; a row that no
// longer holds what the plan read stops it all. Stopped: the result names no backup, none changed.
ReplaceResult applyReplace(const ClassMatrix& m, const QList<Change>& changes, bool catalogueToo,
                           const std::function<std::optional<QString>()>& makeCopy);
// The same with the backup made here (backup::makeBackup()).
ReplaceResult applyReplace(const ClassMatrix& m, const QList<Change>& changes, bool catalogueToo);

} // namespace overview
