// What the checking build's test programs tell the sanitizers: an allocation that cannot be
// served fails as it does outside the checking build (the code under test handles a null from
// new (std::nothrow)), and the caches that Qt keeps until the process ends (the default
// collator behind localeAwareCompare) are not reported as leaks.
extern "C" char const* __asan_default_options() {
  return "allocator_may_return_null=1";
}

extern "C" char const* __lsan_default_suppressions() {
  return "leak:libQt6Core.so\n";
}
