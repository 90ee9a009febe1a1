#include "ui/app/forms.h"

#include "data/store/localdb.h"
#include "ui/app/mainfrm.h"
#include "ui/common/polish.h"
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
    // Every dialog is owned by the main window: one taskbar button, and each dialog stays over it.
    studentfrm = new Tstudentfrm(mainfrm);
    kelasfrm = new Tkelasfrm(mainfrm);
    inputscorefrm = new Tinputscorefrm(mainfrm);
    createdbfrm = new Tcreatedbfrm(mainfrm);
    TOSIFIEDITfrm = new TTOSIFIEDITfrm(mainfrm);
    miniselectformfrm = new Tminiselectformfrm(mainfrm);
    kadredarifrm = new Tkadredarifrm(mainfrm);
    for (QWidget* dialog : std::initializer_list<QWidget*>{studentfrm, kelasfrm, inputscorefrm, createdbfrm,
                                                           TOSIFIEDITfrm, miniselectformfrm, kadredarifrm})
        polish::enterPressesFocusedButton(dialog);
    polish::centreOnScreen(mainfrm);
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
}
