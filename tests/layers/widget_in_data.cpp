// Compiled with the data library's settings by the test data_library_refuses_widgets, which
// passes only when this file fails to build with the poisoned header's message.
#include <QtWidgets/QWidget>

int probe()
{
    return sizeof(QWidget);
}
