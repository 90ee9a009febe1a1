#pragma once

#include "ui/common/forms.h"

#include <functional>

class QWidget;
class Tmainfrm;

// The main window's instance, for the start-up and the tests; the windows below it use handoff.
extern Tmainfrm* mainfrm;

// Creates the eight windows hidden, in the fixed order, the main window first (which opens the
// store). main() and the tests both use it.
void createForms();
// Destroys them in reverse order and closes the store.
void destroyForms();

// Called with each window as soon as createForms has made it, so that tests can watch the order.
// Empty by default; an empty function removes it.
using FormCreated = std::function<void(QWidget* form)>;
void setFormCreatedHook(FormCreated hook);
