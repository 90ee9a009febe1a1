#pragma once

#include <QHash>
#include <QSortFilterProxyModel>

// The sentences of a box's list that hold every word typed, whatever keyboard gave its ی and ک;
// the list itself stays as it was filled.
class SentenceMatches : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // The sentence with its letter forms folded, for the pop-up to find the typed text in.
    static constexpr int FoldedRole = Qt::UserRole + 1;
    // The sentence alone, without the count the pop-up shows beside it.
    static constexpr int SentenceRole = Qt::UserRole + 2;

    explicit SentenceMatches(QObject* parent = nullptr);
    void setTyped(const QString& text);
    // Sentences the current row's level used most come first, their count beside them; an empty
    // ranking keeps the list's own order.
    void setRanking(const QHash<QString, int>& uses);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString m_typed;
    QHash<QString, int> m_uses;
};
