#pragma once

#include "data/common/stop.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPushButton;

// The merge's progress: what is being done, and a button that stops it (the store stays as it
// was). It appears only when the work lasts, so that a short merge does not flash a window.
class MergeProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit MergeProgressDialog(QWidget* parent = nullptr);

    QLabel* stageLabel = nullptr;
    QPushButton* Abortbtn = nullptr;
    int showAfterMs = 400;

    // A new stage of the work; the window keeps its place if it is already up.
    void begin(const QString& stage);
    // What the work asks now and then: serves the window's events, false once stopped.
    KeepGoing keepGoing();
    void finish();
    bool stopped() const { return m_stopped; }

public slots:
    void AbortbtnClick();

protected:
    void reject() override; // Escape and the close box stop, like the button

private:
    void buildControls();
    void buildLayout();
    bool ask();
    QElapsedTimer m_started;
    qint64 m_lastServed = 0;
    bool m_stopped = false;
};
