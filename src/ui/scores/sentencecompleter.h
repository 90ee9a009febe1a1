#pragma once

#include "data/entry/sentencefilter.h"

#include <QCompleter>

// The pop-up under a sentence box: lists the matches, marks the first that holds the whole text
// typed (letter forms folded), and puts the sentence itself into the box.
class SentenceCompleter : public QCompleter {
    Q_OBJECT
public:
    explicit SentenceCompleter(SentenceMatches* matches, QObject* parent = nullptr);
    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;
};
