#pragma once

#include "report/layout.h"

#include <QDialog>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QSpinBox;

// The report's preview: pages as they print, zoom, page navigation, printing through the system's
// print dialog and export to PDF.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // suggestedName: the PDF file name offered first.
    ReportPreview(report::Document doc, QString suggestedName, QWidget* parent = nullptr);
    ~ReportPreview() override;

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
    QSpinBox* pageBox = nullptr;
    QLabel* pageCountLabel = nullptr;
    QLabel* zoomLabel = nullptr;
    QPrintPreviewWidget* view = nullptr;

    void printReport();
    void exportPdf();
    void goToPage(int page);

private:
    void showState();
    report::Document m_doc;
    QString m_suggestedName;
    QPrinter* m_printer;
};
