#pragma once

#include "data/report/layout.h"

#include <QImage>
#include <QWidget>

// One page of a laid-out report drawn at a zoom factor (1 = the form's pixels). Painted by the same
// code as print and PDF: a print preview's recorded replay re-shapes Persian text piece by piece and
// loses spaces between words and digits.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(const report::Document& doc, QWidget* parent = nullptr);

    int page() const { return m_page; } // 0-based; -1 when the report has no pages
    void setPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize pageSize() const;
    const report::Document& m_doc;
    int m_page = -1;
    double m_zoom = 1.0;
    QImage m_image; // the current page at the current zoom
};
