/*
 * Parses an archive's header and tables, then serves reads addressed by position in the decoded
 * data. Open leads through ParseHeader to the parser for the format version and on to CheckTables.
 * Read then cuts a request into one piece per block: uncompressed blocks come straight from the
 * file, others through a cache of decoded blocks or stream windows. Reads use the tables without a
 * lock, so parsing must be finished before they start. One lock guards the file, another the
 * cache, and a global one the list of readers with open files.
 */
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/BlockDecompressor.h"

// One decoded block, or one window of a streamed block, with what it takes to continue a
// streamed decode. An entry serves one block at a time and is reused for another once nobody
// holds it and it has not been used for a while.
struct ArchiveBlockCacheEntry
{
    ArchiveBlockCacheEntry() : window(kMemFile), stored(kMemFile) {}

    std::atomic<int32_t> blockIndex{-1};  // -1: holds no block (never filled, or its decode failed)
    uint64_t windowStart = 0;             // decoded position of the window within the block
    dynamic_array<uint8_t> window;        // decoded bytes
    std::atomic<int32_t> refCount{0};     // raised only under the cache lock
    std::atomic<int32_t> busy{0};         // 1 while decoding, and while a streamed block is read
    std::atomic<TimeTicks> lastUse{0};    // 0: never used
    BlockDecompressor* decoder = nullptr; // of the block's compression type; not owned
    void* streamState = nullptr;          // the decoder's state of a streamed block
    dynamic_array<uint8_t> stored;        // stored bytes of a streamed block, read ahead
    size_t storedConsumed = 0;            // bytes of `stored` the decoder has taken
    uint64_t storedRead = 0;              // stored bytes of the block read so far

    // Does not wait: it fails at once when someone else holds the entry. The acquire here pairs
    // with the release in ReleaseBusy, so the new holder sees the window and decoder state the
    // last one wrote.
    bool TryTakeBusy()
    {
        int32_t expected = 0;
        return busy.compare_exchange_strong(expected, 1, std::memory_order_acquire);
    }
    void ReleaseBusy() { busy.store(0, std::memory_order_release); }
};

namespace
{
// The three signatures, and the longest of them (the signature read stops there).
const char* const kSignatures[] = {"KavriWeb", "KavriRaw", "KavriArchive"};
// The length of "KavriArchive"; the other two have 8 characters.
const size_t kLongestSignature = 12;

// The fewest bytes each directory record can take, to check stored counts against the file.
const uint64_t kMinimumNodeBytes = 8 + 8 + 4 + 1;
// An empty path's terminator, a 32-bit offset and a 32-bit size, 9 bytes in all.
const uint64_t kMinimumFileBytes = 1 + 4 + 4;
// Two 32-bit values for each level.
const uint64_t kLevelBytes = 4 + 4;
const uint64_t kBlockTableBytes = 8 + 8 + 4 + 4; // one decoded offset and one block record

// A block decoded whole must fit one array (and memory); larger blocks must be streamed.
const uint64_t kMaxWholeBlockSize = uint64_t(1) << 30;

// The most a decoder may make of one stored byte. Beyond it a block's decoded size is a claim
// its stored bytes cannot back, and believing it would size nodes (and the buffers their
// readers allocate) by what the file says rather than by what it holds.
const uint64_t kMaxDecodedPerStoredByte = 4096;

// An entry is reused only after it has rested this long, so that a reader walking a block does
// not lose it to another reader between two reads.
const double kEntryReuseDelay = 0.5;
const double kBusyWaitInterval = 0.01;

// Lets the header loop stop early: "Kav" can still become a signature, while "Kax" is refused at
// its third byte.
bool IsSignaturePrefix(const char* text, size_t length)
{
    for (const char* signature : kSignatures)
    {
        if (std::strlen(signature) >= length && std::memcmp(signature, text, length) == 0)
            return true;
    }
    return false;
}

// Asks for the exact length too, so "Kavri" followed by the terminator passes the prefix test but
// fails here.
bool IsSignature(const char* text, size_t length)
{
    for (const char* signature : kSignatures)
    {
        if (std::strlen(signature) == length && std::memcmp(signature, text, length) == 0)
            return true;
    }
    return false;
}

// Unsigned addition wraps, and a wrapped sum is smaller than either operand: the largest 64-bit
// value plus 2 gives 1. The sum is written even when the answer is false.
bool AddWithoutOverflow(uint64_t a, uint64_t b, uint64_t& sum)
{
    sum = a + b;
    return sum >= a;
}

// The readers with an open file, newest first.
std::mutex s_OpenReadersLock;
// Head of a list linked through the readers' own m_NewerOpen and m_OlderOpen, all guarded by
// s_OpenReadersLock. Where that lock and a reader's file lock are both needed, the list lock is
// taken first.
ArchiveStorageReader* s_NewestOpenReader = nullptr;

// The delay is in seconds and the frequency in ticks per second, so 10,000,000 ticks per second
// give a delay of 5,000,000 ticks.
TimeTicks ReuseDelayTicks()
{
    return static_cast<TimeTicks>(kEntryReuseDelay * static_cast<double>(GetHighResolutionFrequency()));
}
}

// Buffered big-endian reading of the header, with every position checked against the size
// the file had when it was opened.
class ArchiveStorageReader::HeaderStream
{
public:
    HeaderStream(FileAccessor& file, uint64_t fileSize) : m_File(file), m_FileSize(fileSize) {}

