#pragma once
// One open file of a mounted archive: a node of an ArchiveStorageReader and a position. It is
// read-only; reads go to the reader, which any number of open files may share.
#include <cstdint>
#include "Runtime/SerializationTransfer/FileSystem/OpenedFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

class ArchiveFile : public OpenedFile
{
public:
    // The reader and the node must outlive the file (the archive stays mounted while it is open).
    ArchiveFile(ArchiveStorageReader& reader, const ArchiveNode& node);

    bool Open() override { return true; }
    bool Close() override { return true; }
    // Fails at or past the node's end; otherwise reads up to the node's end and moves the
    // position past the bytes read. After a failure nothing was read and the position is
    // `position`.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // From the beginning, from the current position, or back from the end (size minus the
    // offset). A target before 0, or at or past the node's size, fails and leaves the position.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override;

private:
    ArchiveStorageReader& m_Reader;
    const ArchiveNode& m_Node;
    uint64_t m_Position;
};
