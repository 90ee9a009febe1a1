/*
 * Joins the ticked levels, then the non-empty sentences, into one line.
 */
#include "data/common/score.h"

#include <QStringList>

namespace score {

QString Entry::describe() const
{
    static const char* const names[4] = {"نیاز به تلاش", "قابل قبول", "خوب", "خیلی خوب"};
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        if (levels[i])
            parts << QString::fromUtf8(names[i]);
    if (parts.isEmpty())
        parts << QStringLiteral("بدون سطح");
    // The third level ticked with sentences "A", "", "B", "" gives «خوب ؛ A ؛ B».
    for (const QString& s : sentences)
        if (!s.isEmpty())
            parts << s;
    return parts.join(QStringLiteral(" ؛ "));
}

} // namespace score