    uint64_t FileSize() const { return m_FileSize; }
    uint64_t Position() const { return m_Position; }
    // Cannot wrap, because neither Seek nor ReadBytes moves the position past the file size.
    uint64_t Remaining() const { return m_FileSize - m_Position; }

    // The exact end of the file is accepted; the next read then fails. The buffer is kept, and
    // Fill decides whether it still covers the new position.
    bool Seek(uint64_t position)
    {
        if (position > m_FileSize)
            return false;
        m_Position = position;
        return true;
    }

    // Copies one buffer's worth at a time, so a read may cross buffer borders. On failure the
    // destination may be partly filled and the position moved on; the parsers give up at that
    // point.
    bool ReadBytes(void* destination, size_t count)
    {
        uint8_t* out = static_cast<uint8_t*>(destination);
        while (count > 0)
        {
            if (!Fill())
                return false;
            const size_t offset = static_cast<size_t>(m_Position - m_BufferStart);
            const size_t available = std::min(count, m_BufferLength - offset);
            std::memcpy(out, m_Buffer + offset, available);
            out += available;
            count -= available;
            m_Position += available;
        }
        return true;
    }

    bool ReadU32(uint32_t& value)
    {
        uint8_t bytes[4];
        if (!ReadBytes(bytes, sizeof(bytes)))
            return false;
        // Most significant byte first: the bytes 0, 0, 1, 2 give 258.
        value =
            (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
        return true;
    }

    bool ReadU64(uint64_t& value)
    {
        // The high half comes first, matching the byte order within each half.
        uint32_t high, low;
        if (!ReadU32(high) || !ReadU32(low))
            return false;
        value = (uint64_t(high) << 32) | low;
        return true;
    }

    // A zero-terminated text; fails when the file ends first.
    bool ReadText(KavriStr& text)
    {
        text.clear();
        for (;;)
        {
            // Byte-wise reading is cheap here because ReadBytes is served from the buffer, and the
            // file's end bounds the length of the text.
            char c;
            if (!ReadBytes(&c, 1))
                return false;
            if (c == '\0')
                return true;
            text += c;
        }
    }

private:
    // Makes the byte at the position available in the buffer.
    bool Fill()
    {
        // The buffer length starts at 0, so the first read always goes on to fill it.
        if (m_Position >= m_BufferStart && m_Position < m_BufferStart + m_BufferLength)
            return true;
        if (m_Position >= m_FileSize)
            return false;
        const uint64_t wanted = std::min<uint64_t>(sizeof(m_Buffer), m_FileSize - m_Position);
        uint64_t got = 0;
        // Fewer bytes than wanted are fine, but none must count as failure, or ReadBytes would
        // loop without progress.
        if (!m_File.ReadAt(m_Position, wanted, m_Buffer, &got) || got == 0)
            return false;
        m_BufferStart = m_Position;
        m_BufferLength = static_cast<size_t>(got);
        return true;
    }

    FileAccessor& m_File;
    const uint64_t m_FileSize;
    uint64_t m_Position = 0;
    uint64_t m_BufferStart = 0;
    size_t m_BufferLength = 0;
    uint8_t m_Buffer[4096];
};

// --- Lifetime ------------------------------------------------------------------------------

ArchiveStorageReader::ArchiveStorageReader()
    : m_FormatVersion(0), m_Hash(), m_CRC(0), m_DownloadHeaderValue(0), m_HeaderSize(0), m_Base(0), m_DataOffset(0),
      m_ParseResult(kParseDamaged), m_Nodes(kMemFile), m_BlockCount(0), m_DecodedOffsets(kMemFile), m_Blocks(kMemFile),
      m_Opened(false), m_NewerOpen(nullptr), m_OlderOpen(nullptr), m_Cache(kMemFile), m_Decompressors(),
      m_DecompressorAsked()
{
}

// Entries go before the decompressors, because releasing a stream state calls the entry's decoder,
// which this reader owns. No cache lock is taken, so no read may still be running.
ArchiveStorageReader::~ArchiveStorageReader()
{
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        ReleaseEntryState(*entry);
        KAVRI_DELETE(entry, kMemFile);
    }
    m_Cache.clear();
    for (BlockDecompressor*& decompressor : m_Decompressors)
    {
        if (decompressor != nullptr)
            KAVRI_DELETE(decompressor, kMemFile);
        decompressor = nullptr;
    }
    CloseFile();
}

void ArchiveStorageReader::CloseFile()
{
    // List lock before file lock, as in Open and CloseAllArchiveStorageReaderFiles; the opposite
    // order in one place could deadlock. The file lock also waits for a ReadStored in progress.
    std::lock_guard<std::mutex> listLock(s_OpenReadersLock);
    EngineMutex::AutoLock fileLock(m_FileLock);
    if (!m_Opened)
        return;
    ReleaseFile();
    (m_NewerOpen != nullptr ? m_NewerOpen->m_OlderOpen : s_NewestOpenReader) = m_OlderOpen;
    // Both neighbours have to skip this reader, or the list would keep pointing at it after its
    // destruction.
    if (m_OlderOpen != nullptr)
        m_OlderOpen->m_NewerOpen = m_NewerOpen;
    m_NewerOpen = m_OlderOpen = nullptr;
}

// Closes the file and lets go of its handler's binding too: the handler may be gone by the
// time the reader is destroyed. Under the file lock.
void ArchiveStorageReader::ReleaseFile()
{
    m_File.Close();
    m_File.GetEntry() = FileSystemEntry();
    m_Opened = false;
}

