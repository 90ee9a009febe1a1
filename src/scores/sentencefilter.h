#pragma once

#include <QSortFilterProxyModel>

// The sentences of a box's list that hold every word typed, whatever keyboard gave its ی and ک;
// the list itself stays as it was filled.
class SentenceMatches : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SentenceMatches(QObject* parent = nullptr);
    void setTyped(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_typed;
};
