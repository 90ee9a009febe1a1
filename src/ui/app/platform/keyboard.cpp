/*
 * Layout requests go through one process-wide hook, falling back to the system call.
 */
#include "ui/app/platform/platform.h"

namespace platform {

namespace {
KeyboardSwitch g_switch;
} // namespace

void setKeyboardSwitch(KeyboardSwitch keyboardSwitch)
{
    g_switch = std::move(keyboardSwitch);
}

void switchKeyboard(const wchar_t* layout)
{
    // Calling an empty std::function would throw.
    if (g_switch)
        g_switch(layout);
    else if (supportsRightToLeft())
        activateKeyboardLayout(layout);
}

} // namespace platform
