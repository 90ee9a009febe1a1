/*
 * Narrows a list of sentences to those matching the typed text and completes from the result. The
 * completer compares on FoldedRole, which data() computes from the display text, and splitPath()
 * folds the typed text the same way, so both sides must keep using persian::fold().
 * pathFromIndex() hands back the sentence unfolded.
 */
#include "scores/sentencefilter.h"

#include "store/persiantext.h"

SentenceMatches::SentenceMatches(QObject* parent) : QSortFilterProxyModel(parent) {}

void SentenceMatches::setTyped(const QString& text)
{
    m_typed = text;
    // Rows are judged against m_typed, so the new text must be stored before they are filtered
    // again.
    invalidateFilter();
}

QVariant SentenceMatches::data(const QModelIndex& index, int role) const
{
    if (role == FoldedRole)
        return persian::fold(QSortFilterProxyModel::data(index, Qt::DisplayRole).toString());
    return QSortFilterProxyModel::data(index, role);
}

bool SentenceMatches::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QString sentence = sourceModel()->index(sourceRow, 0, sourceParent).data().toString();
    // Blank input accepts no row, so an empty box offers no suggestions.
    return !m_typed.trimmed().isEmpty() && persian::matches(sentence, m_typed);
}

SentenceCompleter::SentenceCompleter(SentenceMatches* matches, QObject* parent) : QCompleter(matches, parent)
{
    // The proxy has already chosen the rows; the pop-up shows them all.
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setFilterMode(Qt::MatchContains);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionRole(SentenceMatches::FoldedRole);
}

QStringList SentenceCompleter::splitPath(const QString& path) const
{
    return {persian::fold(path)};
}

QString SentenceCompleter::pathFromIndex(const QModelIndex& index) const
{
    return index.data(Qt::DisplayRole).toString();
}
