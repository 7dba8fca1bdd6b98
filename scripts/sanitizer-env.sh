# Sourced by the test scripts: run-time options of the sanitizer trees. The executables carry
# the same defaults compiled in; these make them plain to see and apply to every process.
sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools/sanitizers" && pwd)"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizer_dir/tsan.supp"
unset sanitizer_dir
