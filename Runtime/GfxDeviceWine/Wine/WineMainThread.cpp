/*
 * Runs a function on a new Win32 thread and blocks the caller until it finishes, carrying the
 * function, its argument and its result in one shared struct.
 */
#include "Runtime/GfxDeviceWine/WineMainThread.h"
#include <cstdio>
#include "Runtime/GfxDeviceWine/Wine/WineDeviceWindows.h"

namespace
{
struct ThreadWork
{
    int (*work)(void*);
    void* argument;
    int result;
};

DWORD WINAPI RunThreadWork(void* parameter)
{
    ThreadWork* work = static_cast<ThreadWork*>(parameter);
    work->result = work->work(work->argument);
    return 0;
}
} // namespace

int RunOnWineThread(int (*work)(void* argument), void* argument, size_t stackBytes)
{
    // Lives on the caller's stack, which is sound because the infinite wait below outlasts the
    // thread's use of it.
    ThreadWork threadWork = {work, argument, -1};
    HANDLE thread =
        CreateThread(nullptr, stackBytes, RunThreadWork, &threadWork, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr)
    {
        fprintf(stderr, "Could not start the program's thread (Win32 error %lu)\n",
                static_cast<unsigned long>(GetLastError()));
        return -1;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return threadWork.result;
}
