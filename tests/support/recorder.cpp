/*
 * Puts itself in as the UiPort on construction and takes itself out on destruction, so that code
 * under test runs on without a person. Calls note their text, and answers come off the front of
 * the queues.
 */
#include "support/recorder.h"

Recorder::Recorder()
{
    setUi(this);
}

Recorder::~Recorder()
{
    // Sets null, not an earlier port, so two Recorders must not overlap in time.
    setUi(nullptr);
}

void Recorder::error(QWidget*, const QString& text)
{
    errors << text;
}

void Recorder::message(QWidget*, const QString& text)
{
    // Noted before the callback, which therefore finds the text already in messages.
    messages << text;
    if (onMessage)
        onMessage(text);
}

void Recorder::notice(QWidget*, const QString& text)
{
    notices << text;
}

bool Recorder::question(QWidget*, const QString& text)
{
    questions << text;
    return answers.isEmpty() ? true : answers.takeFirst();
}

UiPort::Unsaved Recorder::unsaved(QWidget*, const QString& text)
{
    unsavedQuestions << text;
    return unsavedAnswers.isEmpty() ? Unsaved::Discard : unsavedAnswers.takeFirst();
}

QString Recorder::saveFileName(QWidget*, const QString&, const QString& suggested, const QString&)
{
    lastSuggested = suggested;
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

// Shares fileNames with the other two file dialogs, so queue names in the order the dialogs open.
QString Recorder::openFileName(QWidget*, const QString&, const QString&)
{
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString Recorder::directory(QWidget*, const QString&)
{
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}
