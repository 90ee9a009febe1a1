#pragma once

// The regional-settings switch made at every start, in plain C++ so that the Windows layer can
// use it without Qt and tests can check the bytes on any system.
#include <string>

namespace regional {

// The answer file: two lines, the second without a line break.
std::string answerFileContent();

// Keyboard layouts for left-to-right and right-to-left input controls.
inline constexpr const wchar_t* LeftToRightLayout = L"00000409";
inline constexpr const wchar_t* RightToLeftLayout = L"00000429";
const wchar_t* layoutFor(bool rightToLeft);

// T + "\regopts.txt" on Windows (T ends with a backslash; the doubled separator is accepted),
// the file in folder T elsewhere.
std::wstring answerFilePath(const std::wstring& tempFolder, bool windows);

// The control-panel command: five pieces joined with nothing between them.
std::wstring controlPanelCommand(const std::wstring& tempFolder, const std::wstring& setupFolder);

// Creates or truncates the file and writes the content; false with a reason on failure.
bool writeAnswerFile(const std::wstring& path, std::string* error);

} // namespace regional
