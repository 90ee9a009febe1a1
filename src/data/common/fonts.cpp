#include "data/common/fonts.h"

#include <QFontDatabase>
#include <QSet>
#include <initializer_list>

namespace fonts {

namespace {
// A family counts only when a face of that name is installed. The list of installed families is
// read once; asking fontconfig about each missing name (hasFamily resolves aliases) cost a
// substitution per name, milliseconds in all at start-up. An alias fontconfig would map to some
// other face is no stand-in: that face may not shape Persian.
QString firstInstalled(std::initializer_list<const char*> families, const char* last)
{
    static const QSet<QString> installed = [] {
        QSet<QString> names;
        for (const QString& family : QFontDatabase::families()) // "Name [Foundry]" once populated
            names.insert(family.section(QStringLiteral(" ["), 0, 0).toCaseFolded());
        return names;
    }();
    for (const char* f : families)
        if (installed.contains(QString::fromUtf8(f).toCaseFolded()))
            return QString::fromUtf8(f);
    return QString::fromUtf8(last);
}
} // namespace

// Each face is chosen once per run: every window asks for its faces.
QString nazanin()
{
    static const QString family = firstInstalled({"B Nazanin", "Nazli", "Noto Naskh Arabic"}, "serif");
    return family;
}

QString titr()
{
    static const QString family = firstInstalled({"B Titr", "Titr", "Nazli", "Noto Naskh Arabic"}, "serif");
    return family;
}

QString times()
{
    static const QString family =
        firstInstalled({"Times New Roman", "Nimbus Roman", "Liberation Serif", "DejaVu Serif"}, "serif");
    return family;
}

QString tahoma()
{
    static const QString family =
        firstInstalled({"Tahoma", "Vazirmatn", "Noto Sans Arabic", "DejaVu Sans"}, "sans-serif");
    return family;
}

} // namespace fonts
