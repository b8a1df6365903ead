#pragma once
// The reader of the archive and content-stream container: one file that holds several files.
//
// A container begins with one of three signatures: "KavriWeb" (an LZMA-compressed content
// stream), "KavriRaw" (an uncompressed content stream) or "KavriArchive" (the archive form,
// whose header continues at a base position). After the header come a directory of the
// contained files (ArchiveNode: a range of the decoded data and a path) and the stored data,
// cut into blocks (ArchiveBlock) that each cover a range of the decoded data. Every integer of
// the format is big-endian.
//
// Open binds and opens the file through the virtual file system (so a container may itself
// live on disk, in memory or inside another archive) and parses the header. Read then returns
// any byte range of the decoded data. Stored blocks (compression type 0) are read straight
// from the file; other blocks go through a small cache of decoded windows and need a decoder
// from the BlockDecompressor factory, which the file layer leaves empty.
//
// Any number of threads may Read one reader at once, once it has been opened: the file lock
// serialises the reads of the underlying file, the cache lock guards the cache entries, and an
// entry's reference count and busy flag are atomic.
//
// Header values are checked against the file before they are used, so a truncated or damaged
// container is refused with a description (GetParseError) instead of being read out of bounds.
// Every decoded size is bounded by what its stored bytes can produce.
//
// A reader and the file system may be destroyed in either order: destroying the file system
// first closes the file of every reader still alive (CloseAllArchiveStorageReaderFiles), after
// which their reads fail.
#include <cstdint>
#include <string_view>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"

class BlockDecompressor;
struct ArchiveBlockCacheEntry;

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1
};

enum ArchiveBlockFlags : uint32_t
{
    kArchiveBlockStreamed = 0x1 // decoded front to back, in windows
};

// One contained file. The path is "/" separated and relative to the archive.
struct ArchiveNode
{
    uint64_t offset; // in the decoded data
    uint64_t size;   // bytes
    uint32_t flags;  // ArchiveNodeFlags
    KavriStr path;
};

// Block i is stored from blocks[i].storedOffset up to blocks[i + 1].storedOffset (counted from
// the data offset) and decodes to decodedOffsets[i] .. decodedOffsets[i + 1]. The last record
// of a table only closes the block before it. 16 bytes.
struct ArchiveBlock
{
    uint64_t storedOffset;
    uint32_t compressionType; // ArchiveCompressionType
    uint32_t flags;           // ArchiveBlockFlags
};

class ArchiveStorageReader
{
public:
    enum ParseResult
    {
        kParseNotAnArchive = -1, // the signature or the format version is not ours
        kParseSucceeded = 0,
        kParseDamaged = 1 // ours, but truncated or inconsistent
    };

    enum
    {
        kMaxFormatVersion = 5,
        kStreamWindowSize = 65536, // decoded and stored bytes per step of a streamed block
    };

    // Empty; Open it before anything else.
    ArchiveStorageReader();
    // Releases the decoders and the cache and closes the file.
    ~ArchiveStorageReader();
    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

    // Opens the file for reading and parses its header; true when the parse succeeded
    // (GetParseResult and GetParseError tell why it did not). A reader opens one file, once.
    bool Open(std::string_view path);
    // Reads the header, the directory and the block tables of the open file (ParseResult).
    int ParseHeader();

    // Reads up to `size` bytes of the decoded data at `position`. Fails when the position lies
    // at or past the end of the data or a block cannot be read; otherwise succeeds with the
    // bytes read (fewer than asked when the data ends first), every one of which is written.
    // `bytesRead` may be null; it is 0 after a failure.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);

    // Appends a record (the node's path, not a directory, time 0) for each node in order whose
    // path begins with `prefix` (every node for an empty prefix), stopping at the first node
    // that does not after one that did. The listing flags apply to each record. False only
    // without a listing.
    bool ListNodes(std::string_view prefix, FileEntryInfoList* listing, uint32_t listingFlags) const;

    // The name the archive is mounted under; the mounting code sets it before mounting. It is
    // put directly before each node path, so it carries its own separator when one is wanted.
    const KavriStr& GetName() const { return m_Name; }
    void SetName(std::string_view name) { m_Name.assign(name.data(), name.size()); }

    // The result of the last parse (kParseDamaged before any) and, when it failed, why.
    int GetParseResult() const { return m_ParseResult; }
    const KavriStr& GetParseError() const { return m_ParseError; }

