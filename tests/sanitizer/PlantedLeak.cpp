// Drops the only pointer to a heap block; LeakSanitizer must fail the program at exit.
#include <cstdio>
#include <cstdlib>

void* volatile lastBlock = nullptr;

int main()
{
    lastBlock = std::malloc (64);
    lastBlock = nullptr;
    std::puts ("the leak must be reported at exit");
    return 0;
}
