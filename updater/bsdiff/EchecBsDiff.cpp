// EchecBsDiff: the patch writer's failure exit.
#include "EchecBsDiff.h"

#include <err.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void Echoue(eCause cause, char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  if (cause == eCause::kErreurSysteme) {
    vwarn(format, arguments);
  } else {
    vwarnx(format, arguments);
  }
  va_end(arguments);
  std::fflush(stdout);
  std::_Exit(1);
}
