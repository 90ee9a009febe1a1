#pragma once

#include "ui/common/uiport.h"

#include <QStringList>
#include <functional>

// Stands in for the message boxes while alive: records what would have been shown and answers
// questions and file dialogs from queues (yes and cancel when they run dry).
class Recorder : public UiPort {
public:
    Recorder();
    ~Recorder() override;

    QStringList errors;
    QStringList messages;
    QStringList notices;
    QStringList questions;
    QList<bool> answers;
    QStringList fileNames;
    // Answers to "unsaved work" questions; when dry, Discard: what closing did before it asked.
    QList<Unsaved> unsavedAnswers;
    QStringList unsavedQuestions;

    void error(QWidget* parent, const QString& text) override;
    void message(QWidget* parent, const QString& text) override;
    void notice(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    Unsaved unsaved(QWidget* parent, const QString& text) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString directory(QWidget* parent, const QString& caption) override;
    QString lastSuggested;
    // Called as a message would be shown, while the code that shows it waits.
    std::function<void(const QString& text)> onMessage;
};
