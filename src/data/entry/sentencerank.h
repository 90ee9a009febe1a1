#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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

// The counts of the courses a score window shows, read on a thread of its own with its own
// read-only connection from the moment the window opens: a 30x school's course takes tens of
// milliseconds to count, which the teacher would otherwise wait at the first letter typed.
class SentenceRankingsAhead {
public:
    using Course = std::pair<int, int>; // grade, course
    // Counts the courses in the order given (the current row's first).
    explicit SentenceRankingsAhead(const QList<Course>& courses);
    ~SentenceRankingsAhead(); // cuts the counting short
    SentenceRankingsAhead(const SentenceRankingsAhead&) = delete;
    SentenceRankingsAhead& operator=(const SentenceRankingsAhead&) = delete;

    // The course's counts as the thread read them, waited for while it is at them. Counted here on
    // the store's own connection when the thread has not begun them, could not read them, or was
    // never given the course.
    SentenceRanking take(int grade, int course);
    // The thread has counted the course (and take() will not wait nor read the store for it).
    bool isCounted(int grade, int course);

private:
    void count();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Course> m_waiting;
    std::optional<Course> m_counting;
    QHash<QString, SentenceRanking> m_counted; // by "grade/course"
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

} // namespace entry
