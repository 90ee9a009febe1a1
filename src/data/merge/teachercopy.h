#pragma once

#include <QDir>
#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace merge {

// A private copy of the teacher's file, in a folder of its own in the temporary folder. The folder
// holds a lock for as long as the copy is in use, so that a merge killed half-way can be told from
// one still running (removeLeftoverCopies()).
class TeacherCopy {
public:
    TeacherCopy();
    bool isValid() const { return m_dir.isValid() && m_held && m_held->isLocked(); }
    QString path() const { return QDir(m_dir.path()).filePath(QStringLiteral("teacher.abs")); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_held; // released before the folder is removed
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

// Copies the teacher's file, with its journal or log, into a folder of our own without writing
// anything beside it, and brings the copy to the teacher's last committed state (a journal rolled
// back, the log's committed entries taken in) as a one-file store. Returns a refusal, none when
// the copy is made.
std::optional<QString> copyTeacherFile(const QString& otherPath, TeacherCopy& copy);

} // namespace merge
