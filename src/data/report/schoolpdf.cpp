/*
 * Turns the class list of the store into jobs, runs them on a pool of threads and gathers what
 * became of them. writeSchoolPdfs prepares the jobs, the staff data and the form copies before a
 * thread starts; from then on job numbers pass through Queue, and a worker writes into the job
 * whose number it took. Completion comes back as a count with a failure flag, which paces the
 * handing out. Outcomes are read after the workers are joined, so the jobs themselves need no
 * lock.
 */
#include "data/report/schoolpdf.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/common/grade.h"
#include "data/common/persiantext.h"
#include "data/report/layout.h"
#include "data/report/paint.h"
#include "data/report/reportdata.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace report {

QList<SchoolClass> schoolClasses()
{
    QList<SchoolClass> out;
    // The column order differs from the field order of SchoolClass, hence value(1) before value(0)
    // below. The sort order here becomes the order of jobs and results.
    QSqlQuery q = store::query(QStringLiteral(
        "select distinct gradeid, ClassCode, ClassName from ClassGroups order by gradeid, ClassCode"));
    while (q.next())
        out << SchoolClass{q.value(1).toString(), q.value(0).toString(), grade::name(q.value(0).toInt()),
                           q.value(2).toString()};
    return out;
}

QString classFileName(const SchoolClass& c, int exam)
{
    // All four values go into one arg call, so a percent sign with a digit inside a class name is
    // not taken for a placeholder.
    QString name = QStringLiteral("پایه %1 - کلاس %2 %3 - %4")
                       .arg(c.gradeName.isEmpty() ? c.gradeCode : c.gradeName, c.classCode,
                            c.className.trimmed(), examturn::reportName(exam));
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // A class named 4/1 becomes 4-1. The later simplified() closes the double space that an empty
    // class name leaves.
    name.replace(refused, QStringLiteral("-"));
    return name.simplified() + QStringLiteral(".pdf");
}

QString SchoolResult::text() const
{
    QStringList lines;
    lines << (aborted ? QStringLiteral("ساخت فایل ها متوقف شد.")
                      : QStringLiteral("فایل های همه کلاس ها ساخته شد."));
    lines << QStringLiteral("%1 فایل ساخته شد.").arg(persian::number(written.size()));
    if (!skipped.isEmpty())
        lines
            << QStringLiteral("کلاس های بدون ردیف برای این نوبت: %1").arg(skipped.join(QStringLiteral("، ")));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// One class's piece of work and what became of it.
struct Job {
    SchoolClass klass;
    QString label;
    QString target;
    const Template* form = nullptr; // null: no form for the grade
    // Pending is what a job keeps when it was never handed out, after a stop or a failure; such
    // classes end up in neither result list.
    enum class Outcome { Pending, Written, Skipped, Failed } outcome = Outcome::Pending;
    // Carries the failure's text from the worker to the caller's thread, where it is thrown again.
    QString error;
};

// Hands out jobs to the workers and hears back from them; every member under the mutex.
class Queue {
public:
    void push(int job)
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(job);
        m_wake.notify_one();
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_wake.notify_all();
    }
    // The next job, or -1 once closed and drained.
    int take()
    {
        std::unique_lock lock(m_mutex);
        // The condition is checked before sleeping, so a push or a close made before this call is
        // not missed.
        m_wake.wait(lock, [this] { return m_closed || !m_waiting.empty(); });
        if (m_waiting.empty())
            return -1;
        const int job = m_waiting.front();
        m_waiting.pop_front();
        return job;
    }
    void finished(bool ok)
    {
        // Count and flag change under one lock, so a waiter that sees the last job counted also
        // sees whether it failed.
        std::lock_guard lock(m_mutex);
        ++m_finished;
        m_failed = m_failed || !ok;
        m_done.notify_all();
    }
    // Finished jobs so far, waiting at most the given time for one more than seen.
    int waitFinished(int seen, std::chrono::milliseconds timeout, bool& failed)
    {
        std::unique_lock lock(m_mutex);
        // With seen at 3 and 5 jobs already finished this returns 5 at once; after a timeout the
        // count still equals seen, which tells the caller that nothing ended.
        m_done.wait_for(lock, timeout, [this, seen] { return m_finished > seen; });
        failed = m_failed;
        return m_finished;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<int> m_waiting;
    bool m_closed = false;
    int m_finished = 0;
    bool m_failed = false;
};

// A failure leaves by AppError before the outcome is set, and work() records it.
void writeJob(Job& job, const store::Reader& reader, const DataSet& staff, int exam)
{
    QSqlQuery q = reader.query(reportStatement(job.klass.classCode, job.klass.gradeCode, exam));
    const DataSet data = readDataSet(QStringLiteral("Dataset"), q);
    // The rows are already held in data, so the statement is let go before the slow layout and
    // writing.
    q = QSqlQuery();
    if (!job.form || data.rows.isEmpty()) {
        // No row read where the table holds some: a short index, never a class without rows.
        if (data.rows.isEmpty()) {
            QSqlQuery held = reader.query(integrity::countWithoutIndexes(
                reportStatement(job.klass.classCode, job.klass.gradeCode, exam)));
            if (held.next() && held.value(0).toLongLong() > 0)
                throw AppError(integrity::unreadRowsText(job.label));
        }
        job.outcome = Job::Outcome::Skipped;
        return;
    }
    // Each worker writes one file at a time: the cores are already busy with other classes.
    writePdf(layoutReport(*job.form, data, staff), job.target, 1);
    // The laid-out texts of one class are not met again in the next: the cache stays one class big.
    clearTextCache();
    job.outcome = Job::Outcome::Written;
}

void work(std::vector<Job>& jobs, Queue& queue, const DataSet& staff, int exam)
{
    // Opened inside the thread because a Qt database connection may be used only in the thread
    // that created it.
    std::optional<store::Reader> reader;
    QString openError;
    try {
        reader.emplace();
    } catch (const AppError& e) {
        // The worker stays in the loop without a connection and fails the jobs it takes; had it
        // left, the caller could wait for ever on jobs nobody finishes.
        openError = e.text();
    }
    for (int i = queue.take(); i >= 0; i = queue.take()) {
        Job& job = jobs[i];
        try {
            if (!reader)
                throw AppError(openError);
            writeJob(job, *reader, staff, exam);
        } catch (const AppError& e) {
            job.outcome = Job::Outcome::Failed;
            job.error = e.text();
        }
        // Needed once for each job taken, failed or not: the caller's loop ends when the finished
        // count reaches the handed count.
        queue.finished(job.outcome != Job::Outcome::Failed);
    }
}

} // namespace