// Takes readers off the head until the list is empty. The readers live on: blocks already in the
// cache can still be served, while anything that needs stored bytes fails in ReadStored.
void CloseAllArchiveStorageReaderFiles()
{
    std::lock_guard<std::mutex> listLock(s_OpenReadersLock);
    while (ArchiveStorageReader* reader = s_NewestOpenReader)
    {
        EngineMutex::AutoLock fileLock(reader->m_FileLock);
        reader->ReleaseFile();
        s_NewestOpenReader = reader->m_OlderOpen;
        if (s_NewestOpenReader != nullptr)
            s_NewestOpenReader->m_NewerOpen = nullptr;
        reader->m_NewerOpen = reader->m_OlderOpen = nullptr;
    }
}

// Refuses a reader whose file is already open. When the header does not parse, the result is false
// but the file stays open and listed until CloseFile, the destructor or
// CloseAllArchiveStorageReaderFiles closes it.
bool ArchiveStorageReader::Open(std::string_view path)
{
    if (m_Opened)
        return false;
    FileSystemEntry entry(path);
    if (!m_File.Open(entry, kReadPermission))
    {
        ReleaseFile(); // a failed open stays half open, and its handler may go first
        Fail(kParseDamaged, "could not open %s", entry.path);
        return false;
    }
    {
        // The reader joins the list before parsing, so its file can be closed from there even if
        // the header proves damaged.
        std::lock_guard<std::mutex> listLock(s_OpenReadersLock);
        EngineMutex::AutoLock fileLock(m_FileLock);
        m_Opened = true;
        m_OlderOpen = s_NewestOpenReader;
        if (m_OlderOpen != nullptr)
            m_OlderOpen->m_NewerOpen = this;
        s_NewestOpenReader = this;
    }
    return ParseHeader() == kParseSucceeded;
}

// Counts idle entries as well as held ones; entries are reused but not freed before the
// destructor.
size_t ArchiveStorageReader::GetCacheEntryCount() const
{
    EngineMutex::AutoLock lock(m_CacheLock);
    return m_Cache.size();
}

// Records the message and result and hands the result back, so that a parser can report and leave
// in one statement. Messages longer than 511 characters, such as those quoting a long path, are
// cut.
int ArchiveStorageReader::Fail(int result, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    m_ParseError = text;
    m_ParseResult = result;
    return result;
}

// --- Parsing -------------------------------------------------------------------------------

int ArchiveStorageReader::ParseHeader()
{
    // Held through the whole parse, so the file cannot be closed between two header reads.
    EngineMutex::AutoLock fileLock(m_FileLock);
    // Drops what an earlier parse left. With a block count of 0, Read refuses every request until
    // new tables are complete.
    m_ParseError.clear();
    m_Nodes.clear();
    m_DecodedOffsets.clear();
    m_Blocks.clear();
    m_BlockCount = 0;
    if (!m_Opened)
        return Fail(kParseNotAnArchive, "no file is open");

    HeaderStream stream(m_File, m_File.Size());

    // The signature, one byte at a time, given up as soon as it can no longer be one of ours.
    char signature[kLongestSignature + 1];
    size_t length = 0;
    for (;;)
    {
        char c;
        if (!stream.ReadBytes(&c, 1))
        {
            // An empty file is merely not an archive, while one that ends after a matching start
            // counts as damaged.
            if (length == 0)
                return Fail(kParseNotAnArchive, "not an archive: the file is empty");
            return Fail(kParseDamaged, "truncated header: the file ends inside the signature");
        }
        if (c == '\0')
            break;
        signature[length++] = c;
        // This test also keeps the writes inside the array: it has 13 places, and a thirteenth
        // character is stored and then refused.
        if (length > kLongestSignature || !IsSignaturePrefix(signature, length))
            return Fail(kParseNotAnArchive, "not an archive: unknown signature");
    }
    if (!IsSignature(signature, length))
        return Fail(kParseNotAnArchive, "not an archive: unknown signature");
    m_Signature.assign(signature, length);

    // Only "KavriArchive" carries a base, a file position at which the rest of the header
    // continues. For the other two the header goes on right after the signature, and the directory
    // position counts from 0.
    m_Base = 0;
    if (m_Signature == "KavriArchive")
    {
        if (!stream.ReadU64(m_Base))
            return Fail(kParseDamaged, "truncated header: the file ends before the base");
        if (!stream.Seek(m_Base))
            return Fail(kParseDamaged, "the header base %llu lies past the end of the file (%llu bytes)",
                        static_cast<unsigned long long>(m_Base), static_cast<unsigned long long>(stream.FileSize()));
    }

    if (!stream.ReadU32(m_FormatVersion))
        return Fail(kParseDamaged, "truncated header: the file ends before the format version");
    // Reported as not an archive rather than as damaged, since the layout of a newer version is
    // unknown here.
    if (m_FormatVersion > kMaxFormatVersion)
        return Fail(kParseNotAnArchive, "not an archive: format version %u is newer than %d", m_FormatVersion,
                    static_cast<int>(kMaxFormatVersion));
    if (!stream.ReadText(m_VersionText) || !stream.ReadText(m_RevisionText))
        return Fail(kParseDamaged, "truncated header: the file ends inside the version texts");
    // Formats below 4 do not store these, so they are zeroed instead of keeping the values of an
    // earlier parse.
    std::memset(m_Hash, 0, sizeof(m_Hash));
    m_CRC = 0;
    if (m_FormatVersion >= 4 && (!stream.ReadBytes(m_Hash, sizeof(m_Hash)) || !stream.ReadU32(m_CRC)))
        return Fail(kParseDamaged, "truncated header: the file ends inside the hash");
    if (!stream.ReadU32(m_DownloadHeaderValue) || !stream.ReadU32(m_HeaderSize))
        return Fail(kParseDamaged, "truncated header: the file ends before the header size");

    const int result = m_FormatVersion == 5 ? ParseFormatVersion5(stream) : ParseFormatVersionBelow5(stream);
    if (result != kParseSucceeded)
        return result;
    // Runs for both layouts, since both parsers fill the same node, offset and block tables.
    const int checked = CheckTables(stream.FileSize());
    if (checked != kParseSucceeded)
        return checked;
    m_ParseResult = kParseSucceeded;
    return kParseSucceeded;
}

