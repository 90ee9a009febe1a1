#pragma once

#include <QByteArray>
#include <QString>

// Small helpers every kind of test uses; they need neither the store nor the windows.

// A Persian text written in the source as UTF-8.
inline QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The bytes of a file; "<unreadable>" when it cannot be opened, so that a file gone or locked
// never compares equal to an empty one.
QByteArray readAll(const QString& path);

// Replaces a file's contents (a failed open fails the test).
void writeAll(const QString& path, const QByteArray& bytes);
