#pragma once

#include <QString>
#include <QTemporaryDir>

// A store file of its own in a temporary folder; the store points at it for the test's life.
class TempStore {
public:
    TempStore();
    ~TempStore();
    QString dir() const { return m_dir.path(); }
    QString file() const;
    // Runs the start-up routine on the file; returns what it would show (empty when fine).
    QString open();
    // Start-up tables plus the fixture's extraction tables.
    void openWithFixture();

private:
    QTemporaryDir m_dir;
};
