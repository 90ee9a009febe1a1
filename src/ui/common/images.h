#pragma once

#include <QIcon>
#include <QList>

// The program's pictures, drawn rather than shipped: the five 64 × 64 toolbar pictures and the
// nineteen 32 × 32 pictures the dialogs' buttons share.
namespace images {
// The toolbar pictures by their place in toolbar().
enum Tool { Extraction = 0, ScoreEntry = 1, Report = 2, Catalogue = 3, Staff = 4 };
// The button pictures by their place in menu().
enum Button { Print = 6, Confirm = 8, Delete = 13, Cancel = 15 };
QList<QIcon> toolbar();
QList<QIcon> menu();
QIcon icon(Tool picture);
QIcon icon(Button picture);
QIcon merge(); // the command that merges a teacher's copy
} // namespace images
