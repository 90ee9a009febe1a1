#pragma once

#include <QString>
#include <QTemporaryDir>

// A tiny file system of its own (tmpfs with a size limit) to meet a full disk on real files.
// Mounting needs root or CAP_SYS_ADMIN; where it cannot be mounted, why() says so for QSKIP.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const;
    // Fills the remaining space, leaving about `keepBytes` free.
    void fill(qint64 keepBytes = 0);
    // Names in the folder, hidden ones included.
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// Skips the test with a clear message when the small file system cannot be mounted here.
#define SMALLDISK_OR_SKIP(disk)                                                                              \
    if (!(disk).mounted())                                                                                   \
    QSKIP(qPrintable(QStringLiteral("no small file system to fill: %1").arg((disk).why())))
