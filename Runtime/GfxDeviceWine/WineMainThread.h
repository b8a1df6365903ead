#pragma once
// Running a Winelib program's work on a thread Wine made (Winelib trees only). Wine runs a
// program's main() on a stack of its own that the C library does not know as the thread's
// stack, so a runtime that checks where it stands against the thread's stack bounds (the
// managed runtime does when a thread attaches) stops the process. A thread Wine creates has its
// stack where the C library says it is.
#include <cstddef>

// Runs `work(argument)` on a new Wine thread of `stackBytes` of stack, waits for it and returns
// its result; -1 after printing why when the thread cannot be made.
int RunOnWineThread(int (*work)(void* argument), void* argument, size_t stackBytes);
