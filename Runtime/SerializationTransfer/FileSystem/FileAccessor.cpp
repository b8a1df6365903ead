/*
 * Passes file calls on to the handler in entry.impl, using one private copy of the entry from Open
 * to Close. The flag isOpen only decides whether Close has work to do; the transfers, Seek,
 * Position and Size do not look at it, so a caller has to open first and heed the result.
 */
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"

#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"

namespace
{
// Gives the unbound case a count of 0 along with false, so a caller that looks only at the count
// reads no stale value. The pointer may be null.
bool NothingMoved(uint64_t* moved)
{
    if (moved != nullptr)
        *moved = 0;
    return false;
}
}

FileAccessor::FileAccessor() : isOpen(false) {}

FileAccessor::~FileAccessor() { Close(); }

bool FileAccessor::Open(const FileSystemEntry& source, FilePermission permission, uint32_t flags)
{
    Close();
    entry = source;
    if (entry.impl == nullptr)
        return false;
    isOpen = true;
    return entry.impl->Open(entry, permission, flags);
}

bool FileAccessor::Close()
{
    if (!isOpen)
        return true;
    // Cleared before the handler is asked, so a failed close is not repeated by the destructor.
    isOpen = false;
    return entry.impl != nullptr && entry.impl->Close(entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return entry.impl != nullptr ? entry.impl->Read(entry, size, buffer, bytesRead) : NothingMoved(bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return entry.impl != nullptr ? entry.impl->ReadAt(entry, position, size, buffer, bytesRead)
                                 : NothingMoved(bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return entry.impl != nullptr ? entry.impl->Write(entry, size, buffer, bytesWritten) : NothingMoved(bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return entry.impl != nullptr ? entry.impl->WriteAt(entry, position, size, buffer, bytesWritten)
                                 : NothingMoved(bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    return entry.impl != nullptr && entry.impl->Seek(entry, offset, origin);
}

uint64_t FileAccessor::Position() { return entry.impl != nullptr ? entry.impl->Position(entry) : 0; }

uint64_t FileAccessor::Size() { return entry.impl != nullptr ? entry.impl->Size(entry) : 0; }
