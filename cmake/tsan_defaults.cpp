// ThreadSanitizer settings built into every program of the tsan build. The Debian libraries
// are not instrumented; their own locking (DirectFB's libdirect/libfusion in particular) is
// outside what we can fix, so reports that start in them are suppressed.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libdirect-1.7.so\n"
           "called_from_lib:libfusion-1.7.so\n"
           "called_from_lib:libdirectfb-1.7.so\n"
           "mutex:libdirect-1.7.so\n"
           "race:libdirect-1.7.so\n"
           "race:libdirectfb-1.7.so\n"
           "race:libfusion-1.7.so\n";
}

extern "C" const char* __tsan_default_options() { return "halt_on_error=0:second_deadlock_stack=1"; }
