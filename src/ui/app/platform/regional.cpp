#include "ui/app/platform/regional.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace regional {

std::string answerFileContent()
{
    return "[RegionalSettings]\r\nUserLocale=00000429";
}

const wchar_t* layoutFor(bool rightToLeft)
{
    return rightToLeft ? RightToLeftLayout : LeftToRightLayout;
}

std::wstring answerFilePath(const std::wstring& tempFolder, bool windows)
{
    if (windows)
        return tempFolder + L"\\regopts.txt";
    return (std::filesystem::path(tempFolder) / L"regopts.txt").wstring();
}

std::wstring controlPanelCommand(const std::wstring& tempFolder, const std::wstring& setupFolder)
{
    return L"rundll32.exe shell32,Control_RunDLL intl.cpl,,/f:\"" + tempFolder + L"\\regopts.txt\" /s:\"" +
           setupFolder + L"\\I386\"";
}

bool writeAnswerFile(const std::wstring& path, std::string* error)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    if (out) {
        const std::string content = answerFileContent();
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
    }
    if (!out) {
        if (error)
            *error = std::string("I/O error: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace regional
