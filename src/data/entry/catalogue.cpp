/*
 * Edits and lists the stored sentences of a grade and course. Adding and changing pass through
 * checkSentence() first, which throws before the statement runs when the text is too long; removal
 * needs just the rowid. Statement texts come from the entry statements, and the store runs them.
 */
#include "data/entry/catalogue.h"

#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"

#include <QSqlQuery>

namespace entry {

namespace {

void checkSentence(const QString& sentence)
{
    schema::checkLength(QStringLiteral("TosifiTbl"), QStringLiteral("Tosifi"), sentence);
}

} // namespace

void addCatalogueSentence(const QString& grade, const QString& course, const QString& sentence)
{
    checkSentence(sentence);
    store::exec(catalogueInsertStatement(grade, course, sentence));
}

void changeCatalogueSentence(const QString& rowid, const QString& sentence)
{
    checkSentence(sentence);
    store::exec(catalogueUpdateStatement(rowid, sentence));
}

void removeCatalogueSentence(const QString& rowid)
{
    store::exec(catalogueDeleteStatement(rowid));
}

QStringList catalogueSentences(const QString& grade, const QString& course)
{
    QStringList sentences;
    QSqlQuery q = store::query(sentenceStatement(grade, course));
    while (q.next()) {
        const QString s = q.value(0).toString();
        // Exact comparison, keeping the first occurrence: "A", "B", "A" gives "A", "B".
        if (!sentences.contains(s))
            sentences << s;
    }
    return sentences;
}

} // namespace entry
