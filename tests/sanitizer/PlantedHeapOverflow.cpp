// Writes one element past a heap block; AddressSanitizer must stop the program there.
#include <cstdio>

int main (int argc, char**)
{
    volatile int* block = new int[4];
    block[argc + 3] = 1; // argc is 1: index 4
    delete[] block;
    std::puts ("heap overflow was not caught");
    return 0;
}