int ArchiveStorageReader::ParseFormatVersion5(HeaderStream& stream)
{
    uint64_t directory;
    // The header size counts from the base. Both values come from the file, so their sum is
    // checked for wrapping before the seek.
    if (!AddWithoutOverflow(m_Base, m_HeaderSize, directory) || !stream.Seek(directory))
        return Fail(kParseDamaged, "the directory (at %llu) lies past the end of the file",
                    static_cast<unsigned long long>(m_Base) + m_HeaderSize);

    uint32_t dataOffset, nodeCount;
    if (!stream.ReadU32(dataOffset) || !stream.ReadU32(nodeCount))
        return Fail(kParseDamaged, "truncated directory: the file ends before the node count");
    m_DataOffset = dataOffset;
    // Rejects an impossible count before the loop adds nodes: with 2,100 bytes left at most 100
    // records of 21 bytes can follow. The product is formed in 64 bits and cannot wrap.
    if (uint64_t(nodeCount) * kMinimumNodeBytes > stream.Remaining())
        return Fail(kParseDamaged, "the node count %u does not fit in the %llu bytes left in the file", nodeCount,
                    static_cast<unsigned long long>(stream.Remaining()));
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode& node = m_Nodes.emplace_back();
        if (!stream.ReadU64(node.offset) || !stream.ReadU64(node.size) || !stream.ReadU32(node.flags) ||
            !stream.ReadText(node.path))
            return Fail(kParseDamaged, "truncated directory: the file ends inside node %u", i);
    }

    uint32_t blockCount;
    if (!stream.ReadU32(blockCount))
        return Fail(kParseDamaged, "truncated directory: the file ends before the block count");
    if (blockCount == 0)
        return kParseSucceeded; // nothing stored: parses, but every read fails
    // Both tables have one record more than there are blocks, to mark the end of the last one. Ten
    // blocks thus need 11 times 24, or 264 bytes.
    if ((uint64_t(blockCount) + 1) * kBlockTableBytes > stream.Remaining())
        return Fail(kParseDamaged, "the block count %u does not fit in the %llu bytes left in the file", blockCount,
                    static_cast<unsigned long long>(stream.Remaining()));
    // Block i covers the decoded positions from entry i up to, but not including, entry i + 1.
    m_DecodedOffsets.resize_uninitialized(size_t(blockCount) + 1);
    for (uint64_t& offset : m_DecodedOffsets)
    {
        if (!stream.ReadU64(offset))
            return Fail(kParseDamaged, "truncated directory: the file ends inside the decoded offsets");
    }
    m_Blocks.resize_uninitialized(size_t(blockCount) + 1);
    for (ArchiveBlock& block : m_Blocks)
    {
        if (!stream.ReadU64(block.storedOffset) || !stream.ReadU32(block.compressionType) ||
            !stream.ReadU32(block.flags))
            return Fail(kParseDamaged, "truncated directory: the file ends inside the block table");
    }
    // Set only after both tables are read, so a parse that stops inside them leaves 0 and Read
    // refuses.
    m_BlockCount = blockCount;
    return kParseSucceeded;
}

