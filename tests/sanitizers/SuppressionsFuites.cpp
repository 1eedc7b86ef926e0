// The leaks that the checking build leaves to their owner: caches that Qt keeps until the
// process ends (the default collator behind localeAwareCompare).
extern "C" char const* __lsan_default_suppressions() {
  return "leak:libQt6Core.so\n";
}
