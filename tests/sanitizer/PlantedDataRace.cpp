// Two threads write one plain int without a lock; ThreadSanitizer must stop the program.
#include <cstdio>
#include <thread>

int counter = 0;

int main()
{
    auto count = [] { for (int i = 0; i < 1000; ++i) ++counter; };
    std::thread first (count), second (count);
    first.join();
    second.join();
    std::printf ("data race was not caught: %d\n", counter);
    return 0;
}