int ArchiveStorageReader::ParseFormatVersionBelow5(HeaderStream& stream)
{
    uint32_t levelsToDownload, levelCount;
    if (!stream.ReadU32(levelsToDownload) || !stream.ReadU32(levelCount))
        return Fail(kParseDamaged, "truncated header: the file ends before the level count");
    if (levelCount == 0)
        return Fail(kParseDamaged, "the header lists no levels, so the end of the stored data is unknown");
    if (uint64_t(levelCount) * kLevelBytes > stream.Remaining())
        return Fail(kParseDamaged, "the level count %u does not fit in the %llu bytes left in the file", levelCount,
                    static_cast<unsigned long long>(stream.Remaining()));
    // Each level overwrites this, so the last one decides: levels whose first values are 100 and
    // 250 leave 250 as the end of the stored data.
    uint32_t storedEnd = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        uint32_t second;
        if (!stream.ReadU32(storedEnd) || !stream.ReadU32(second))
            return Fail(kParseDamaged, "truncated header: the file ends inside level %u", i);
    }

    uint64_t directory;
    if (!AddWithoutOverflow(m_Base, m_HeaderSize, directory) || !stream.Seek(directory))
        return Fail(kParseDamaged, "the directory (at %llu) lies past the end of the file",
                    static_cast<unsigned long long>(m_Base) + m_HeaderSize);
    uint32_t fileCount;
    if (!stream.ReadU32(fileCount))
        return Fail(kParseDamaged, "truncated directory: the file ends before the file count");
    if (fileCount == 0)
        return Fail(kParseDamaged, "the directory lists no files, so the data has no start");
    // Same guard as for the nodes of format 5, here with 9 bytes as the smallest record.
    if (uint64_t(fileCount) * kMinimumFileBytes > stream.Remaining())
        return Fail(kParseDamaged, "the file count %u does not fit in the %llu bytes left in the file", fileCount,
                    static_cast<unsigned long long>(stream.Remaining()));

    // Node positions are counted from the first file: stored offsets of 60 and 160 become 0 and
    // 100.
    uint32_t firstOffset = 0;
    uint64_t decodedSize = 0;
    for (uint32_t i = 0; i < fileCount; ++i)
    {
        ArchiveNode& node = m_Nodes.emplace_back();
        uint32_t offset, size;
        if (!stream.ReadText(node.path) || !stream.ReadU32(offset) || !stream.ReadU32(size))
            return Fail(kParseDamaged, "truncated directory: the file ends inside file %u", i);
        if (i == 0)
            firstOffset = offset;
        // Without this the unsigned subtraction below would wrap to a huge position.
        if (offset < firstOffset)
            return Fail(kParseDamaged, "file %u (\"%s\") starts before the first file", i, node.path.c_str());
        node.offset = offset - firstOffset;
        node.size = size;
        node.flags = 0;
        // Summed in 64 bits, which no count of 32-bit sizes can overflow. CheckTables later
        // refuses a file that reaches past this total.
        decodedSize += size;
    }
    // Makes sure the stored length computed for the closing block record cannot wrap.
    if (storedEnd < firstOffset)
        return Fail(kParseDamaged, "the stored data ends (%u) before the first file begins (%u)", storedEnd,
                    firstOffset);

    // The whole stream is one block, streamed front to back.
    m_DataOffset = uint64_t(m_HeaderSize) + firstOffset;
    // The two decoded offsets and two block records follow the format 5 scheme of one extra end
    // entry, so the reading code needs no special case.
    m_BlockCount = 1;
    m_DecodedOffsets.push_back(0);
    m_DecodedOffsets.push_back(decodedSize);
    // Only "KavriWeb" data is compressed. For the others ReadPiece goes straight to the file, and
    // the streamed flag has no effect on reading.
    const uint32_t compression = m_Signature == "KavriWeb" ? kArchiveCompressionLZMA : kArchiveCompressionNone;
    m_Blocks.push_back(ArchiveBlock{0, compression, kArchiveBlockStreamed});
    // Closes the table: with a stored end of 250 and a first file at 60, the block holds 190
    // stored bytes.
    m_Blocks.push_back(ArchiveBlock{uint64_t(storedEnd) - firstOffset, kArchiveCompressionNone, 0x80000000u});
    return kParseSucceeded;
}

// Checks that the tables describe data inside the file, so that no read can leave it.
int ArchiveStorageReader::CheckTables(uint64_t fileSize)
{
    if (m_BlockCount == 0)
        return kParseSucceeded;
    // The order of the offsets is checked before the sizes, because the tables hold no sizes, only
    // neighbouring offsets to derive them from.
    for (uint32_t i = 0; i < m_BlockCount; ++i)
    {
        if (m_DecodedOffsets[i + 1] < m_DecodedOffsets[i])
            return Fail(kParseDamaged, "the decoded offsets go backwards at block %u", i);
        if (m_Blocks[i + 1].storedOffset < m_Blocks[i].storedOffset)
            return Fail(kParseDamaged, "the stored offsets go backwards at block %u", i);
        // An uncompressed block may have spare stored bytes, but with fewer than its decoded size
        // a read would run into the next block or past the data.
        if (m_Blocks[i].compressionType == kArchiveCompressionNone && StoredSizeOf(i) < DecodedSizeOf(i))
            return Fail(kParseDamaged, "stored block %u holds %llu bytes but should decode to %llu", i,
                        static_cast<unsigned long long>(StoredSizeOf(i)),
                        static_cast<unsigned long long>(DecodedSizeOf(i)));
        // For example, 100 stored bytes with a decoder may claim at most 409,600 decoded bytes.
        const uint64_t producible = MaxDecodedSizeOf(i);
        if (DecodedSizeOf(i) > producible)
            return Fail(kParseDamaged,
                        "block %u claims %llu decoded bytes, more than its %llu stored bytes of compression type %u "
                        "can produce (%llu)",
                        i, static_cast<unsigned long long>(DecodedSizeOf(i)),
                        static_cast<unsigned long long>(StoredSizeOf(i)), m_Blocks[i].compressionType,
                        static_cast<unsigned long long>(producible));
    }
    uint64_t storedEnd;
    // Stored offsets never decrease, so checking the end record alone places every block inside
    // the file. Ending exactly at the file size is allowed.
    if (!AddWithoutOverflow(m_DataOffset, m_Blocks[m_BlockCount].storedOffset, storedEnd) || storedEnd > fileSize)
        return Fail(kParseDamaged,
                    "truncated data: the stored data ends at %llu, past the end of the file (%llu bytes)",
                    static_cast<unsigned long long>(m_DataOffset + m_Blocks[m_BlockCount].storedOffset),
                    static_cast<unsigned long long>(fileSize));

    const uint64_t decodedSize = GetDecodedSize();
    // A node may span several blocks, so it is measured against the whole decoded size. An empty
    // node at the very end passes.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const ArchiveNode& node = m_Nodes[i];
        uint64_t end;
        if (!AddWithoutOverflow(node.offset, node.size, end) || end > decodedSize)
            return Fail(kParseDamaged, "node %zu (\"%s\") lies past the end of the data (%llu bytes)", i,
                        node.path.c_str(), static_cast<unsigned long long>(decodedSize));
    }
    return kParseSucceeded;
}

