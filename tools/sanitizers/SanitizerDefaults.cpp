// Default run-time options of the sanitizer builds, linked into every executable of such a
// tree. The sanitizers read these first; ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS and
// TSAN_OPTIONS from the environment are read after them and win option by option.

#define KORVALIN_SANITIZER_HOOK extern "C" __attribute__ ((visibility ("default"), used)) const char*

#if defined(KORVALIN_SANITIZE_ADDRESS)
KORVALIN_SANITIZER_HOOK __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

KORVALIN_SANITIZER_HOOK __lsan_default_options()
{
    return "suppressions=" KORVALIN_SANITIZER_DIR "/lsan.supp:print_suppressions=0";
}

KORVALIN_SANITIZER_HOOK __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
#endif

#if defined(KORVALIN_SANITIZE_THREAD)
KORVALIN_SANITIZER_HOOK __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" KORVALIN_SANITIZER_DIR "/tsan.supp";
}
#endif
