// Built with the Windows cross compiler only: proves that the Windows layer compiles and links
// as plain Win32 and the standard library. Run on Windows it prints what start-up would do.
#include "ui/app/platform/platform.h"
#include "ui/app/platform/regional.h"

#include <cstdio>

int main(int argc, char**)
{
    const std::wstring temp = platform::tempFolder();
    const std::wstring command = regional::controlPanelCommand(temp, platform::setupSourceFolder());
    std::wprintf(L"%ls\n%ls\n", regional::answerFilePath(temp, platform::isWindows()).c_str(),
                 command.c_str());
    if (argc > 1) { // only when asked: these change the user's settings
        std::string error;
        regional::writeAnswerFile(regional::answerFilePath(temp, true), &error);
        platform::startProcess(command);
        if (platform::supportsRightToLeft())
            platform::activateKeyboardLayout(regional::layoutFor(true));
    }
    return 0;
}
