#pragma once

#include <QIcon>
#include <QList>

// The program's pictures, drawn rather than shipped: the five 64 × 64 toolbar pictures and the
// nineteen 32 × 32 pictures the dialogs' buttons share (8 confirm, 15 cancel, 6 print, 13 delete).
namespace images {
QList<QIcon> toolbar();
QList<QIcon> menu();
QIcon menu(int index);
QIcon merge(); // the command that merges a teacher's copy
} // namespace images