// Stored bytes come out as they are; a decoder makes at most kMaxDecodedPerStoredByte of each
// (and a block it decodes whole must fit one buffer); a type without a decoder can only be
// read when its stored bytes are its decoded bytes.
uint64_t ArchiveStorageReader::MaxDecodedSizeOf(uint32_t block)
{
    const uint64_t stored = StoredSizeOf(block);
    const uint32_t type = m_Blocks[block].compressionType;
    // GetDecompressor takes the cache lock while ParseHeader holds the file lock, so no code may
    // take the file lock while holding the cache lock.
    if (type == kArchiveCompressionNone || GetDecompressor(type) == nullptr)
        return stored;
    // Up to the limit of 2^30 the product is at most 2^42 and cannot wrap; above it the ratio sets
    // no bound.
    const uint64_t expanded = stored > kMaxWholeBlockSize ? ~uint64_t(0) : stored * kMaxDecodedPerStoredByte;
    // A streamed block needs memory for only one window, so the limit for whole blocks does not
    // apply.
    if ((m_Blocks[block].flags & kArchiveBlockStreamed) != 0)
        return expanded;
    return std::min(expanded, kMaxWholeBlockSize);
}

// --- Listing -------------------------------------------------------------------------------

bool ArchiveStorageReader::ListNodes(std::string_view prefix, FileEntryInfoList* listing, uint32_t listingFlags) const
{
    // Only a missing list fails; a prefix that matches nothing still gives true with nothing
    // added.
    if (listing == nullptr)
        return false;
    bool matched = false;
    for (const ArchiveNode& node : m_Nodes)
    {
        // A plain text comparison, not one by path component: "a" matches "ab.asset" as well as
        // "a/b.asset".
        const bool inside = prefix.empty() || std::string_view(node.path).substr(0, prefix.size()) == prefix;
        if (!inside)
        {
            if (matched)
                break; // nodes are kept in path order: the run of matches is over
            continue;
        }
        matched = true;
        AppendFileEntryInfo(*listing, node.path, false, false, false, 0, listingFlags);
    }
    return true;
}

// --- Reading -------------------------------------------------------------------------------

bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    // Set first, so every failure reports 0 bytes, even when earlier pieces have already been
    // copied into the buffer.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_BlockCount == 0 || buffer == nullptr)
        return false;
    const uint64_t end = GetDecodedSize();
    if (position >= end || position < m_DecodedOffsets[0])
        return false;

    // The last block that starts at or before the position.
    const uint64_t* first = m_DecodedOffsets.begin();
    // With decoded offsets 0, 100, 100, 250 and position 100, the search over the three starts
    // ends past the last, giving block 2 and skipping the empty block 1. The position is not below
    // the first start, so the subtraction cannot go under 0.
    uint32_t block = static_cast<uint32_t>(std::upper_bound(first, first + m_BlockCount, position) - first - 1);

    // A request past the end is shortened, not refused: 20 bytes at position 90 of 100 copy 10 and
    // succeed.
    uint64_t remaining = std::min(size, end - position);
    uint64_t copied = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (; block < m_BlockCount && remaining > 0; ++block)
    {
        const uint64_t blockEnd = m_DecodedOffsets[block + 1];
        // Empty blocks met on the way are stepped over, as block 1 in the example above is when
        // reading from position 50.
        if (blockEnd <= position)
            continue; // an empty block
        const uint64_t offset = position - m_DecodedOffsets[block];
        const uint64_t length = std::min(blockEnd - position, remaining);
        if (!ReadPiece(block, offset, length, out + copied))
            return false;
        copied += length;
        position += length;
        remaining -= length;
    }
    if (bytesRead != nullptr)
        *bytesRead = copied;
    return true;
}

bool ArchiveStorageReader::ReadPiece(uint32_t block, uint64_t offset, uint64_t length, uint8_t* destination)
{
    const ArchiveBlock& info = m_Blocks[block];
    // Decoded and stored positions coincide within an uncompressed block, so the cache is
    // bypassed.
    if (info.compressionType == kArchiveCompressionNone)
        return ReadStored(m_DataOffset + info.storedOffset + offset, length, destination);
    if (info.compressionType >= kArchiveCompressionTypeCount)
        return false;
    return ReadThroughCache(block, offset, length, destination);
}

bool ArchiveStorageReader::ReadStored(uint64_t filePosition, uint64_t length, uint8_t* destination)
{
    // Covers the check, the whole loop and the file's state, so reads from several threads take
    // turns and a close cannot slip in between.
    EngineMutex::AutoLock lock(m_FileLock);
    if (!m_Opened)
        return false; // closed, perhaps by the file system going away first
    uint64_t done = 0;
    while (done < length)
    {
        uint64_t got = 0;
        // A short read is continued; one that delivers nothing ends the loop as a failure.
        if (!m_File.ReadAt(filePosition + done, length - done, destination + done, &got) || got == 0)
            return false;
        done += got;
    }
    return true;
}

