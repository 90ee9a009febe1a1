#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace merge {

// A private copy of the teacher's file, made while the file was read-locked (or, with a journal
// left by a crash, together with that journal, so that SQLite rolls the copy back and not theirs).
class TeacherCopy {
public:
    QTemporaryDir dir;
    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("teacher.abs")); }
};

// Attaches the checked copy as "other" for the life of the object, with the schema untrusted.
class Attached {
public:
    // shown: the teacher's file, named in a failure instead of the private copy.
    Attached(const QString& path, const QString& shown);
    ~Attached();
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    int m_trusted = 1;
};

// The refusal of a file that is not a store of this program's.
QString notOurs();

// Copies the teacher's file into a folder of our own without writing it: read-locked while the
// bytes are copied, so that no other program's write is caught half-way. A journal left by a
// crash goes with it. Returns a refusal, none when the copy is made.
std::optional<QString> copyTeacherFile(const QString& otherPath, TeacherCopy& copy);

} // namespace merge
