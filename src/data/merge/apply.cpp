#include "data/merge/merge.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/merge/scoresql.h"
#include "data/merge/teachercopy.h"
#include "data/merge/watch.h"
#include "data/store/localdb.h"

#include <QSqlQuery>

// Writing a plan: the rows taken and the settled conflicts in one transaction, with the
// catalogue lines to add.
namespace merge {

QString Summary::text() const
{
    QString text =
        QStringLiteral(
            "ادغام انجام شد.\n%1 ردیف از فایل دیگر برداشته شد.\n%2 ردیف یکسان یا خالی کنار گذاشته شد.\n%3 ردیف ناهمسان: %4 از فایل دیگر و %5 از همین فایل نگه داشته شد.\n%6 جمله توصیفی به فهرست افزوده شد.")
            .arg(persian::number(taken), persian::number(skipped), persian::number(resolvedTheirs + keptOurs),
                 persian::number(resolvedTheirs), persian::number(keptOurs), persian::number(sentencesAdded));
    if (origin)
        text +=
            QStringLiteral(
                "\nاین فایل نسخه ای است که %1 برای معلم ساخته شد؛ هر ردیف با آنچه به معلم داده شد (یا در ادغام پیشین همین نسخه خوانده شد) سنجیده شد و %2 ردیف که پس از آن در همین فایل تغییر کرده بود و معلم دست نزده بود، همان گونه ماند.")
                .arg(persian::digits(origin->made.toString(QStringLiteral("yyyy/MM/dd HH:mm"))),
                     persian::number(keptHere));
    else
        text +=
            QStringLiteral(
                "\n%1؛ ردیف ها تنها با همین فایل سنجیده شد: ردیف های خالی اینجا از فایل دیگر پر شد و ردیف های ناهمسان به انتخاب شما ماند.")
                .arg(tokenUnknown
                         ? QStringLiteral("این فایل نسخه ای است که از فایل اطلاعات دیگری ساخته شده")
                         : QStringLiteral("این فایل نسخه ساخته شده با فرمان «ساخت نسخه برای معلم» نیست"));
    if (refusedRows + refusedSentences > 0)
        text += QStringLiteral("\n%1 ردیف نمره و %2 جمله فهرست از فایل دیگر درست نبود و ادغام نشد:\n%3")
                    .arg(persian::number(refusedRows), persian::number(refusedSentences),
                         refusedSamples.join(QLatin1Char('\n')));
    return text;
}

Summary apply(const Plan& plan, const KeepGoing& keepGoing)
{
    if (plan.refusal)
        throw AppError(*plan.refusal);
    if (!plan.copy)
        throw AppError(QStringLiteral("فایل معلم پیش از ادغام خوانده نشده است."));
    Watch watch(keepGoing);
    Attached attached(plan.copy->path(), plan.otherPath);
    Summary sum;
    sum.skipped = plan.skipped;
    sum.taken = int(plan.take.size());
    sum.refusedRows = plan.refusedRows;
    sum.refusedSentences = plan.refusedSentences;
    sum.refusedSamples = plan.refusedSamples;
    sum.origin = plan.origin;
    sum.tokenUnknown = plan.tokenUnknown;
    sum.keptHere = plan.keptHere;
    {
        store::Transaction tx;
        run(QStringLiteral(
            "create temp table if not exists merge_take (here integer primary key, there integer)"));
        run(QStringLiteral("delete from temp.merge_take"));
        // The pairs are written once and read once in order: a large school's need no more cache than
        // a small one's (the pages beyond go to the temporary file).
        run(QStringLiteral("pragma temp.cache_size = -256"));
        Statement add(QStringLiteral("insert into temp.merge_take values (?, ?)"));
        const auto addRow = [&add](qint64 here, qint64 there) {
            add.bind(1, here);
            add.bind(2, there);
            add.run();
        };
        for (const auto& [here, there] : plan.take)
            addRow(here, there);
        for (const Conflict& c : plan.conflicts) {
            if (c.takeTheirs) {
                addRow(c.hereRow, c.thereRow);
                ++sum.resolvedTheirs;
            } else {
                ++sum.keptOurs;
            }
        }
        // Row ids find the pairs at once; the keys are compared again so that a row id can never
        // reach another score row. Every value was checked in analyse(); a blank level is false and a
        // missing sentence empty, as the score window writes them.
        run(QStringLiteral(
                "update main.TosifiScore as t set Val1 = coalesce(o.Val1,0), Val2 = coalesce(o.Val2,0), Val3 = coalesce(o.Val3,0), Val4 = coalesce(o.Val4,0), Tosifi1 = coalesce(o.Tosifi1,''), Tosifi2 = coalesce(o.Tosifi2,''), Tosifi3 = coalesce(o.Tosifi3,''), Tosifi4 = coalesce(o.Tosifi4,'') from temp.merge_take k join other.TosifiScore o on o.rowid = k.there where t.rowid = k.here and %1")
                .arg(keyJoin(QStringLiteral("t"), QStringLiteral("o"))));
        QSqlQuery sentence(store::db());
        sentence.prepare(
            QStringLiteral("insert into main.TosifiTbl (Gradeid, CourseCode, Tosifi) values (?, ?, ?)"));
        for (const Sentence& s : plan.sentences) {
            sentence.addBindValue(s.grade);
            sentence.addBindValue(s.course);
            sentence.addBindValue(s.text);
            if (!sentence.exec())
                Watch::failed(sentence.lastError());
            if (++sum.sentencesAdded % 500 == 0)
                Watch::check();
        }
        run(QStringLiteral("drop table temp.merge_take"));
        if (plan.origin)
            rememberMerged(*plan.origin, plan.refusedIds);
        watch.release();
        tx.commit();
    }
    return sum;
}

} // namespace merge
