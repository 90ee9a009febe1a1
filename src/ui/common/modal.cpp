/*
 * Blocks in the dialog's own event loop until it closes.
 */
#include "ui/common/modal.h"

#include <QDialog>

int showModal(QDialog* dialog)
{
    return dialog->exec();
}
