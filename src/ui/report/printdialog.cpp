// The system's print dialog and printer in a module of their own: Qt Print Support (and what it
// pulls in) is loaded when a report is first printed, not at every start. It uses Qt alone; the
// pages are painted and the dialog shown by the program through the functions it is given.
#include "ui/report/printdialog.h"

#include <QPrintDialog>
#include <QPrinter>

extern "C" Q_DECL_EXPORT bool kestrovaPrint(QWidget* parent, int pages, printdialog::ShowModal showModal,
                                            printdialog::Paint paint, void* context)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setFromTo(1, pages);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages);
    if (showModal(&dialog) != QDialog::Accepted)
        return false;
    const QString pdfFile =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (printer.printRange() == QPrinter::PageRange)
        paint(context, &printer, printer.fromPage(), printer.toPage(), pdfFile);
    else
        paint(context, &printer, 1, 0, pdfFile);
    return true;
}
