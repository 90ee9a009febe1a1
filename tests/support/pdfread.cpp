#include "support/pdfread.h"

#include "data/report/reportdata.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtMath>

using namespace report;

namespace pdfread {

QByteArray tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "<" + program.toUtf8() + " failed: " + p.readAllStandardError() + ">";
    return p.readAllStandardOutput();
}

QString readBack(const QString& pdf, int page, const QRectF& pt, bool layout)
{
    QStringList args = {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                        QString::number(page),  QStringLiteral("-l"),    QString::number(page)};
    if (layout)
        args << QStringLiteral("-layout");
    if (!pt.isNull())
        args << QStringLiteral("-r") << QStringLiteral("72") << QStringLiteral("-x")
             << QString::number(qFloor(pt.left())) << QStringLiteral("-y")
             << QString::number(qFloor(pt.top())) << QStringLiteral("-W")
             << QString::number(qCeil(pt.width())) << QStringLiteral("-H")
             << QString::number(qCeil(pt.height()));
    args << pdf << QStringLiteral("-");
    QString text = QString::fromUtf8(tool(QStringLiteral("pdftotext"), args));
    static const QRegularExpression marks(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    return text.remove(marks).simplified();
}

double wordTop(const QString& pdf, int page, const QString& word)
{
    const QString xhtml =
        QString::fromUtf8(tool(QStringLiteral("pdftotext"),
                               {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
    // Less the direction marks poppler puts around runs.
    const QRegularExpression found(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>"
                                                  "[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]*%1</word>")
                                       .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = found.match(xhtml);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

QStringList misreadObjects(const Document& doc, const QString& pdf, int* objects)
{
    QStringList wrong;
    int compared = 0;
    const double pt = 595.0 / doc.pageSize.width();
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const PlacedObject& o : doc.pages[p].objects) {
            if (o.style.kind != ObjectKind::Text || o.text.trimmed().isEmpty())
                continue;
            ++compared;
            // Exactly the stored text after NFC; only spacing is poppler's own.
            const QString stored = o.text.normalized(QString::NormalizationForm_C).simplified();
            const QRectF box(o.rect.left() * pt + 1, o.rect.top() * pt + 1, o.rect.width() * pt - 2,
                             o.rect.height() * pt - 2);
            for (bool layout : {false, true}) {
                const QString read = readBack(pdf, p + 1, box, layout);
                if (read != stored)
                    wrong << QStringLiteral("page %1 %2%3: «%4» read as «%5»")
                                 .arg(p + 1)
                                 .arg(o.style.name, layout ? QStringLiteral(" (layout)") : QString(), stored,
                                      read);
            }
        }
    if (objects)
        *objects = compared;
    return wrong;
}

Document classReport(int classCode, int grade, const QString& form)
{
    const DataSet data = openDataSet(QStringLiteral("Dataset"),
                                     reportStatement(QString::number(classCode), QString::number(grade), 1));
    const DataSet staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    return layoutReport(makeTemplate(form.isEmpty() ? templateForGrade(grade) : form), data, staff);
}

void writeSentences()
{
    store::exec(
        QStringLiteral(
            "update TosifiScore set Val3 = 1, Tosifi1 = %1, Tosifi2 = %2, Tosifi3 = %3, Tosifi4 = %4 "
            "where CourseCode in (302, 602) and exammodel = 1")
            .arg(
                sql::quote(u8(
                    "هدف شماره 1: جمع و تفریق اعداد تا ۱۰۰ را انجام می‌دهد.")),
                sql::quote(u8("در آزمون ۱۳۹۶/۰۲/۱۵ نمره 18.5 از 20 گرفت")),
                sql::quote(u8("کتاب (Math) را خوانده - و به پرسش‌ها پاسخ داد")),
                sql::quote(u8("۳ تمرین از 12 تمرین"))));
}

QString fontsWithoutSubsetNames(const QString& pdf)
{
    const QString out = QString::fromUtf8(tool(QStringLiteral("pdffonts"), {pdf}));
    static const QRegularExpression subset(QStringLiteral("^[A-Z]{6}\\+\\S+\\s.*\\byes\\s+yes\\s+yes\\b"));
    QStringList bad;
    int embedded = 0;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("TrueType"))) {
            ++embedded;
            if (!subset.match(line).hasMatch())
                bad << line;
        }
    return embedded < 2 ? out : bad.join(QLatin1Char('\n'));
}

QString info(const QString& pdf, const QString& field)
{
    const QString out = QString::fromUtf8(tool(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(field) +
                               QStringLiteral(":[ \\t]*(.*)$"),
                           QRegularExpression::MultilineOption)
            .match(out);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no %1 in: %2>").arg(field, out);
}

} // namespace pdfread
