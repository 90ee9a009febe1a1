#pragma once

#include "data/report/reportdata.h"
#include "data/report/template.h"
#include "data/report/textblock.h"

#include <QList>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <memory>

// The layout pass: a form and its data become pages of placed objects, in page coordinates of the
// form (pixels at 96 dpi from the paper's top-left corner). Painting is a separate pass.
namespace report {

struct PlacedObject {
    ReportObject style; // the form's object; its rect is the band-relative original
    QString band;
    QRectF rect;                            // on the page
    QString text;                           // text objects: the evaluated content
    bool checked = false;                   // check boxes
    int row = -1;                           // the data row it shows, -1 for none
    std::shared_ptr<const TextBlock> block; // text objects with something to show
    // Drawn before the object itself, its origin at rect's top-left (colours and charts of pages
    // that are not made from a form).
    std::shared_ptr<const QPicture> picture;
};

struct Page {
    int group = -1;              // which pupil (0-based, in data order)
    QList<PlacedObject> objects; // drawing order

    const PlacedObject* find(const QString& name) const; // the first with that name
    QList<const PlacedObject*> all(const QString& name) const;
};

struct Document {
    QSizeF pageSize; // template pixels
    QString title;   // class and exam turn, for the PDF's document info
    QList<Page> pages;
};

Document layoutReport(const Template& form, const DataSet& data, const DataSet& staff);

// "کارنامه کلاس 1001 سوم الف - نوبت اول": the class and exam turn of the data's first row.
QString documentTitle(const DataSet& data);

// One object as the designer shows it: raw content, empty boxes, at its band's origin.
PlacedObject placeForDesign(const ReportObject& object, QPointF bandOrigin);

// A field reference ([...]) is Latin inside right-to-left text: isolated left to right it reads as
// it is written, as code. persian::withoutIsolates takes the marks out again before the text is kept.
QString isolateReferences(const QString& text);

// The content's rectangle inside a text object once padding is taken off; rotated objects are
// measured along their reading direction.
QSizeF textBox(const ReportObject& style, const QRectF& rect);

} // namespace report
