#include "ui/common/offthread.h"

#include "data/store/localdb.h"
#include "ui/common/polish.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <thread>

namespace offthread {

namespace {
int g_showAfterMs = 300;
}

void setShowAfterMs(int ms)
{
    g_showAfterMs = ms;
}

bool run(QWidget* parent, const QString& title, const QString& label,
         const std::function<void(Progress&)>& work, Store access)
{
    Progress progress;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            if (access == Store::None) {
                work(progress);
            } else {
                const store::Reader reader(access == Store::Write ? store::Reader::Access::ReadWrite
                                                                  : store::Reader::Access::ReadOnly);
                // A statement cut short would leave a write half done where its undoing is asked for.
                if (access == Store::Read)
                    reader.interruptWhen(progress.stop);
                const store::Reader::OnThisThread here(reader);
                work(progress);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });

    QProgressDialog dialog(label, QStringLiteral("توقف"), 0, 0, parent);
    dialog.setBar(polish::persianProgressBar());
    dialog.setObjectName(QStringLiteral("offthreadprogress"));
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(INT_MAX); // shown here, not by the dialog's own timer
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    enum Turn { Finished, Shown, Stopping };
    QEventLoop loop;
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
        progress.stop = true;
        loop.exit(Stopping);
    });
    QElapsedTimer started;
    started.start();
    bool shown = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (finished) {
            loop.exit(Finished);
        } else if (!shown && !progress.stop && started.elapsed() >= g_showAfterMs) {
            shown = true;
            dialog.show();
            loop.exit(Shown);
        } else if (const int total = progress.total; total > 0 && dialog.isVisible()) {
            dialog.setMaximum(total);
            dialog.setValue(qMin(int(progress.done), total));
        }
    });
    tick.start(15);
    // Paints and timers go on all along; clicks and keys wait while no progress window is up to
    // take them (before it comes up, and once it was stopped).
    int turn = loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (turn == Shown)
        turn = loop.exec();
    if (turn == Stopping)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    tick.stop();
    worker.join();
    dialog.close();
    if (failure) {
        // A statement cut short by the stop fails with the engine's own text: the stop is the reason.
        if (progress.stop)
            return false;
        std::rethrow_exception(failure);
    }
    return true;
}

} // namespace offthread
