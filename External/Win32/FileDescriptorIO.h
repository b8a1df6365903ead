#pragma once
// Whole-buffer writes and whole-file copies on POSIX file descriptors, retrying interrupted
// calls. The registry's stand-in writes its files with them; header-only, so the foundation's file
// moves and the local file system above it use them without linking anything.
#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Writes every byte; false (errno set) on the first failed write.
inline bool WriteAllToDescriptor(int descriptor, const void* data, size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(descriptor, next, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies from the input's position to its end onto the output; 0, or the errno of the failure.
inline int CopyDescriptorContents(int input, int output)
{
    char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t got = read(input, buffer, sizeof(buffer));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        if (!WriteAllToDescriptor(output, buffer, static_cast<size_t>(got)))
            return errno;
    }
}