bool ArchiveStorageReader::ReadThroughCache(uint32_t block, uint64_t offset, uint64_t length, uint8_t* destination)
{
    const bool streamed = (m_Blocks[block].flags & kArchiveBlockStreamed) != 0;
    // The entry comes back held for this call, and a streamed one also comes back busy. A streamed
    // block whose windows do not fit the offset gets another entry that decodes from the front, so
    // jumping backwards costs all the decoding before the target.
    ArchiveBlockCacheEntry* entry = FindCachedEntry(block, offset, streamed);
    if (entry == nullptr)
        entry = AcquireEntry(block, streamed);
    if (entry == nullptr)
        return false;

    bool complete = true;
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t at = offset + done;
        const uint64_t windowEnd = entry->windowStart + entry->window.size();
        if (at >= entry->windowStart && at < windowEnd)
        {
            // With a window over 100 to 199 and a position of 150, at most 50 bytes are copied
            // before the next window is needed.
            const uint64_t count = std::min(windowEnd - at, length - done);
            std::memcpy(destination + done, entry->window.data() + (at - entry->windowStart), count);
            done += count;
            continue;
        }
        // Only a streamed block moves on to a later window; a decode that cannot continue
        // ends the piece unfinished.
        if (!streamed || at < entry->windowStart || !DecodeNextWindow(*entry, block))
        {
            complete = false;
            break;
        }
    }

    // The time is written before the hold is dropped, so AcquireEntry cannot see the entry free
    // with an outdated last use. The busy flag goes last, because until then the window still
    // belongs to this reader.
    entry->lastUse.store(GetHighResolutionTicks(), std::memory_order_relaxed);
    entry->refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (streamed)
        entry->ReleaseBusy();
    return complete;
}

// Returns an entry that the caller holds, or null when the block has to be decoded anew. Whole
// blocks can be shared by many readers, streamed ones cannot, as reading may replace their window.
ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedEntry(uint32_t block, uint64_t offset, bool streamed)
{
    ArchiveBlockCacheEntry* found = nullptr;
    {
        EngineMutex::AutoLock lock(m_CacheLock);
        for (ArchiveBlockCacheEntry* entry : m_Cache)
        {
            if (entry->blockIndex.load(std::memory_order_acquire) != static_cast<int32_t>(block))
                continue;
            if (!streamed)
            {
                // Raised under the cache lock, which AcquireEntry also holds while choosing, so
                // the entry cannot be given to another block while this reader waits below.
                entry->refCount.fetch_add(1, std::memory_order_acq_rel);
                found = entry;
                break;
            }
            // A streamed entry serves one reader at a time, and only positions it has not
            // passed yet.
            if (!entry->TryTakeBusy())
                continue;
            // The block is checked again because a failed decode may have cleared it before busy
            // was taken. A window over 100 to 199 serves offsets 100 to 200, where 200 simply
            // starts the next window.
            if (entry->blockIndex.load(std::memory_order_acquire) == static_cast<int32_t>(block) &&
                entry->windowStart <= offset && offset <= entry->windowStart + entry->window.size())
            {
                entry->refCount.fetch_add(1, std::memory_order_acq_rel);
                return entry;
            }
            entry->ReleaseBusy();
        }
    }
    if (found == nullptr)
        return nullptr;

    // Another reader may still be decoding the block.
    while (found->busy.load(std::memory_order_acquire) != 0)
        Thread::Sleep(kBusyWaitInterval);
    // A failing decode clears the index before it releases busy, so it is visible here. The caller
    // then tries the block itself through AcquireEntry.
    if (found->blockIndex.load(std::memory_order_acquire) != static_cast<int32_t>(block))
    {
        found->refCount.fetch_sub(1, std::memory_order_acq_rel); // its decode failed
        return nullptr;
    }
    return found;
}

// Takes over the longest rested idle entry or adds a new one, then decodes into it. A streamed
// entry gets its first window here and is returned still busy.
ArchiveBlockCacheEntry* ArchiveStorageReader::AcquireEntry(uint32_t block, bool streamed)
{
    ArchiveBlockCacheEntry* entry = nullptr;
    {
        EngineMutex::AutoLock lock(m_CacheLock);
        const TimeTicks now = GetHighResolutionTicks();
        const TimeTicks delay = ReuseDelayTicks();
        for (ArchiveBlockCacheEntry* candidate : m_Cache)
        {
            if (candidate->refCount.load(std::memory_order_acquire) != 0)
                continue;
            // An entry whose first decode failed still has 0 here and can be reused at once.
            const TimeTicks lastUse = candidate->lastUse.load(std::memory_order_relaxed);
            if (lastUse != 0 && now - lastUse < delay)
                continue;
            // Keeps the entry with the oldest use: of two that rested 2 and 5 seconds, the second
            // wins.
            if (entry != nullptr && entry->lastUse.load(std::memory_order_relaxed) <= lastUse)
                continue;
            if (!candidate->TryTakeBusy())
                continue;
            // Only the best candidate so far stays busy; the one it replaces is given back.
            if (entry != nullptr)
                entry->ReleaseBusy();
            entry = candidate;
        }
        // There is no upper bound: blocks read in quick succession each add an entry until older
        // ones have rested long enough.
        if (entry == nullptr)
        {
            entry = KAVRI_NEW(ArchiveBlockCacheEntry, kMemFile)();
            entry->TryTakeBusy();
            m_Cache.push_back(entry);
        }

        // Must come before the decoder is replaced below, since the old state can only be released
        // by the decoder that made it.
        ReleaseEntryState(*entry);
        // Published before decoding, so another reader of the same whole block finds it and waits
        // on busy instead of decoding it twice.
        entry->blockIndex.store(static_cast<int32_t>(block), std::memory_order_release);
        entry->windowStart = 0;
        entry->window.resize_uninitialized(0);
        entry->stored.resize_uninitialized(0);
        entry->storedConsumed = 0;
        entry->storedRead = 0;
        // Takes the cache lock a second time on this thread, so that lock has to allow re-entry.
        entry->decoder = GetDecompressor(m_Blocks[block].compressionType);
        if (streamed && entry->decoder != nullptr)
            entry->streamState = entry->decoder->CreateStreamState();
        entry->refCount.store(1, std::memory_order_release);
    }

    // Decoding runs without the cache lock, so other blocks stay available, and ReadStored can
    // take the file lock without reversing the order used in ParseHeader.
    const bool decoded = streamed ? DecodeNextWindow(*entry, block) : DecodeWholeBlock(*entry, block);
    if (!decoded)
    {
        // Cleared before busy is released, so that waiting readers wake to a failed entry and not
        // to a half-filled window.
        entry->blockIndex.store(-1, std::memory_order_release);
        entry->refCount.fetch_sub(1, std::memory_order_acq_rel);
        entry->ReleaseBusy();
        return nullptr;
    }
    if (!streamed)
        entry->ReleaseBusy();
    return entry;
}

