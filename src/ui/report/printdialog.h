#pragma once

class QDialog;
class QPagedPaintDevice;
class QWidget;

// The print module's one entry, "kestrovaPrint" (printdialog.cpp): asks for a printer and the pages
// in the system's dialog, then has the pages painted on it; false when the dialog was cancelled.
namespace printdialog {
using ShowModal = int (*)(QDialog*);
// Pages first to last (last 0: to the end).
using Paint = void (*)(void* context, QPagedPaintDevice* device, int first, int last);
using Print = bool (*)(QWidget* parent, int pages, ShowModal showModal, Paint paint, void* context);
} // namespace printdialog
