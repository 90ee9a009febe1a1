/*
 * Narrows a list of sentences to those matching the typed text and puts the most used first.
 * setTyped() reruns the filter, while setRanking() switches between sorting by use and the
 * source's order. Both work on the source's plain text; the count is added only by data() for
 * display.
 */
#include "data/entry/sentencefilter.h"

#include "data/common/persiantext.h"

SentenceMatches::SentenceMatches(QObject* parent) : QSortFilterProxyModel(parent) {}

void SentenceMatches::setTyped(const QString& text)
{
    m_typed = text;
    invalidateFilter();
}

void SentenceMatches::setRanking(const QHash<QString, int>& uses)
{
    m_uses = uses;
    // Column -1 is the source's order.
    sort(m_uses.isEmpty() ? -1 : 0);
    invalidate();
}

QVariant SentenceMatches::data(const QModelIndex& index, int role) const
{
    const QString sentence = QSortFilterProxyModel::data(index, Qt::DisplayRole).toString();
    if (role == FoldedRole)
        return persian::fold(sentence);
    if (role == SentenceRole)
        return sentence;
    if (role == Qt::DisplayRole) {
        // A sentence with no uses falls through and is shown without a count.
        if (const int n = m_uses.value(sentence))
            return QStringLiteral("%1  (%2)").arg(sentence, persian::number(n));
    }
    return QSortFilterProxyModel::data(index, role);
}

bool SentenceMatches::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int a = m_uses.value(left.data().toString()), b = m_uses.value(right.data().toString());
    if (a != b)
        return a > b;
    // Ties keep source order: uses of 5, 0, 5 give rows 0, 2, 1.
    return left.row() < right.row();
}

bool SentenceMatches::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QString sentence = sourceModel()->index(sourceRow, 0, sourceParent).data().toString();
    // Blank input accepts no row, rather than the whole list.
    return !m_typed.trimmed().isEmpty() && persian::matches(sentence, m_typed);
}
