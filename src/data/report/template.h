#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The report form as data: bands of text, check-box and rectangle objects, in the form's own
// units (pixels at 96 dpi). The designer edits these values in memory.
namespace report {

inline constexpr double PxPerMm = 96.0 / 25.4;

enum class ObjectKind { Text, CheckBox, Rect };
enum class BandKind { GroupHeader, MasterData, GroupFooter, PageFooter };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct ReportObject {
    QString name;
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;     // relative to the band's top-left corner
    int fontPx = 13; // character height in pixels
    bool bold = false;
    HAlign hAlign = HAlign::Right;
    VAlign vAlign = VAlign::Top;
    bool rtl = true;
    bool stretch = false;   // grows with the band to the tallest stretching object
    bool rotated = false;   // 90 degrees, reading upwards
    double lineSpacing = 2; // extra pixels between lines
    bool frame = false;
    bool fill = false; // grey (button face)
    QString text;      // lines joined by '\n', may hold field expressions
    QString field;     // a check box's field of the report data set
};

struct Band {
    QString name;
    BandKind kind = BandKind::MasterData;
    double height = 0;
    QString groupField; // group header: a new group when this field changes
    bool startNewPage = false;
    bool keepTogether = false;
    QList<ReportObject> objects; // drawing order
};

struct Template {
    QString name;
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm{5, 5, 5, 5};
    QList<Band> bands; // printing order

    QSizeF pageSizePx() const { return paperMm * PxPerMm; }
    QRectF printableRectPx() const;
    const Band* band(BandKind kind) const;
    ReportObject* object(const QString& name);
    const ReportObject* object(const QString& name) const;
};

// The three forms differ only in the type size of the course objectives.
inline const QString Report2 = QStringLiteral("Report2"); // grade codes below 8
inline const QString Report = QStringLiteral("Report");   // 8 and 16
inline const QString Report1 = QStringLiteral("Report1"); // 32

// The form chosen by a class's grade code; empty when no form fits the code.
QString templateForGrade(int gradeCode);

// A fresh copy of the named form (Report2, Report or Report1).
Template makeTemplate(const QString& name);

} // namespace report
