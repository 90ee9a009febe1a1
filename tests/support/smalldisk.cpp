#include "support/smalldisk.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>

SmallDisk::SmallDisk(int kilobytes)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_dir.path()});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0) {
        m_why = QStringLiteral("a small file system cannot be mounted here (needs root and mount): %1")
                    .arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed());
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (!m_mounted)
        return;
    QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
}

bool SmallDisk::fill()
{
    QFile filler(filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block, byte by byte, so that not even a page is left.
    while (filler.write("x", 1) == 1) {
    }
    return true;
}

void SmallDisk::unfill()
{
    QFile::remove(filePath(QStringLiteral("filler")));
}
