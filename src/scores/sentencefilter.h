#pragma once

#include <QCompleter>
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

// The pop-up under a sentence box: lists the matches, marks the first that holds the whole text
// typed (letter forms folded), and puts the sentence itself into the box.
class SentenceCompleter : public QCompleter {
    Q_OBJECT
public:
    explicit SentenceCompleter(SentenceMatches* matches, QObject* parent = nullptr);
    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;
};
