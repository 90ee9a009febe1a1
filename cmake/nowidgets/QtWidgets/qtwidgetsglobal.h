// Placed first on kestrova_data's include path: every QtWidgets header includes this one, so a
// widget header reached from the data library stops the build here.
#error "kestrova_data must not use QtWidgets: windows and widgets belong to kestrova_ui"
