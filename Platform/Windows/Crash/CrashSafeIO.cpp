// Fault-free memory probes and direct writes for the crash handler.
#include "Platform/Windows/Crash/CrashSafeIO.h"
#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// -1 until prepared. The pipe is never closed: it must stay usable until the process ends.
std::atomic<int> s_ProbeRead{-1};
std::atomic<int> s_ProbeWrite{-1};

void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}
} // namespace

void PrepareCrashSafeRead()
{
    if (s_ProbeWrite.load() >= 0)
        return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    int expected = -1;
    if (!s_ProbeWrite.compare_exchange_strong(expected, fds[1]))
    {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    s_ProbeRead.store(fds[0]);
}

bool CrashSafeRead(uintptr_t address, void* out, size_t size)
{
    if (size == 0 || size > 4096 || address == 0 || address + size < address)
        return false;
    PrepareCrashSafeRead();
    const int writeEnd = s_ProbeWrite.load();
    const int readEnd = s_ProbeRead.load();
    if (writeEnd < 0 || readEnd < 0)
        return false;
    // The kernel copies the range into the pipe and reports EFAULT for unmapped memory instead
    // of raising a signal; the bytes then come back out of the pipe into the caller's buffer.
    // Raw system calls: the address sanitizer's write() would object to reading a stack's
    // guard bytes, which is exactly what a raw stack dump does.
    const ssize_t written = syscall(SYS_write, writeEnd, reinterpret_cast<const void*>(address), size);
    if (written <= 0)
        return false;
    size_t got = 0;
    while (got < static_cast<size_t>(written))
    {
        const ssize_t n = syscall(SYS_read, readEnd, static_cast<char*>(out) + got, static_cast<size_t>(written) - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return written == static_cast<ssize_t>(size);
}

bool CrashIsReadable(uintptr_t address)
{
    uint8_t byte;
    return CrashSafeRead(address, &byte, 1);
}

void CrashPrint(int fd, const char* format, ...)
{
    char line[2048];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (length <= 0)
        return;
    WriteAll(fd, line, length < static_cast<int>(sizeof(line)) ? static_cast<size_t>(length) : sizeof(line) - 1);
}

void CrashWriteText(int fd, const char* text) { WriteAll(fd, text, strlen(text)); }

void CrashWriteBytes(int fd, const char* data, size_t length) { WriteAll(fd, data, length); }
