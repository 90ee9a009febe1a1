#pragma once

class QDialog;

// Every modal window is shown through here; returns the dialog's result code.
int showModal(QDialog* dialog);
