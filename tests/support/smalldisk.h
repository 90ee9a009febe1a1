#pragma once

#include <QString>
#include <QTemporaryDir>

// A tiny file system of its own (tmpfs with a size limit) for tests of a full disk. Mounting
// needs root; where it is refused, mounted() is false and why() says so for the skip message.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes every free byte with a filler file; unfill() gives them back.
    bool fill();
    void unfill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
