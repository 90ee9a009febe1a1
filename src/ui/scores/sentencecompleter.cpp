/*
 * Completes sentences by comparing folded text with folded text, while the box receives the
 * sentence as written.
 */
#include "ui/scores/sentencecompleter.h"

#include "data/common/persiantext.h"

SentenceCompleter::SentenceCompleter(SentenceMatches* matches, QObject* parent) : QCompleter(matches, parent)
{
    // The proxy has already chosen the rows; the pop-up shows them all.
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setFilterMode(Qt::MatchContains);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionRole(SentenceMatches::FoldedRole);
}

// Folded like the completion role, and returned as one element so that the typed text is matched
// whole.
QStringList SentenceCompleter::splitPath(const QString& path) const
{
    return {persian::fold(path)};
}

QString SentenceCompleter::pathFromIndex(const QModelIndex& index) const
{
    return index.data(SentenceMatches::SentenceRole).toString();
}