    // Header values.
    const KavriStr& GetSignature() const { return m_Signature; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    const KavriStr& GetVersionText() const { return m_VersionText; }
    const KavriStr& GetRevisionText() const { return m_RevisionText; }
    const uint8_t* GetHash() const { return m_Hash; }                         // 16 bytes; zero before version 4
    uint32_t GetCRC() const { return m_CRC; }                                 // zero before version 4
    uint32_t GetDownloadHeaderValue() const { return m_DownloadHeaderValue; } // the word after the CRC
    uint32_t GetHeaderSize() const { return m_HeaderSize; }
    uint64_t GetBase() const { return m_Base; }
    uint64_t GetDataOffset() const { return m_DataOffset; }

    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    uint32_t GetBlockCount() const { return m_BlockCount; }
    // N + 1 entries each (empty when there are no blocks).
    const dynamic_array<uint64_t>& GetDecodedOffsets() const { return m_DecodedOffsets; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    // The end of the decoded data; 0 without blocks.
    uint64_t GetDecodedSize() const { return m_BlockCount != 0 ? m_DecodedOffsets[m_BlockCount] : 0; }

    // Cache entries made so far (each holds at most one decoded block or window).
    size_t GetCacheEntryCount() const;

    // Closes the underlying file; every later read fails. The destructor does it too.
    void CloseFile();

private:
    class HeaderStream;

    int ParseFormatVersion5(HeaderStream& stream);
    int ParseFormatVersionBelow5(HeaderStream& stream);
    int CheckTables(uint64_t fileSize);
    void ReleaseFile();
    int Fail(int result, const char* format, ...) __attribute__((format(printf, 3, 4)));

    bool ReadPiece(uint32_t block, uint64_t offset, uint64_t length, uint8_t* destination);
    bool ReadStored(uint64_t filePosition, uint64_t length, uint8_t* destination);
    bool ReadThroughCache(uint32_t block, uint64_t offset, uint64_t length, uint8_t* destination);
    ArchiveBlockCacheEntry* FindCachedEntry(uint32_t block, uint64_t offset, bool streamed);
    ArchiveBlockCacheEntry* AcquireEntry(uint32_t block, bool streamed);
    bool DecodeWholeBlock(ArchiveBlockCacheEntry& entry, uint32_t block);
    bool DecodeNextWindow(ArchiveBlockCacheEntry& entry, uint32_t block);
    void ReleaseEntryState(ArchiveBlockCacheEntry& entry);
    BlockDecompressor* GetDecompressor(uint32_t compressionType);
    uint64_t StoredSizeOf(uint32_t block) const
    {
        return m_Blocks[block + 1].storedOffset - m_Blocks[block].storedOffset;
    }
    uint64_t DecodedSizeOf(uint32_t block) const { return m_DecodedOffsets[block + 1] - m_DecodedOffsets[block]; }
    // The most the block's stored bytes can decode to.
    uint64_t MaxDecodedSizeOf(uint32_t block);

    // Header.
    KavriStr m_Signature;
    uint32_t m_FormatVersion;
    KavriStr m_VersionText;
    KavriStr m_RevisionText;
    uint8_t m_Hash[16];
    uint32_t m_CRC;
    uint32_t m_DownloadHeaderValue;
    uint32_t m_HeaderSize; // where the directory begins, counted from the base
    uint64_t m_Base;       // where the header continues ("KavriArchive" only)
    uint64_t m_DataOffset; // file position of the stored data

    KavriStr m_Name;
    int m_ParseResult;
    KavriStr m_ParseError;

    // Directory and data layout; unchanged once parsed.
    dynamic_array<ArchiveNode> m_Nodes;
    uint32_t m_BlockCount;                    // N
    dynamic_array<uint64_t> m_DecodedOffsets; // N + 1
    dynamic_array<ArchiveBlock> m_Blocks;     // N + 1

    FileAccessor m_File;
    bool m_Opened;          // m_File is open (guarded by m_FileLock)
    EngineMutex m_FileLock; // held around each read of m_File

    // The list of readers whose file is open, newest first (guarded by its own lock).
    ArchiveStorageReader* m_NewerOpen;
    ArchiveStorageReader* m_OlderOpen;
    friend void CloseAllArchiveStorageReaderFiles();

    dynamic_array<ArchiveBlockCacheEntry*> m_Cache; // label kMemFile
    mutable EngineMutex m_CacheLock;                // guards m_Cache, entry reuse and m_Decompressors
    BlockDecompressor* m_Decompressors[5];          // one per compression type, made on first use
    bool m_DecompressorAsked[5];
};

// Closes the file of every reader that has one open, the newest first (a container inside
// another archive is closed before that archive). The file system calls it before it destroys
// its handlers, so that readers left alive never reach a handler that is gone.
void CloseAllArchiveStorageReaderFiles();
