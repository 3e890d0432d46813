// ThreadSanitizer build only: DirectFB's own library locks mutexes in its load-time
// constructors before they are set up, which TSan reports in every program that loads it.
// Nothing of ours is involved, so reports from inside that library are suppressed.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libdirect-1.7.so.7\n"; }
#endif
