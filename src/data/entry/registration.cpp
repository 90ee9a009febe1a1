#include "data/entry/registration.h"

#include "data/common/apperror.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace registration {

namespace {

// The score row as it is now; no value when the row is gone.
std::optional<score::Entry> current(QSqlQuery& read, const score::Key& key)
{
    for (int i = 0; i < int(key.size()); ++i)
        read.bindValue(i, key[i]);
    if (!read.exec())
        throw AppError(store::errorText(read.lastError()));
    if (!read.next())
        return std::nullopt;
    score::Entry e;
    for (int i = 0; i < 4; ++i)
        e.levels[i] = levelValue(read.value(i));
    for (int i = 0; i < 4; ++i)
        e.sentences[i] = read.value(4 + i).toString();
    read.finish();
    return e;
}

} // namespace

QString readStatement()
{
    return QStringLiteral(
        "select Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4 from TosifiScore where TimeYear = ? and TimeDore = ? and SchoolCode = ? and GradeId = ? and ClassCode = ? and CourseCode = ? and StudentCode = ? and exammodel = ?");
}

bool levelValue(const QVariant& value)
{
    return sql::isTrue(value);
}

Outcome write(const QList<Row>& rows, const QList<Clash>& settled)
{
    QMap<int, Clash> decided;
    for (const Clash& c : settled)
        decided.insert(c.row, c);

    store::Transaction tx(true);
    QSqlQuery read(store::db());
    if (!read.prepare(readStatement()))
        throw AppError(store::errorText(read.lastError()));

    Outcome out;
    QList<int> toWrite;
    bool unsettled = false;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        const std::optional<score::Entry> now = current(read, row.key);
        if (!now)
            throw AppError(
                QStringLiteral(
                    "ردیف «%1 - %2» دیگر در فایل اطلاعات نیست (شاید اطلاعات دوباره استخراج شده است). نمره ها ثبت نشد؛ پنجره را ببندید و دوباره باز کنید.")
                    .arg(row.pupil, row.course));
        if (*now == row.loaded || *now == row.here) {
            if (row.here != *now)
                toWrite << r;
            continue;
        }
        Clash clash{r, *now, row.here != row.loaded};
        const auto earlier = decided.constFind(r);
        if (earlier != decided.cend() && earlier->now == *now)
            clash.takeHere = earlier->takeHere;
        else
            unsettled = true;
        out.clashes << clash;
        if (clash.takeHere)
            toWrite << r;
    }
    if (unsettled)
        return out; // the transaction rolls back: nothing written
    for (int r : toWrite)
        store::exec(rows.at(r).update);
    tx.commit();
    out.written = int(toWrite.size());
    out.clashes.clear();
    return out;
}

} // namespace registration
