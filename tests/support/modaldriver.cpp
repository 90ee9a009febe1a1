#include "support/modaldriver.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Work of a window running off its thread holds clicks and keys back until it ends (its progress
// window, once up, takes them): a user acts on nothing meanwhile, and neither does the driver.
bool workRunning()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("offthreadprogress"))
            return true;
    return false;
}

// Runs the action once no such work runs, from a timer of its own.
void actWhenFree(QObject* context, std::function<void(QWidget*)> action, QPointer<QWidget> target)
{
    QTimer::singleShot(workRunning() ? 5 : 0, context, [context, action = std::move(action), target] {
        if (workRunning())
            actWhenFree(context, action, target);
        else if (target)
            action(target);
    });
}

} // namespace

ModalDriver::ModalDriver(int timeoutMs) : m_timer(new QTimer(this)), m_timeoutMs(timeoutMs)
{
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &ModalDriver::poll);
}

ModalDriver::~ModalDriver() = default;

ModalDriver& ModalDriver::when(const QString& className, std::function<void(QWidget*)> action)
{
    m_steps.append({className, std::move(action)});
    if (!m_timer->isActive()) {
        m_started = QDateTime::currentMSecsSinceEpoch();
        m_timer->start();
    }
    return *this;
}

QStringList ModalDriver::pending() const
{
    QStringList out;
    for (const Step& s : m_steps)
        out << s.name;
    return out;
}

void ModalDriver::poll()
{
    if (m_steps.isEmpty()) {
        m_timer->stop();
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() - m_started > m_timeoutMs) {
        // Unblock the test: close whatever modal is up so that exec() returns.
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
        return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || workRunning())
        return;
    const Step& s = m_steps.first();
    if (w->metaObject()->className() != s.name && w->objectName() != s.name &&
        !w->inherits(s.name.toLatin1()))
        return;
    Step step = m_steps.takeFirst();
    m_started = QDateTime::currentMSecsSinceEpoch();
    // Acted on from a timer of its own: an action that opens the next modal blocks in exec(),
    // and this polling timer must go on firing meanwhile.
    actWhenFree(this, std::move(step.action), QPointer<QWidget>(w));
}

bool ModalDriver::waitFinished(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!m_steps.isEmpty() && t.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_steps.isEmpty();
}
