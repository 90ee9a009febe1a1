// Placed first on kestrova_data's include path: every QtPrintSupport header includes this one.
#error "kestrova_data must not use QtPrintSupport: printing belongs to kestrova_ui"
