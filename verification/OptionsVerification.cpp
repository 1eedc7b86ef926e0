// What every program of the checking build tells the sanitizers, the programs that the tests
// start included: an allocation that cannot be served fails as it does outside the checking
// build (the code handles a null from new (std::nothrow)); standard error ends as it does
// outside it (no list of the suppressions used); an undefined behaviour is reported with its
// stack; and only memory that Qt, D-Bus or fontconfig keep to the end of the process (the
// default collator behind localeAwareCompare, the D-Bus connection's buffers, the font
// configuration that a dialog loads) is not reported as a leak. The project's own objects
// need no suppression.
extern "C" char const* __asan_default_options() {
  return "allocator_may_return_null=1:print_suppressions=0";
}

extern "C" char const* __ubsan_default_options() {
  return "print_stacktrace=1";
}

extern "C" char const* __lsan_default_suppressions() {
  return "leak:libQt6Core.so\n"
         "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}
