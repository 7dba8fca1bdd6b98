// Adds past INT_MAX; UndefinedBehaviorSanitizer must stop the program there.
#include <climits>
#include <cstdio>

int main (int argc, char**)
{
    volatile int largest = INT_MAX;
    const int sum = largest + argc;
    std::printf ("signed overflow was not caught: %d\n", sum);
    return 0;
}
