#pragma once

#include <QString>
#include <QStringList>

// The catalogue of sentences as the catalogue editor and the score window use it. Rows are
// addressed by their rowid (the table has no key and may hold a sentence twice); a sentence
// longer than its column is refused before anything is written.
namespace entry {

void addCatalogueSentence(const QString& grade, const QString& course, const QString& sentence);
void changeCatalogueSentence(const QString& rowid, const QString& sentence);
void removeCatalogueSentence(const QString& rowid);

// The sentences of a grade and course, each once, in stored order.
QStringList catalogueSentences(const QString& grade, const QString& course);

} // namespace entry
