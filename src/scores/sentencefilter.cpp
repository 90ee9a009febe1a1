#include "scores/sentencefilter.h"

#include "store/persiantext.h"

SentenceMatches::SentenceMatches(QObject* parent) : QSortFilterProxyModel(parent) {}

void SentenceMatches::setTyped(const QString& text)
{
    m_typed = text;
    invalidateFilter();
}

bool SentenceMatches::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QString sentence = sourceModel()->index(sourceRow, 0, sourceParent).data().toString();
    return !m_typed.trimmed().isEmpty() && persian::matches(sentence, m_typed);
}
