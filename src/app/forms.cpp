/*
 * Defines the shared window pointers and fills and empties them together. They are null before
 * createForms and again after destroyForms, so the pair can be run more than once in a process.
 */
#include "app/forms.h"

#include "app/mainfrm.h"
#include "extract/createdbunit.h"
#include "scores/TOSIFIEDIT.h"
#include "scores/inputscore.h"
#include "scores/miniselectformunit.h"
#include "select/kelasunit.h"
#include "select/studentunit.h"
#include "store/kadredari.h"
#include "store/localdb.h"

Tmainfrm* mainfrm = nullptr;
Tstudentfrm* studentfrm = nullptr;
Tkelasfrm* kelasfrm = nullptr;
Tinputscorefrm* inputscorefrm = nullptr;
Tcreatedbfrm* createdbfrm = nullptr;
TTOSIFIEDITfrm* TOSIFIEDITfrm = nullptr;
Tminiselectformfrm* miniselectformfrm = nullptr;
Tkadredarifrm* kadredarifrm = nullptr;

void createForms()
{
    // A pointer is set only once its constructor has returned: a window's constructor can reach
    // those created above it, not itself or those below.
    mainfrm = new Tmainfrm();
    studentfrm = new Tstudentfrm();
    kelasfrm = new Tkelasfrm();
    inputscorefrm = new Tinputscorefrm();
    createdbfrm = new Tcreatedbfrm();
    TOSIFIEDITfrm = new TTOSIFIEDITfrm();
    miniselectformfrm = new Tminiselectformfrm();
    kadredarifrm = new Tkadredarifrm();
}

namespace {
// Takes the pointer by reference so that the global itself becomes null. A window never created is
// null already, and deleting null does nothing.
template <class T> void destroy(T*& form)
{
    delete form;
    form = nullptr;
}
} // namespace

void destroyForms()
{
    destroy(kadredarifrm);
    destroy(miniselectformfrm);
    destroy(TOSIFIEDITfrm);
    destroy(createdbfrm);
    destroy(inputscorefrm);
    destroy(kelasfrm);
    destroy(studentfrm);
    destroy(mainfrm);
    // Comes last, so that the store is still open while the windows' destructors run.
    store::close();
}
