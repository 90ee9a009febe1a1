/*
 * Lets long work on the windows' thread show its stage and be stopped, with a window that appears
 * once the work has lasted showAfterMs. begin() names a stage, the work calls the function from
 * keepGoing() again and again, and finish() closes the run. A valid m_started marks a run in
 * progress, and its clock times both the showing and the serving of events.
 */
#include "ui/merge/mergeprogress.h"

#include "ui/common/guard.h"
#include "ui/common/images.h"
#include "ui/common/polish.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

MergeProgressDialog::MergeProgressDialog(QWidget* parent) : QDialog(parent)
{
    polish::setUpWindow(this, {.objectName = QStringLiteral("MergeProgressDialog"),
                               .title = QStringLiteral("ادغام اطلاعات معلمان"),
                               .size = QSize(360, 110),
                               .flags = polish::FixedDialogNoMenu,
                               .modality = Qt::ApplicationModal});
    buildControls();
    buildLayout();
    connectGuarded(Abortbtn, &QPushButton::clicked, this, [this] { AbortbtnClick(); });
}

void MergeProgressDialog::buildControls()
{
    stageLabel = new QLabel(this);
    stageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    Abortbtn = new QPushButton(images::icon(images::Cancel), QStringLiteral("توقف"), this);
    Abortbtn->setObjectName(QStringLiteral("Abortbtn"));
}

void MergeProgressDialog::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stageLabel);
    layout->addWidget(Abortbtn, 0, Qt::AlignHCenter);
}

void MergeProgressDialog::begin(const QString& stage)
{
    // Only the first stage of a run starts the clock and clears the stop: one pressed in an
    // earlier stage still holds in the next.
    if (!m_started.isValid()) {
        m_started.start();
        m_stopped = false;
    }
    stageLabel->setText(stage);
}

KeepGoing MergeProgressDialog::keepGoing()
{
    // The function holds this dialog's pointer, so the dialog must outlive it; it touches widgets
    // and must be called on their thread.
    return [this] { return ask(); };
}

bool MergeProgressDialog::ask()
{
    if (!m_started.isValid())
        m_started.start();
    const qint64 now = m_started.elapsed();
    // Shown before events are served, so the same call can already paint the window and take
    // clicks on it.
    if (!isVisible() && now >= showAfterMs)
        show();
    // Serving events for every question would cost more than the work; a few times a second is enough.
    // Until the window is up, paints and timers are served and clicks and keys wait.
    if (now - m_lastServed >= 40) {
        m_lastServed = now;
        QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents
                                                    : QEventLoop::ExcludeUserInputEvents);
    }
    return !m_stopped;
}

void MergeProgressDialog::finish()
{
    hide();
    m_started.invalidate();
    // Times count from the run's start: a value of 5000 left here would keep the next run from
    // serving events until 5040 ms.
    m_lastServed = 0;
}

void MergeProgressDialog::AbortbtnClick()
{
    m_stopped = true;
}

void MergeProgressDialog::reject()
{
    // The window stays up until finish(); the work learns of the stop from its next question.
    m_stopped = true;
}
