#include "ui/app/forms.h"

#include "data/store/localdb.h"
#include "data/store/storelock.h"
#include "ui/app/mainfrm.h"
#include "ui/extract/createdbunit.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/inputscore.h"
#include "ui/scores/miniselectformunit.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"
#include "ui/staff/kadredari.h"

Handoff* handoff = nullptr;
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
    mainfrm = new Tmainfrm();
    handoff = mainfrm;
    studentfrm = new Tstudentfrm();
    kelasfrm = new Tkelasfrm();
    inputscorefrm = new Tinputscorefrm();
    createdbfrm = new Tcreatedbfrm();
    TOSIFIEDITfrm = new TTOSIFIEDITfrm();
    miniselectformfrm = new Tminiselectformfrm();
    kadredarifrm = new Tkadredarifrm();
}

namespace {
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
    handoff = nullptr;
    store::close();
    store::releaseStore();
}
