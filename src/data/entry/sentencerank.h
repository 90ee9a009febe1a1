#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// How often the school's score rows of one grade and course, over every exam turn, used each
// sentence with each level: read once when the score window needs the course, then asked for every
// row without going back to the store.
namespace entry {

struct RankedSentence {
    QString sentence;
    int uses = 0; // rows of the level that hold it
};

class SentenceRanking {
public:
    // Rows: Val1 to Val4, Tosifi1 to Tosifi4 of the course's rows that have a level; the grade and
    // course are bound as ?1 and ?2.
    static QString statement();

    // Counts the course's rows in the open store. A row counts once per sentence under its level
    // (the highest ticked), however many of its boxes hold the sentence.
    void load(int grade, int course);
    bool isFor(int grade, int course) const { return m_loaded && m_grade == grade && m_course == course; }
    void clear() { m_loaded = false; }

    // Rows of level 1 to 4 that used the sentence.
    int uses(int level, const QString& sentence) const;
    QHash<QString, int> usesOf(int level) const;
    // The catalogue's sentences for a level: those the rows used, most used first (ties in catalogue
    // order), then the rest in catalogue order. Level 0 (none): the catalogue as it is.
    QList<RankedSentence> ranked(const QStringList& catalogue, int level) const;

private:
    bool m_loaded = false;
    int m_grade = 0;
    int m_course = 0;
    std::array<QHash<QString, int>, 4> m_uses;
};

} // namespace entry
