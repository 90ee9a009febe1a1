#include "ui/common/wholestore.h"

#include "data/common/apperror.h"
#include "data/store/backup.h"
#include "ui/common/offthread.h"
#include "ui/common/uiport.h"

namespace wholestore {

namespace {

const QString Title = QStringLiteral("بررسی فایل اطلاعات");

// The rebuilding writes the store: it runs to its end once begun, whatever the stop.
// A repair that could not begin (its connection not opened) counts as failed, never as made.
integrity::Repair repairOffThread(QWidget* parent)
{
    integrity::Repair r;
    r.failure = QStringLiteral("فهرست های جستجو دوباره ساخته نشد.");
    try {
        offthread::run(
            parent, Title, QStringLiteral("ساختن دوباره فهرست های جستجوی فایل اطلاعات ..."),
            [&r](Progress&) { r = integrity::repairIndexes(); }, offthread::Store::Write);
    } catch (const AppError& e) {
        r.failure = e.text();
    }
    return r;
}

} // namespace

bool require(QWidget* parent)
{
    try {
        const std::optional<QString> repaired = integrity::requireWhole(
            [parent] {
                integrity::Finding found;
                bool ran = false;
                try {
                    ran = offthread::run(parent, Title, QStringLiteral("بررسی سالم بودن فایل اطلاعات ..."),
                                         [&found](Progress& progress) {
                                             found = integrity::checkOpen();
                                             progress.check(); // a check cut short found nothing
                                         });
                } catch (const AppError& e) {
                    // Its connection not opened: the check could not run, as on the program's own.
                    return integrity::Finding{integrity::Fault::Unknown, {e.text()}};
                }
                if (!ran)
                    throw Stopped();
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
    if (!offthread::run(
            parent, QStringLiteral("نسخه پشتیبان"), QStringLiteral("ساخت نسخه پشتیبان ..."),
            [&](Progress& progress) { made = backup::makeBackup(when, keep, progress.keepGoing()); }))
        return std::nullopt;
    return made;
}

} // namespace wholestore
