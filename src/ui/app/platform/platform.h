#pragma once

// What only Windows offers. On other systems these do what makes sense there: the temporary
// folder is real, no process is started and no keyboard layout is switched.
#include <functional>
#include <string>

namespace platform {

bool isWindows();

// The user's temporary folder, ending with a separator.
std::wstring tempFolder();

// Where Windows records its setup source (the folder before "\I386"), else the Windows folder.
std::wstring setupSourceFolder();

// Starts a command line with a normal window without waiting; the outcome is ignored.
void startProcess(const std::wstring& commandLine);

// True where right-to-left input is supported by the system's keyboard handling.
bool supportsRightToLeft();

// Loads and activates a keyboard layout given as eight hexadecimal digits.
void activateKeyboardLayout(const wchar_t* layout);

// What the focus handler calls when an input control gets focus. By default it activates the layout
// where supportsRightToLeft(), and does nothing elsewhere; a test puts a recorder here, and an empty
// function puts the default back.
using KeyboardSwitch = std::function<void(const wchar_t* layout)>;
void setKeyboardSwitch(KeyboardSwitch keyboardSwitch);
void switchKeyboard(const wchar_t* layout);

} // namespace platform
