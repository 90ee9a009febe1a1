#pragma once

class Handoff;
class Tmainfrm;
class Tstudentfrm;
class Tkelasfrm;
class Tinputscorefrm;
class Tcreatedbfrm;
class TTOSIFIEDITfrm;
class Tminiselectformfrm;
class Tkadredarifrm;

// The one instance of each window; windows reach each other through these. The dialogs reach
// the main window through its registers only (handoff), never through its header.
extern Handoff* handoff;
extern Tmainfrm* mainfrm;
extern Tstudentfrm* studentfrm;
extern Tkelasfrm* kelasfrm;
extern Tinputscorefrm* inputscorefrm;
extern Tcreatedbfrm* createdbfrm;
extern TTOSIFIEDITfrm* TOSIFIEDITfrm;
extern Tminiselectformfrm* miniselectformfrm;
extern Tkadredarifrm* kadredarifrm;
