#pragma once

#include <QString>

class QWidget;

// Every message box and file dialog of the program goes through here, so that tests can answer
// questions and record what the user would have seen.
class UiPort {
public:
    virtual ~UiPort() = default;
    // The application-wide error display: the exception's own text in an error box.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // A plain message with an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A brief note that something was done (a sentence stored, a file written): it shows for a
    // moment over the window and needs no answer.
    virtual void notice(QWidget* parent, const QString& text) { (void)parent, (void)text; }
    // A yes/no question; true for yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // Leaving a window that holds work not yet written: write it, drop it, or stay (Escape).
    enum class Unsaved { Register, Discard, Back };
    virtual Unsaved unsaved(QWidget* parent, const QString& text) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString directory(QWidget* parent, const QString& caption) = 0;
};

// The question asked before a file chosen in a save dialog is written over: Persian and right to left
// on every system, where the system's own would come in its language and direction.
QString replaceFileText(const QString& file);

UiPort& ui();
// Replaces the display (tests); nullptr restores the message boxes. Not owned.
void setUi(UiPort* port);
