// Sanitizer settings built into every program of the sanitizer builds. The Debian libraries
// are not instrumented; DirectFB's (libdirect, libfusion, its system modules) use their own
// mutexes in ways ThreadSanitizer cannot follow, already in their load-time constructors, and
// live until the process ends (the box never shuts them down). Reports that start in them say
// nothing about our code.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libdirect-1.7.so.7\n"
           "called_from_lib:libdirectfb-1.7.so.7\n"
           "called_from_lib:libfusion-1.7.so.7\n"
           "race:libdirect-1.7.so.7\n"
           "race:libdirectfb-1.7.so.7\n"
           "race:libfusion-1.7.so.7\n"
           "race:libdirectfb_dummy.so\n"
           "race:libdirectfb_x11.so\n"
           "mutex:libdirect-1.7.so.7\n"
           "mutex:libdirectfb_dummy.so\n"
           "mutex:libdirectfb_x11.so\n"
           "thread:direct_thread_init\n";
}

extern "C" const char* __tsan_default_options() { return "second_deadlock_stack=1"; }
#endif

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdirect-1.7.so.7\n"
           "leak:libdirectfb-1.7.so.7\n"
           "leak:libfusion-1.7.so.7\n";
}
#endif
