// Plain Win32 and the standard library only, so that it also builds with a cross compiler.
#include "ui/app/platform/platform.h"

#include <windows.h>

namespace platform {

bool isWindows()
{
    return true;
}

std::wstring tempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // On success the count excludes the closing zero and is at most MAX_PATH; a larger one is the
    // size that would be needed, with no usable text. That case and a failure (0) both give an
    // empty string.
    std::wstring t(buffer, n > MAX_PATH ? 0 : n);
    if (!t.empty() && t.back() != L'\\')
        t += L'\\';
    return t;
}

namespace {
std::wstring windowsFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    return std::wstring(buffer, n > MAX_PATH ? 0 : n);
}
} // namespace

std::wstring setupSourceFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // The size is in bytes. The last wchar_t is held back, so the zero put there by the
    // initialiser still ends the text.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    const LSTATUS rc =
        RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup",
                     L"SourcePath", RRF_RT_REG_SZ, nullptr, buffer, &size);
    std::wstring s = rc == ERROR_SUCCESS ? std::wstring(buffer) : std::wstring();
    // The caller appends "\I386", so "D:\" is cut to "D:" and becomes "D:\I386" with a single
    // separator.
    while (!s.empty() && (s.back() == L'\\' || s.back() == L'/'))
        s.pop_back();
    return s.empty() ? windowsFolder() : s;
}

void startProcess(const std::wstring& commandLine)
{
    std::wstring mutableLine = commandLine; // CreateProcessW may write into the buffer
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        // Closing the handles does not end the process; it only gives up this side's hold on it,
        // as nobody waits for it.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

bool supportsRightToLeft()
{
    return GetSystemMetrics(SM_MIDEASTENABLED) != 0;
}

void activateKeyboardLayout(const wchar_t* layout)
{
    if (HKL hkl = LoadKeyboardLayoutW(layout, KLF_ACTIVATE))
        ActivateKeyboardLayout(hkl, 0);
}

} // namespace platform
