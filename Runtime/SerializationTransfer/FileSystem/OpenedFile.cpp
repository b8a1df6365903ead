/*
 * Carries a handler's per-entry calls to the OpenedFile kept in the entry, with a fixed answer
 * when there is none. Sequential reads and writes come down to the positioned calls at the file's
 * current position, so a subclass supplies just those.
 */
#include "Runtime/SerializationTransfer/FileSystem/OpenedFile.h"

// Does not move the position itself: successive reads advance only if the subclass's ReadAt moves
// it.
bool OpenedFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(Position(), size, buffer, bytesRead);
}

bool OpenedFile::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return WriteAt(Position(), size, buffer, bytesWritten);
}

namespace
{
// The count pointer may be null. Otherwise it is zeroed, so a caller that looks only at the count
// sees that nothing was moved.
template<class Count> bool NotOpen(Count* moved)
{
    if (moved != nullptr)
        *moved = 0;
    return false;
}
}

bool OpenedFileHandler::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenedFile* file = GetOpenedFile(entry);
    return file != nullptr ? file->Read(size, buffer, bytesRead) : NotOpen(bytesRead);
}

bool OpenedFileHandler::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                               uint64_t* bytesRead)
{
    OpenedFile* file = GetOpenedFile(entry);
    return file != nullptr ? file->ReadAt(position, size, buffer, bytesRead) : NotOpen(bytesRead);
}

bool OpenedFileHandler::Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    OpenedFile* file = GetOpenedFile(entry);
    return file != nullptr ? file->Write(size, buffer, bytesWritten) : NotOpen(bytesWritten);
}

bool OpenedFileHandler::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                                uint64_t* bytesWritten)
{
    OpenedFile* file = GetOpenedFile(entry);
    return file != nullptr ? file->WriteAt(position, size, buffer, bytesWritten) : NotOpen(bytesWritten);
}

bool OpenedFileHandler::Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin)
{
    OpenedFile* file = GetOpenedFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t OpenedFileHandler::Position(FileSystemEntry& entry)
{
    OpenedFile* file = GetOpenedFile(entry);
    // 0 is also the position at the start of an open file, so it does not tell the two cases
    // apart.
    return file != nullptr ? file->Position() : 0;
}

bool OpenedFileHandler::SetLength(FileSystemEntry& entry, uint64_t length)
{
    OpenedFile* file = GetOpenedFile(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t OpenedFileHandler::Size(FileSystemEntry& entry)
{
    OpenedFile* file = GetOpenedFile(entry);
    // Unlike a position, a size can exist without an open file, so the handler is asked for it.
    return file != nullptr ? file->Size() : SizeOfClosedEntry(entry);
}

// The answer for handlers that do not override this.
uint64_t OpenedFileHandler::SizeOfClosedEntry(FileSystemEntry&) { return 0; }
