#pragma once

class QDialog;
class QString;
class QPagedPaintDevice;
class QWidget;

// The print module's one entry, "kestrovaPrint" (printdialog.cpp): asks for a printer and the pages
// in the system's dialog, then has the pages painted on it; false when the dialog was cancelled.
namespace printdialog {
using ShowModal = int (*)(QDialog*);
// Pages first to last (last 0: to the end); pdfFile names the file when the dialog's choice was to
// print to a PDF file, which the program then writes itself (empty for a printer).
using Paint = void (*)(void* context, QPagedPaintDevice* device, int first, int last, const QString& pdfFile);
using Print = bool (*)(QWidget* parent, int pages, ShowModal showModal, Paint paint, void* context);
} // namespace printdialog
