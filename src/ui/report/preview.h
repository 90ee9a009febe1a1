#pragma once

#include "data/report/layout.h"

#include <QDialog>

class QAction;
class QLabel;
class PageView;
class QScrollArea;
class QSpinBox;
class QToolBar;

// The report's preview: pages as they print, zoom, page navigation, printing through the system's
// print dialog and export to PDF.
class QPagedPaintDevice;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // suggestedName: the PDF file name offered first.
    ReportPreview(report::Document doc, QString suggestedName, QWidget* parent = nullptr);

    int pageCount() const;
    int currentPage() const;
    const report::Document& document() const { return m_doc; }

    QAction* printAction = nullptr;
    QAction* pdfAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* fitWidthAction = nullptr;
    QAction* fitPageAction = nullptr;
    QAction* firstAction = nullptr;
    QAction* previousAction = nullptr;
    QAction* nextAction = nullptr;
    QAction* lastAction = nullptr;
    QAction* closeAction = nullptr;
    QSpinBox* pageBox = nullptr;
    QLabel* pageCountLabel = nullptr;
    QLabel* zoomLabel = nullptr;
    PageView* view = nullptr;
    QScrollArea* scroll = nullptr;

    void printReport();
    // What the print dialog's choice prints on: a PDF file chosen there is written as exportPdf()
    // writes it.
    // Pages first to last (last 0: to the end) painted on a printer, or, when the print dialog's
    // file choice names a PDF, written as the program's own PDF.
    void printPages(QPagedPaintDevice* device, int first, int last, const QString& pdfFile);
    void exportPdf();
    void goToPage(int page); // 1-based
    void setZoom(double zoom);

private:
    QToolBar* buildToolBar();
    void wireHandlers();
    void showState();
    report::Document m_doc;
    QString m_suggestedName;
};
