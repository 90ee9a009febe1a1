#pragma once

class Handoff;
class Tstudentfrm;
class Tkelasfrm;
class Tinputscorefrm;
class Tcreatedbfrm;
class TTOSIFIEDITfrm;
class Tminiselectformfrm;
class Tkadredarifrm;

// The one instance of each dialog; windows reach each other through these. The dialogs reach
// the main window through its registers only (handoff): its instance is declared above them, in
// ui/app/forms.h.
extern Handoff* handoff;
extern Tstudentfrm* studentfrm;
extern Tkelasfrm* kelasfrm;
extern Tinputscorefrm* inputscorefrm;
extern Tcreatedbfrm* createdbfrm;
extern TTOSIFIEDITfrm* TOSIFIEDITfrm;
extern Tminiselectformfrm* miniselectformfrm;
extern Tkadredarifrm* kadredarifrm;
