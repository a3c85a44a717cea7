// A program that reads through a null pointer on purpose, for the backtrace test: it prints the
// line of the faulting read first, so the test knows which file and line the backtrace must name.
#include <cstdio>

namespace {

// Kept out of line so the backtrace has a frame of its own to name.
__attribute__((noinline)) int ReadThroughPlantedPointer(volatile int* pointer)
{
    std::printf("planted fault at line %d\n", __LINE__ + 2);
    std::fflush(stdout);
    return *pointer + 1;
}

} // namespace

int main(int argc, char**)
{
    // The pointer is null unless the program is given many arguments, so the compiler cannot
    // remove the read.
    static int value = 0;
    volatile int* pointer = argc > 8 ? &value : nullptr;
    const int read = ReadThroughPlantedPointer(pointer);
    // Work after the call keeps main's own frame on the stack (the call is not made a jump), so
    // the backtrace has a caller to name.
    std::printf("read %d\n", read);
    return 0;
}
