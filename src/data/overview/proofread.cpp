/*
 * Finds the sentences of one class's matrix that hold a given text, rewrites them and stores the
 * result in TosifiScore and, when asked, in TosifiTbl. planReplace turns a search into changes
 * that carry the whole sentence before and after; applyReplace checks them, builds the statements,
 * has the backup made and then runs them in one transaction. The changes point into the matrix by
 * index, so the later steps need the very matrix the plan was made from, with pupils and courses
 * in the same order.
 */
#include "data/overview/proofread.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace overview {

namespace {

QString field(int slot)
{
    return QStringLiteral("Tosifi%1").arg(slot + 1);
}

} // namespace

// Asks for the width of Tosifi1 and lets it stand for the four sentence columns.
int sentenceWidth()
{
    return schema::width(QStringLiteral("TosifiScore"), field(0));
}

QList<SentenceGroup> usedSentences(const ClassMatrix& m)
{
    QList<SentenceGroup> out;
    // Text to its place in out. A place stays right while out grows, where a pointer to a group
    // could dangle; the sort moves the groups, so it has to come after the last lookup.
    QHash<QString, qsizetype> group;
    for (int p = 0; p < m.pupils.size(); ++p)
        for (int c = 0; c < m.courses.size(); ++c) {
            const Cell& cell = m.at(p, c);
            for (int s = 0; s < 4; ++s) {
                const QString& text = cell.sentences[s];
                // Blank is judged on trimmed text, but the key below is the untrimmed one: a
                // sentence with a trailing space forms a group of its own.
                if (!cell.present || text.trimmed().isEmpty())
                    continue;
                auto it = group.find(text);
                if (it == group.end()) {
                    it = group.insert(text, out.size());
                    out.append(SentenceGroup{text, {}});
                }
                out[*it].uses.append(SentenceUse{p, c, s});
            }
        }
    std::stable_sort(out.begin(), out.end(), [](const SentenceGroup& a, const SentenceGroup& b) {
        if (a.uses.size() != b.uses.size())
            return a.uses.size() > b.uses.size();
        return a.text < b.text;
    });
    return out;
}

