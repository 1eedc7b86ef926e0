// Desktop-side routines of the GUI library on Linux: whether the caller runs on the GUI
// thread (the X11 helpers of the same namespace live in the windows folder).
#pragma once

namespace RoutinesGeneralesGuiLinux {

// True when the calling thread is the process's main thread, which is the GUI thread.
bool EstThreadGraphique();

}  // namespace RoutinesGeneralesGuiLinux
