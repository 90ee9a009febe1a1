#pragma once

#include <QSortFilterProxyModel>

// The sentences of a box's list that hold every word typed, whatever keyboard gave its ی and ک;
// the list itself stays as it was filled.
class SentenceMatches : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // The sentence with its letter forms folded, for the pop-up to find the typed text in.
    static constexpr int FoldedRole = Qt::UserRole + 1;

    explicit SentenceMatches(QObject* parent = nullptr);
    void setTyped(const QString& text);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_typed;
};
