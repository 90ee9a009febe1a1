#pragma once

// What only Windows offers. On other systems these do what makes sense there: the temporary
// folder is real, no process is started and no keyboard layout is switched.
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

} // namespace platform
