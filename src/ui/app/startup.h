#pragma once

#include <QString>

class QApplication;

namespace startup {

// Writes the answer file and, on Windows, starts the control panel with it without waiting.
// Returns the input/output error text when the file cannot be written (start-up stops then).
QString switchRegionalSettings();

// Keyboard layouts per input control, hint behaviour, right-to-left layout, Persian standard
// buttons and the dialogs' font.
void setUpApplication(QApplication& app);

// A hint as its window draws it: a silver strip with a small picture on the reading side, the text
// on white beside it.
QString hintHtml(const QString& text);

inline constexpr int HintHidePause = 50000; // ms

} // namespace startup
