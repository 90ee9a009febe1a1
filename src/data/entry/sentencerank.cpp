#include "data/entry/sentencerank.h"

#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <algorithm>

namespace entry {

QString SentenceRanking::statement()
{
    // The level term is the one the partial index TosifiScoreCourse is made with, so that it is used.
    return QStringLiteral(
        "select Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4 from TosifiScore where GradeId = ?1 "
        "and CourseCode = ?2 and (Val1 or Val2 or Val3 or Val4)");
}

void SentenceRanking::load(int grade, int course)
{
    m_loaded = false;
    for (QHash<QString, int>& h : m_uses)
        h.clear();
    // Through SQLite's own interface: a course of a large school has tens of thousands of rows.
    store::SqliteStatement q(store::sqliteHandle(store::db()), statement());
    q.bind(1, grade);
    q.bind(2, course);
    // Counted by the stored bytes; each sentence becomes a QString once, at the end.
    std::array<QHash<QByteArray, int>, 4> counted;
    while (q.next()) {
        // The highest level ticked, as everywhere else (the score window leaves at most one).
        int level = 0;
        for (int v = 0; v < 4; ++v)
            if (q.ticked(v))
                level = v + 1;
        if (level == 0)
            continue;
        std::array<QByteArray, 4> seen;
        for (int i = 0; i < 4; ++i) {
            const QByteArray s = q.utf8(4 + i);
            if (s.isEmpty() || std::find(seen.begin(), seen.begin() + i, s) != seen.begin() + i)
                continue;
            seen[i] = s;
            QHash<QByteArray, int>& h = counted[level - 1];
            const auto it = h.find(s);
            if (it != h.end())
                ++*it;
            else
                h.insert(QByteArray(s.constData(), s.size()), 1); // a copy: s points into SQLite's row
        }
    }
    for (int l = 0; l < 4; ++l)
        for (auto it = counted[l].cbegin(); it != counted[l].cend(); ++it)
            m_uses[l][QString::fromUtf8(it.key())] += it.value();
    m_grade = grade;
    m_course = course;
    m_loaded = true;
}

int SentenceRanking::uses(int level, const QString& sentence) const
{
    if (level < 1 || level > 4)
        return 0;
    return m_uses[level - 1].value(sentence);
}

QHash<QString, int> SentenceRanking::usesOf(int level) const
{
    return level >= 1 && level <= 4 ? m_uses[level - 1] : QHash<QString, int>();
}

QList<RankedSentence> SentenceRanking::ranked(const QStringList& catalogue, int level) const
{
    QList<RankedSentence> out;
    out.reserve(catalogue.size());
    for (const QString& s : catalogue)
        out << RankedSentence{s, uses(level, s)};
    std::stable_sort(out.begin(), out.end(),
                     [](const RankedSentence& a, const RankedSentence& b) { return a.uses > b.uses; });
    return out;
}

namespace {

QString courseKey(int grade, int course)
{
    return QString::number(grade) + QLatin1Char('/') + QString::number(course);
}

} // namespace

SentenceRankingsAhead::SentenceRankingsAhead(const QList<Course>& courses) : m_waiting(courses)
{
    m_worker = std::thread([this] { count(); });
}

SentenceRankingsAhead::~SentenceRankingsAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.clear();
    }
    m_stop = true;
    m_worker.join();
}

void SentenceRankingsAhead::count()
{
    try {
        const store::Reader reader;
        reader.interruptWhen(m_stop);
        const store::Reader::OnThisThread here(reader);
        for (;;) {
            Course c;
            {
                const std::lock_guard lock(m_mutex);
                if (m_waiting.isEmpty())
                    break;
                c = m_waiting.takeFirst();
                m_counting = c;
            }
            std::optional<SentenceRanking> counted;
            try {
                counted.emplace();
                counted->load(c.first, c.second);
            } catch (...) {
                counted.reset(); // counted again when wanted, on the store's own connection
            }
            {
                const std::lock_guard lock(m_mutex);
                m_counting.reset();
                if (counted)
                    m_counted.insert(courseKey(c.first, c.second), *counted);
            }
            m_changed.notify_all();
        }
    } catch (...) {
        // No reader (the file went, a lock held too long): each course is counted when wanted.
    }
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.clear();
        m_counting.reset();
    }
    m_changed.notify_all();
}

bool SentenceRankingsAhead::isCounted(int grade, int course)
{
    const std::lock_guard lock(m_mutex);
    return m_counted.contains(courseKey(grade, course));
}

SentenceRanking SentenceRankingsAhead::take(int grade, int course)
{
    const Course c{grade, course};
    {
        std::unique_lock lock(m_mutex);
        m_waiting.removeAll(c); // not begun: counted here at once rather than after the others
        m_changed.wait(lock, [&] { return m_counting != c; });
        const auto it = m_counted.constFind(courseKey(grade, course));
        if (it != m_counted.cend())
            return *it;
    }
    SentenceRanking ranking;
    ranking.load(grade, course);
    return ranking;
}

} // namespace entry
