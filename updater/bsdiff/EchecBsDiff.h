// EchecBsDiff: how the patch writer fails: the published tool's message on standard error,
// then the end of the whole process with status 1, whatever thread met the failure.
#pragma once

// Whether the message ends with the system's text for errno, as err's does, or not, as errx's.
enum class eCause { kErreurSysteme, kSansErreurSysteme };

// Writes the message as err and errx would, then ends the process at once: other pool
// threads may still be at work, so no exit handler or static destructor runs under them.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Echoue(eCause cause, char const* format, ...);
