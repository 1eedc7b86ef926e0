// Whether the applying mode can have windows at all, asked before any application object
// is made: Qt's X11 platform ends the process when it cannot reach the display.
#pragma once

// True when Qt would run on its X11 platform (no other one named by "-platform" or
// QT_QPA_PLATFORM, no Wayland display named) and the X display it would use, "-display"
// or DISPLAY, does not open.
bool EstEcranXIndisponible(int argc, char const* const* argv);
