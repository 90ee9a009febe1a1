#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QTimer;
class QWidget;

// Drives nested modal dialogs: each step waits, by polling, until the active modal widget is of
// the expected class (or object name) and then acts on it once. Arm the steps before the click
// that opens the first dialog; steps run in order.
class ModalDriver : public QObject {
    Q_OBJECT
public:
    explicit ModalDriver(int timeoutMs = 10000);
    ~ModalDriver() override;

    // className is a QMetaObject class name ("Tkelasfrm", "QMessageBox") or an object name.
    ModalDriver& when(const QString& className, std::function<void(QWidget*)> action);

    bool finished() const { return m_steps.isEmpty(); }
    // Steps that never ran (their dialog never came up within the timeout).
    QStringList pending() const;
    // Processes events until every step ran or the time is up.
    bool waitFinished(int timeoutMs = 10000);

private:
    void poll();
    struct Step {
        QString name;
        std::function<void(QWidget*)> action;
    };
    QList<Step> m_steps;
    QTimer* m_timer;
    int m_timeoutMs;
    qint64 m_started = 0;
};
