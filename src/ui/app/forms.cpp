#include "ui/app/forms.h"

#include "data/store/localdb.h"
#include "data/store/storelock.h"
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

namespace {
FormCreated g_created;

template <class T> void make(T*& form, QWidget* parent = nullptr)
{
    form = new T(parent);
    if (g_created)
        g_created(form);
}

template <class T> void destroy(T*& form)
{
    delete form;
    form = nullptr;
}
} // namespace

void setFormCreatedHook(FormCreated hook)
{
    g_created = std::move(hook);
}

void createForms()
{
    make(mainfrm);
    handoff = mainfrm;
    // Every dialog is owned by the main window: one taskbar button, and each dialog stays over it.
    make(studentfrm, mainfrm);
    make(kelasfrm, mainfrm);
    make(inputscorefrm, mainfrm);
    make(createdbfrm, mainfrm);
    make(TOSIFIEDITfrm, mainfrm);
    make(miniselectformfrm, mainfrm);
    make(kadredarifrm, mainfrm);
    polish::centreOnScreen(mainfrm);
    // A copy that found the store held by another is a second copy: its window stands off the
    // first one's, which it would otherwise cover exactly.
    if (store::readOnly())
        mainfrm->move(mainfrm->pos() + QPoint(40, 40));
}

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