bool ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheEntry& entry, uint32_t block)
{
    const uint64_t decodedSize = DecodedSizeOf(block);
    const uint64_t storedSize = StoredSizeOf(block);
    // Equal sizes mean the block was stored as it is, even if its type has a decoder: 65,536
    // stored bytes for 65,536 decoded ones are just copied.
    const bool decodes = entry.decoder != nullptr && storedSize != decodedSize;
    // Nothing is allocated for a block that cannot come out at its decoded size.
    if (decodedSize > kMaxWholeBlockSize || (!decodes && storedSize != decodedSize) ||
        (decodes && storedSize > kMaxWholeBlockSize))
        return false;
    entry.windowStart = 0;
    entry.window.resize_uninitialized(static_cast<size_t>(decodedSize));
    const uint64_t storedPosition = m_DataOffset + m_Blocks[block].storedOffset;

    if (decodes)
    {
        dynamic_array<uint8_t> stored(kMemFile);
        stored.resize_uninitialized(static_cast<size_t>(storedSize));
        if (!ReadStored(storedPosition, storedSize, stored.data()))
            return false;
        // Passes in the room available and takes back the bytes made; anything but the full
        // decoded size is a failure.
        size_t produced = static_cast<size_t>(decodedSize);
        return entry.decoder->DecompressBlock(stored.data(), stored.size(), entry.window.data(), produced) &&
               produced == decodedSize;
    }
    return ReadStored(storedPosition, storedSize, entry.window.data());
}

// Replaces the window with the one that follows it, so a streamed block can only move forwards.
// The decoder state and unused stored bytes carry over between calls.
bool ArchiveStorageReader::DecodeNextWindow(ArchiveBlockCacheEntry& entry, uint32_t block)
{
    if (entry.decoder == nullptr || entry.streamState == nullptr)
        return false;
    const uint64_t decodedSize = DecodedSizeOf(block);
    const uint64_t storedSize = StoredSizeOf(block);
    const uint64_t start = entry.windowStart + entry.window.size();
    if (start >= decodedSize)
        return false;
    // The last window may be shorter: with windows of 100 bytes, a block of 250 would come out as
    // 100, 100 and 50.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kStreamWindowSize, decodedSize - start));

    entry.windowStart = start;
    entry.window.resize_uninitialized(wanted);
    size_t produced = 0;
    while (produced < wanted)
    {
        // New stored bytes are fetched only when the earlier ones are used up, because the fetch
        // overwrites them.
        if (entry.storedConsumed == entry.stored.size() && entry.storedRead < storedSize)
        {
            const size_t piece =
                static_cast<size_t>(std::min<uint64_t>(kStreamWindowSize, storedSize - entry.storedRead));
            entry.stored.resize_uninitialized(piece);
            if (!ReadStored(m_DataOffset + m_Blocks[block].storedOffset + entry.storedRead, piece, entry.stored.data()))
                break;
            entry.storedRead += piece;
            entry.storedConsumed = 0;
        }
        // Both counts go in as limits and come back as the amounts actually used and made.
        size_t consumed = entry.stored.size() - entry.storedConsumed;
        size_t made = wanted - produced;
        // Tells the decoder whether more stored bytes can follow this piece.
        const bool lastPiece = entry.storedRead == storedSize;
        if (!entry.decoder->DecompressStreamPiece(entry.streamState, entry.stored.data() + entry.storedConsumed,
                                                  consumed, entry.window.data() + produced, made, lastPiece))
            break;
        entry.storedConsumed += consumed;
        produced += made;
        if (consumed == 0 && made == 0)
            break; // the decoder is stuck, or the stored data ended early
    }
    // A short window would leave bytes of the caller's buffer unwritten.
    entry.window.resize_uninitialized(produced);
    return produced == wanted;
}

void ArchiveStorageReader::ReleaseEntryState(ArchiveBlockCacheEntry& entry)
{
    if (entry.streamState != nullptr && entry.decoder != nullptr)
        entry.decoder->ReleaseStreamState(entry.streamState);
    // Cleared so that a later release, on reuse or in the destructor, does nothing.
    entry.streamState = nullptr;
}

BlockDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t compressionType)
{
    if (compressionType >= kArchiveCompressionTypeCount)
        return nullptr;
    EngineMutex::AutoLock lock(m_CacheLock);
    // Remembers the attempt, not the result, so a type without a decompressor is asked for only
    // once.
    if (!m_DecompressorAsked[compressionType])
    {
        m_DecompressorAsked[compressionType] = true;
        m_Decompressors[compressionType] = CreateBlockDecompressor(compressionType);
    }
    // All entries of a type share this object and decode outside the lock, so calls on it may
    // overlap. The reader owns it until its destructor.
    return m_Decompressors[compressionType];
}
