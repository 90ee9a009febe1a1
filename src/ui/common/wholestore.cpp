#include "ui/common/wholestore.h"

#include "data/store/backup.h"
#include "ui/common/offthread.h"
#include "ui/common/uiport.h"

namespace wholestore {

namespace {

const QString Title = QStringLiteral("بررسی فایل اطلاعات");

// The rebuilding writes the store: it runs to its end once begun, whatever the stop.
integrity::Repair repairOffThread(QWidget* parent)
{
    integrity::Repair r;
    offthread::run(
        parent, Title, QStringLiteral("ساختن دوباره فهرست های جستجوی فایل اطلاعات ..."),
        [&r](Progress&) { r = integrity::repairIndexes(); }, offthread::Store::Write);
    return r;
}

} // namespace

bool require(QWidget* parent)
{
    try {
        const std::optional<QString> repaired = integrity::requireWhole(
            [parent] {
                integrity::Finding found;
                if (!offthread::run(parent, Title, QStringLiteral("بررسی سالم بودن فایل اطلاعات ..."),
                                    [&found](Progress& progress) {
                                        found = integrity::checkOpen();
                                        progress.check(); // a check cut short found nothing
                                    }))
                    throw Stopped(QStringLiteral("کار متوقف شد."));
                return found;
            },
            [parent] { return repairOffThread(parent); });
        if (repaired)
            ui().message(parent, *repaired);
    } catch (const Stopped&) {
        return false;
    }
    return true;
}

integrity::Settled settle(QWidget* parent, const integrity::Finding& found)
{
    return integrity::settle(found, [parent] { return repairOffThread(parent); });
}

std::optional<QString> makeBackup(QWidget* parent, const QDateTime& when, int keep)
{
    QString made;
    if (!offthread::run(parent, QStringLiteral("نسخه پشتیبان"), QStringLiteral("ساخت نسخه پشتیبان ..."),
                        [&](Progress& progress) {
                            made = backup::makeBackup(when, keep, [&progress] { return !progress.stop; });
                        }))
        return std::nullopt;
    return made;
}

} // namespace wholestore