QString replaceAll(const QString& text, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    // Matches are searched in the folded copies but cut out of the original text, so sameLetters
    // must give one character for one; otherwise the offsets would point at the wrong letters.
    const QString haystack = persian::sameLetters(text);
    const QString needle = persian::sameLetters(find);
    QString out;
    qsizetype from = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, from)) {
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // Continues behind the match, so matches do not overlap and inserted text is not searched
        // again: "aa" to "b" in "aaaaa" matches at 0 and 2 and gives "bba".
        from = at + needle.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QList<Change> planReplace(const ClassMatrix& m, const QString& find, const QString& replacement)
{
    QList<Change> out;
    if (find.isEmpty())
        return out;
    for (int p = 0; p < m.pupils.size(); ++p)
        for (int c = 0; c < m.courses.size(); ++c) {
            const Cell& cell = m.at(p, c);
            if (!cell.present)
                continue;
            for (int s = 0; s < 4; ++s) {
                const QString after = replaceAll(cell.sentences[s], find, replacement);
                // The comparison is exact although the search is not. Replacing a word by itself
                // in Persian letters therefore plans just the sentences that spell it with other
                // letters.
                if (after != cell.sentences[s])
                    out.append(Change{SentenceUse{p, c, s}, cell.sentences[s], after});
            }
        }
    return out;
}

// Finds the row by the cell's own key together with the matrix's grade, class and exam. The guard
// tests just the column being written, so two changes to different slots of one row do not block
// each other.
QString changeStatement(const ClassMatrix& m, const Change& c)
{
    const Cell& cell = m.at(c.use.pupil, c.use.course);
    const QString f = field(c.use.slot);
    // The sentence goes in through the same arg() call as the column name: a "%1" typed inside a
    // sentence then stays text, where chained calls would fill it in.
    return sql::lines({
        QStringLiteral(" update TosifiScore set %1 = %2").arg(f, sql::quote(c.after)),
        QStringLiteral(" where TimeYear = %1 and TimeDore = %2 and SchoolCode = %3")
            .arg(sql::code(cell.key.timeYear), sql::code(cell.key.timeDore), sql::code(cell.key.schoolCode)),
        QStringLiteral(
            " and GradeId = %1 and ClassCode = %2 and CourseCode = %3 and StudentCode = %4 and exammodel = %5")
            .arg(sql::code(m.grade), sql::code(m.classCode), sql::code(m.courses.at(c.use.course).code),
                 sql::code(m.pupils.at(c.use.pupil).code), sql::code(m.exam)),
        QStringLiteral(" and %1 = %2").arg(f, sql::quote(c.before)),
    });
}

QString catalogueRowsStatement(int grade, const QList<int>& courses)
{
    QStringList codes;
    for (int c : courses)
        codes << sql::code(c);
    return QStringLiteral(
               " select rowid, CourseCode, Tosifi from TosifiTbl where Gradeid = %1 and CourseCode in (%2) order by rowid ")
        .arg(sql::code(grade), codes.join(QLatin1Char(',')));
}

// A catalogue row has to equal the whole old sentence after folding, not merely contain the
// searched text. This only reads; applyReplace writes the result later.
QList<QPair<qint64, QString>> catalogueCorrections(const ClassMatrix& m, const QList<Change>& changes)
{
    QHash<QString, QString> after; // course and folded sentence -> corrected sentence
    QList<int> courses;
    for (const Change& c : changes) {
        const int course = m.courses.at(c.use.course).code;
        // The number holds no line break, so the first one ends the course part and keys cannot
        // run together. If two changes fold to the same key, the later one's correction stays.
        after.insert(QString::number(course) + QLatin1Char('\n') + persian::sameLetters(c.before), c.after);
        if (!courses.contains(course))
            courses << course;
    }
    QList<QPair<qint64, QString>> out;
    if (courses.isEmpty())
        return out;
    QSqlQuery q = store::query(catalogueRowsStatement(m.grade, courses));
    while (q.next()) {
        const auto it = after.constFind(q.value(1).toString() + QLatin1Char('\n') +
                                        persian::sameLetters(q.value(2).toString()));
        // A row that already reads exactly as corrected is left out, and so is not counted as a
        // catalogue correction.
        if (it != after.cend() && *it != q.value(2).toString())
            out.append({q.value(0).toLongLong(), *it});
    }
    return out;
}

QString catalogueStatement(qint64 rowid, const QString& after)
{
    return QStringLiteral(" update TosifiTbl set Tosifi = %1 where rowid = %2")
        .arg(sql::quote(after), sql::code(rowid));
}

void checkLengths(const ClassMatrix& m, const QList<Change>& changes)
{
    for (const Change& c : changes)
        if (c.tooLong())
            throw AppError(
                QStringLiteral(
                    "توصیف %1 «%2» در درس «%3» پس از جایگزینی %4 نویسه می شود و بیش از %5 نویسه ذخیره نمی شود. هیچ توصیفی تغییر نکرد.")
                    .arg(persian::number(c.use.slot + 1), m.pupils.at(c.use.pupil).name(),
                         m.courses.at(c.use.course).name, persian::number(c.after.size()),
                         persian::number(sentenceWidth())));
}

// Everything that can refuse the plan or has to be read comes before the copy, and the copy before
// the first write. A refused plan thus costs no backup, and the backup holds the state before the
// change.
ReplaceResult applyReplace(const ClassMatrix& m, const QList<Change>& changes, bool catalogueToo,
                           const std::function<std::optional<QString>()>& makeCopy)
{
    ReplaceResult result;
    if (changes.isEmpty())
        return result;
    checkLengths(m, changes);
    QStringList statements;
    for (const Change& c : changes) {
        // Asks again with the change's own column, where checkLengths measures them all by
        // Tosifi1.
        schema::checkLength(QStringLiteral("TosifiScore"), field(c.use.slot), c.after);
        statements << changeStatement(m, c);
    }
    QStringList catalogue;
    if (catalogueToo)
        for (const auto& [rowid, after] : catalogueCorrections(m, changes))
            catalogue << catalogueStatement(rowid, after);
    // Outside the try: an error while copying passes on as it is, since there is no path yet to
    // add to its text.
    const std::optional<QString> copy = makeCopy();
    if (!copy)
        return result;
    result.backup = *copy;
    try {
        store::Transaction tx;
        for (const QString& s : statements) {
            QSqlQuery q = store::query(s);
            // No row matched the keys and the old sentence together. The throw leaves the block
            // before commit, so updates that already ran are not kept.
            if (q.numRowsAffected() < 1)
                throw AppError(QStringLiteral(
                    "توصیف های کلاس از زمان خواندن تغییر کرده است؛ هیچ توصیفی تغییر نکرد. فهرست را دوباره بخوانید."));
            // Counted per statement: a row with two corrected slots adds 2.
            result.rows += q.numRowsAffected();
        }
        for (const QString& s : catalogue)
            result.catalogueRows += store::query(s).numRowsAffected();
        tx.commit();
    } catch (const AppError& e) {
        // The copy was made all the same: the teacher is told where it lies.
        throw AppError(e.text() + QStringLiteral("\nنسخه پشتیبان پیش از تغییر: %1")
                                      .arg(persian::isolated(QDir::toNativeSeparators(result.backup))));
    }
    return result;
}

ReplaceResult applyReplace(const ClassMatrix& m, const QList<Change>& changes, bool catalogueToo)
{
    return applyReplace(m, changes, catalogueToo,
                        [] { return std::optional<QString>(backup::makeBackup()); });
}

} // namespace overview
