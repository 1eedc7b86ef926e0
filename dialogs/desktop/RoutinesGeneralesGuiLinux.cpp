// RoutinesGeneralesGuiLinux: the GUI-thread test.
#include "RoutinesGeneralesGuiLinux.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace RoutinesGeneralesGuiLinux {

bool EstThreadGraphique() {
  // The main thread's kernel thread identifier is the process identifier.
  return syscall(SYS_gettid) == getpid();
}

}  // namespace RoutinesGeneralesGuiLinux
