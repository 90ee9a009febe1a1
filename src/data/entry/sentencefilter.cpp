#include "data/entry/sentencefilter.h"

#include "data/common/persiantext.h"

SentenceMatches::SentenceMatches(QObject* parent) : QSortFilterProxyModel(parent) {}

void SentenceMatches::setTyped(const QString& text)
{
    m_typed = text;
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
    return !m_typed.trimmed().isEmpty() && persian::matches(sentence, m_typed);
}
