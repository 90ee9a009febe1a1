#pragma once

#include "ui/common/forms.h"

// Creates the eight windows hidden, in the fixed order, the main window first (which opens the
// store). main() and the tests both use it.
void createForms();
// Destroys them in reverse order and closes the store.
void destroyForms();