int defaultWorkers()
{
    // 4 cores give 4 workers, 16 give 8.
    return qBound(1, QThread::idealThreadCount(), 8);
}

SchoolResult writeSchoolPdfs(const QString& folder, int exam,
                             const std::function<const Template&(const QString&)>& formFor,
                             const std::function<bool(int, int, const QString&)>& progress, int workers)
{
    SchoolResult result;
    const QList<SchoolClass> classes = schoolClasses();
    const DataSet staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    // The forms are copied here so that no worker reads what the caller's windows may change.
    std::map<QString, Template> forms; // nodes stay where they are: jobs point at them
    std::vector<Job> jobs;
    for (const SchoolClass& c : classes) {
        Job job;
        job.klass = c;
        job.label = (c.gradeName + QLatin1Char(' ') + c.className).trimmed();
        job.target = QDir(folder).filePath(classFileName(c, exam));
        const QString form = templateForGrade(c.gradeCode.toInt());
        if (!form.isEmpty()) {
            // One copy serves all classes of a form: grade codes 1, 2 and 4 all give Report2, so
            // formFor is asked once for the three.
            auto it = forms.find(form);
            if (it == forms.end())
                it = forms.emplace(form, formFor(form)).first;
            job.form = &it->second;
        }
        jobs.push_back(job);
    }
    // The vector must not grow from here on: workers hold references to its elements.
    const int total = int(jobs.size());
    // No more threads than classes: 3 classes with 8 workers asked for start 3. An empty store
    // still starts one, which leaves when the queue closes.
    const int count = qBound(1, workers > 0 ? workers : defaultWorkers(), qMax(1, total));

    Queue queue;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (int w = 0; w < count; ++w)
        threads.emplace_back([&jobs, &queue, &staff, exam] { work(jobs, queue, staff, exam); });
    int handed = 0, finished = 0;
    bool failed = false;
    // Waking now and then keeps the caller's window answering (and its stop button heard).
    constexpr std::chrono::milliseconds tick(50);
    while (true) {
        // Keeps at most count jobs out at a time. With 4 workers, jobs 0 to 3 go out and job 4
        // waits until one is finished, so a stop or a failure leaves no long queue to work off.
        while (!result.aborted && !failed && handed < total && handed - finished < count) {
            if (progress && !progress(handed, total, jobs.at(handed).label)) {
                result.aborted = true;
                break;
            }
            queue.push(handed++);
        }
        // A stop or a failure still waits here for the jobs already handed out. With no classes at
        // all the first pass ends the loop.
        if (handed == finished && (result.aborted || failed || handed == total))
            break;
        const int now = queue.waitFinished(finished, tick, failed);
        // An unchanged count means the tick ran out with no job ended, so finished may be updated
        // only after this test.
        if (now == finished && progress && !progress(handed, total, QString()))
            result.aborted = true;
        finished = now;
    }
    // The queue is empty by now, so closing it makes each waiting take() return -1 and lets the
    // joins below come through.
    queue.close();
    for (std::thread& t : threads)
        t.join();

    // A failure gives up the result lists, but the files already written stay in the folder.
    for (const Job& job : jobs) {
        if (job.outcome == Job::Outcome::Failed)
            throw AppError(job.error);
        if (job.outcome == Job::Outcome::Written)
            result.written << job.target;
        else if (job.outcome == Job::Outcome::Skipped)
            result.skipped << job.label;
    }
    if (progress && !result.aborted)
        progress(total, total, QString());
    return result;
}

} // namespace report
