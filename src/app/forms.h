#pragma once

class Tmainfrm;
class Tstudentfrm;
class Tkelasfrm;
class Tinputscorefrm;
class Tcreatedbfrm;
class TTOSIFIEDITfrm;
class Tminiselectformfrm;
class Tkadredarifrm;

// The one instance of each window; windows reach each other through these.
extern Tmainfrm* mainfrm;
extern Tstudentfrm* studentfrm;
extern Tkelasfrm* kelasfrm;
extern Tinputscorefrm* inputscorefrm;
extern Tcreatedbfrm* createdbfrm;
extern TTOSIFIEDITfrm* TOSIFIEDITfrm;
extern Tminiselectformfrm* miniselectformfrm;
extern Tkadredarifrm* kadredarifrm;

// Creates the eight windows hidden, in the fixed order, the main window first (which opens the
// store). main() and the tests both use it.
void createForms();
// Destroys them in reverse order and closes the store.
void destroyForms();
