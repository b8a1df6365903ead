/*
 * Transfers bytes through a FileAccessor while keeping a position of its own. Open creates the
 * entry and accessor as a pair, and Close deletes both, so the two pointers are null together
 * while the file is closed. The flag handlerAtPosition links the transfers: ReadAt sets it on
 * success, Read can only keep or drop it, and writes and Open clear it. The next ReadAt uses it to
 * choose between a plain and a positioned read.
 */
#include "Runtime/SerializationTransfer/FileSystem/File.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"

namespace
{
const int kRetryAttempts = 5;
const double kRetryDelay = 0.2;
}

File::File() : entry(nullptr), accessor(nullptr), position(0), handlerAtPosition(false) {}

File::~File() { Close(); }

bool File::Open(std::string_view path, FilePermission permission, uint32_t flags)
{
    return Open(FileSystemEntry(path), permission, flags);
}

bool File::Open(const FileSystemEntry& source, FilePermission permission, uint32_t flags)
{
    Close();
    position = 0;
    handlerAtPosition = false;
    entry = KAVRI_NEW(FileSystemEntry, kMemResource)(source);
    accessor = KAVRI_NEW(FileAccessor, kMemResource)();
    // With kFileOpenRetry a file that never opens costs four sleeps between five tries, about 0.8
    // s on the calling thread.
    const int attempts = (flags & kFileOpenRetry) != 0 ? kRetryAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(kRetryDelay);
        if (accessor->Open(*entry, permission, 0))
            return true;
    }
    // Nothing was opened, so there is nothing to close (or to complain about).
    KAVRI_DELETE(accessor, kMemResource);
    KAVRI_DELETE(entry, kMemResource);
    accessor = nullptr;
    entry = nullptr;
    return false;
}

bool File::Close()
{
    if (!IsOpen())
        return true;
    const bool closed = accessor->Close();
    if (!closed)
        DebugStringToFile(KavriStr("Closing file ") + entry->path, 0, __FILE__, __LINE__, kError);
    // Deleted only now because the error message above still needs the entry's path.
    KAVRI_DELETE(accessor, kMemResource);
    KAVRI_DELETE(entry, kMemResource);
    accessor = nullptr;
    entry = nullptr;
    return closed;
}

size_t File::Read(void* buffer, size_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t got = 0;
    // The read comes first in the condition so that it runs whatever the flag says. Success alone
    // does not set the flag, because a plain read does not show where the handler stood before.
    handlerAtPosition = accessor->Read(size, buffer, &got) && handlerAtPosition;
    position += static_cast<int64_t>(got);
    return static_cast<size_t>(got);
}

size_t File::ReadAt(int64_t readPosition, void* buffer, size_t size)
{
    if (!IsOpen() || readPosition < 0)
        return 0;
    uint64_t got = 0;
    // After ReadAt(0) returns 4096 bytes, position is 4096 and the flag is set, so ReadAt(4096)
    // takes the plain read; any other position takes the positioned one.
    const bool ok = readPosition == position && handlerAtPosition
                        ? accessor->Read(size, buffer, &got)
                        : accessor->ReadAt(static_cast<uint64_t>(readPosition), size, buffer, &got);
    // After a failed read the handler may stand anywhere (a failed seek leaves it where it was).
    handlerAtPosition = ok;
    position = readPosition + static_cast<int64_t>(got);
    return static_cast<size_t>(got);
}

bool File::Write(const void* buffer, size_t size)
{
    if (!IsOpen())
        return false;
    uint64_t written = 0;
    handlerAtPosition = false; // an appending file writes at its end whatever the position
    const bool ok = accessor->Write(size, buffer, &written);
    position += static_cast<int64_t>(written);
    // A partial write returns false, yet the position has already moved by the bytes that were
    // written.
    return ok && written == size;
}

bool File::WriteAt(int64_t writePosition, const void* buffer, size_t size)
{
    if (!IsOpen() || writePosition < 0)
        return false;
    uint64_t written = 0;
    handlerAtPosition = false;
    const bool ok = accessor->WriteAt(static_cast<uint64_t>(writePosition), size, buffer, &written);
    position = writePosition + static_cast<int64_t>(written);
    return ok && written == size;
}

uint64_t File::GetFileLength() { return IsOpen() ? accessor->Size() : 0; }
