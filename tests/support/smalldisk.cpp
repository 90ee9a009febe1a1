/*
 * Mounts a tmpfs over a temporary folder through the mount command, and fills it on request with
 * one file named filler.
 */
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Returns the program's error output; ok is true only for a normal exit with code 0 within 20
// seconds.
QString run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
}

} // namespace

SmallDisk::SmallDisk(int kilobytes)
{
    bool ok = false;
    const QString error =
        run(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
             QStringLiteral("size=%1k,mode=0700").arg(kilobytes), QStringLiteral("none"), m_dir.path()},
            &ok);
    m_mounted = ok;
    if (!ok)
        m_why = QStringLiteral("mount -t tmpfs failed (needs root or CAP_SYS_ADMIN): %1").arg(error);
}

SmallDisk::~SmallDisk()
{
    if (!m_mounted)
        return;
    bool ok = false;
    // Lazy, so it detaches even with files still open; it must come before m_dir, destroyed after
    // this body, removes the folder.
    run(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()}, &ok);
}

QString SmallDisk::filePath(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void SmallDisk::fill(qint64 keepBytes)
{
    QFile f(filePath(QStringLiteral("filler")));
    f.open(QIODevice::WriteOnly);
    const QByteArray block(4096, 'x');
    // Without flush() a block could sit in QFile's buffer and the full disk go unnoticed.
    while (f.write(block) == block.size() && f.flush())
        ;
    f.close();
    // Room is made by shortening the filler: 900 KiB with keepBytes of 100 KiB becomes 800 KiB.
    if (keepBytes > 0)
        f.resize(qMax<qint64>(0, f.size() - keepBytes));
}

QStringList SmallDisk::entries() const
{
    return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
