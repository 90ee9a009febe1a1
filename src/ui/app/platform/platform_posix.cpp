/*
 * Answers the platform calls on systems without Win32: only the temporary folder is really worked
 * out, the rest do nothing or return false or empty.
 */
#include "ui/app/platform/platform.h"

#include <filesystem>

namespace platform {

bool isWindows()
{
    return false;
}

std::wstring tempFolder()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::temp_directory_path(ec);
    // With an error code the lookup reports failure instead of throwing.
    if (ec)
        p = "/tmp";
    std::wstring t = p.wstring();
    if (t.empty() || t.back() != L'/')
        t += L'/';
    return t;
}

std::wstring setupSourceFolder()
{
    return std::wstring();
}

void startProcess(const std::wstring&) {}

bool supportsRightToLeft()
{
    return false;
}

void activateKeyboardLayout(const wchar_t*) {}

} // namespace platform
