#pragma once

#include "ui/common/guard.h"
#include "ui/common/polish.h"

#include <QDialog>

// A dialog that exists from the start but builds its controls only when they are first needed:
// when it is first shown, or when anything reaches one of its controls (a Built<T> member) before
// that. Start-up then pays for the main window alone, and code that reaches a control right after
// the windows were created still finds it there.
class LazyDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    void ensureBuilt()
    {
        if (m_state != State::Pending)
            return;
        m_state = State::Building;
        build();
        polish::enterPressesFocusedButton(this);
        m_state = State::Built;
    }
    bool isBuilt() const { return m_state == State::Built; }
    void setVisible(bool visible) override
    {
        if (visible && !isVisible()) {
            ensureBuilt();
            // Each opening in the middle of the desktop, wherever the main window was moved.
            polish::centreOnScreen(this);
        }
        QDialog::setVisible(visible);
    }

protected:
    // Creates the controls, wires their handlers and sets the tab order; runs once.
    virtual void build() = 0;

private:
    enum class State { Pending, Building, Built };
    State m_state = State::Pending;
};

// A control of a LazyDialog: reaching it builds the dialog's controls first.
template <class T> class Built {
public:
    explicit Built(LazyDialog* owner) : m_owner(owner) {}
    Built(const Built&) = default; // a copy is a snapshot: take one only once the dialog is built
    Built& operator=(const Built&) = delete;
    Built& operator=(T* control)
    {
        m_control = control;
        return *this;
    }

    T* get() const
    {
        m_owner->ensureBuilt();
        return m_control;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }

private:
    LazyDialog* m_owner;
    T* m_control = nullptr;
};

// connectGuarded deduces the sender's type, which a conversion cannot give it.
template <class T, class Signal, class F>
QMetaObject::Connection connectGuarded(const Built<T>& sender, Signal signal, QObject* context, F f)
{
    return connectGuarded(sender.get(), signal, context, std::move(f));
}
