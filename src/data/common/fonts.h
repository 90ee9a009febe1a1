#pragma once

#include <QString>

// The layout names "B Nazanin" and "B Titr"; Qt silently falls back to a Latin face when a family
// is missing, so the stand-in is chosen here: Nazli and Titr (fonts-farsiweb), then Noto Naskh Arabic.
namespace fonts {
QString nazanin();
QString titr();
QString times();  // Latin letters beside a Persian face that has none: Times or a face like it
QString tahoma(); // dialogs: Tahoma when present, else a sans face that shapes Persian
} // namespace fonts
