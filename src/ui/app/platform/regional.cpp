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
    const std::string content = answerFileContent();
    const std::filesystem::path file(path);
    // The temporary folder may be shared with other users: a link is not followed and a pipe
    // under the name (which would hold the start-up waiting for its other end) is not opened.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::symlink_status(file, ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        if (error)
            *error = "not a plain file: " + file.string();
        return false;
    }
    if (type == std::filesystem::file_type::regular) {
        // A file that holds the answer already is left as it is: cutting it and writing the same
        // bytes again had the file system flush it to the disk at every start.
        std::ifstream in(file, std::ios::binary);
        std::string held(content.size() + 1, '\0'); // one byte more: a longer file is no match
        in.read(held.data(), static_cast<std::streamsize>(held.size()));
        held.resize(static_cast<std::size_t>(in.gcount()));
        if (held == content)
            return true;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) {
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
