// The content stream writer's common part: the directory, writing the named files, the CRC.
#include "Runtime/AssetBundles/WebStreamFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

namespace
{
const char kDirectoryError[] = "Invalid Kavri Web File (Can't read Directory).";
// The least a directory entry takes: an empty name's zero byte, an offset and a size.
const uint64_t kSmallestEntryBytes = 9;

uint32_t ReadBigEndianU32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Matches a marker anywhere in the component, not only at its start.
bool NameHasBundlePrefix(const KavriStr& component)
{
    return component.find("CAB-") != KavriStr::npos || component.find("BuildPlayer-") != KavriStr::npos ||
           component.find("CustomAssetBundle-") != KavriStr::npos;
}

// Neither a file nor a folder may already have this path, so an existing folder is not reused.
bool MakeFreeFolder(const KavriStr& path)
{
    return !IsFileCreated(path) && !IsDirectoryCreated(path) && CreateDirectoryAtPath(path);
}
}

// "__lock" is refused because the writer keeps its own lock file under that name in the same
// folder.
bool IsPlainStreamFileName(const KavriStr& name)
{
    if (name.empty() || name == "." || name == ".." || name == "__lock" || name == "__info")
        return false;
    // A NUL would end the name early wherever it becomes a path ("..\0x" would be "..").
    return name.find_first_of(KavriStr("/\\\0", 3)) == KavriStr::npos;
}

WebStreamFileWriter::WebStreamFileWriter(uint32_t expected) : expectedCRC(expected), runningCRC(kCRC32Start)
{
    directoryBytes.reserve(1024);
}

WebStreamFileWriter::~WebStreamFileWriter()
{
    // A writer that failed before its folder was made, or whose folder has been moved away, has
    // nothing to delete here.
    if (targetFolder.empty() || !IsDirectoryCreated(targetFolder))
        return;
    // Both files are closed before their paths are deleted, as some platforms refuse to delete an
    // open file.
    CloseOpenFile();
    lockFile.Close();
    DeleteFileOrDirectory(AppendPathName(targetFolder, "__lock"));
    {
        std::lock_guard<std::mutex> lock(directoryMutex);
        for (const WebStreamFileEntry& entry : directory)
        {
            if (!entry.path.empty())
                DeleteFileOrDirectory(entry.path);
        }
    }
    DeleteFileOrDirectory(targetFolder);
}

void WebStreamFileWriter::AddFile(const KavriStr& name, uint32_t start, uint32_t end)
{
    // The fields are filled in declaration order, where the end offset comes before the start.
    // ReadDirectory already holds the directory mutex, which is not recursive, so it must not be
    // locked again here.
    directory.push_back(WebStreamFileEntry{name, KavriStr(), end, start});
}

// Each attempt parses from the first byte again, so the entries of an earlier, incomplete attempt
// are dropped first. An incomplete directory sets the error text too, and WriteOutput clears it;
// `impossible` is what makes the failure last.
bool WebStreamFileWriter::ReadDirectory(const uint8_t* bytes, size_t size, bool& impossible)
{
    std::lock_guard<std::mutex> lock(directoryMutex);
    directory.clear();
    impossible = false;
    if (size < 4)
    {
        SetErrorText(kDirectoryError);
        return false;
    }
    const uint32_t count = ReadBigEndianU32(bytes);
    // A directory without entries is valid and complete after its 4 bytes.
    if (count == 0)
        return true;
    // A directory larger than the whole data can never be read: fail now rather than keep
    // every later byte in the accumulation buffer.
    if (4 + uint64_t(count) * kSmallestEntryBytes > GetTotalSize())
    {
        // With 80 bytes of data in total, a count of 10 needs at least 4 + 90 = 94 bytes and ends
        // here.
        impossible = true;
        SetErrorText(kDirectoryError);
        return false;
    }
    size_t at = 4;
    for (uint32_t index = 0; index < count; ++index)
    {
        // When the previous entry ended exactly at the last byte, the search covers zero bytes and
        // finds nothing, which counts as incomplete.
        const void* zero = std::memchr(bytes + at, 0, size - at);
        if (zero == nullptr)
        {
            SetErrorText(kDirectoryError);
            return false;
        }
        const size_t nameEnd = size_t(static_cast<const uint8_t*>(zero) - bytes);
        // The zero byte lies inside the bytes, so the subtraction cannot wrap. With it at 10, the
        // two numbers fill 11 to 18 and the size must be at least 19.
        if (size - nameEnd - 1 < 8)
        {
            SetErrorText(kDirectoryError);
            return false;
        }
        const KavriStr name(reinterpret_cast<const char*>(bytes + at), nameEnd - at);
        const uint32_t offset = ReadBigEndianU32(bytes + nameEnd + 1);
        const uint32_t length = ReadBigEndianU32(bytes + nameEnd + 5);
        // Complete entries that no stream may hold: a name that leaves the folder, or a range
        // past the data's 32-bit size.
        if (!IsPlainStreamFileName(name) || uint64_t(offset) + length > GetTotalSize())
        {
            impossible = true;
            SetErrorText(kDirectoryError);
            return false;
        }
        // The end cannot wrap, because the check above compared the same sum in 64 bits with the
        // 32-bit total size.
        AddFile(name, offset, offset + length);
        // Skips the zero byte and two 4-byte numbers: a name "a" at 4 has its zero byte at 5 and
        // its numbers at 6 and 10, so the next entry starts at 14.
        at = nameEnd + 9;
    }
    return true;
}

bool WebStreamFileWriter::PrepareMemoryFolder()
{
    GetFileSystem().MountMemoryFileSystem();
    targetFolder = MakeMemoryFolderName("mem:/");
    if (targetFolder.empty())
    {
        SetErrorText("Couldn't create cache directory!");
        return false;
    }
    return true;
}

KavriStr WebStreamFileWriter::MakeMemoryFolderName(const char* base)
{
    if (!directory.empty())
    {
        const KavriStr component = GetLastPathNameComponent(directory.front().name);
        if (NameHasBundlePrefix(component))
        {
            // Joined without a separator, so `base` has to end in one, as "mem:/" does.
            const KavriStr candidate = KavriStr(base) + component;
            if (MakeFreeFolder(candidate))
                return candidate;
        }
    }
    for (int number = 1; number <= 9999; ++number)
    {
        char component[32];
        std::snprintf(component, sizeof(component), "KavriWebStream-%d", number);
        const KavriStr candidate = AppendPathName(base, component);
        if (MakeFreeFolder(candidate))
            return candidate;
    }
    return KavriStr();
}

void WebStreamFileWriter::StartWritingFiles()
{
    // Set before Prepare, so that a failed Prepare does not lead to the directory being read
    // again; the error text it left makes FinishChecks fail.
    directoryRead = true;
    // Assigning a new vector drops the old storage, while clear() would keep its capacity.
    directoryBytes = std::vector<uint8_t>();
    if (!Prepare())
        return;
    SetFileFlags(targetFolder, kFileFlagTemporary | kFileFlagDontIndex, kFileFlagTemporary | kFileFlagDontIndex);
    // The lock file stays open while the files are written; the destructor closes it before
    // deleting it.
    lockFile.Open(AppendPathName(targetFolder, "__lock"), kWritePermission);
    runningCRC = kCRC32Start;
}

void WebStreamFileWriter::WriteOutput(const uint8_t* block, size_t size, uint32_t position)
{
    if (!directoryRead)
    {
        directoryBytes.insert(directoryBytes.end(), block, block + size);
        // ReadDirectory sets a text for a merely incomplete directory as well, so the state before
        // the call decides whether that text may be cleared again.
        const bool hadError = HasError();
        bool impossible = false;
        if (!ReadDirectory(directoryBytes.data(), directoryBytes.size(), impossible))
        {
            // An incomplete directory is no error: keep accumulating.
            if (!hadError && !impossible)
                errorText.clear();
            return;
        }
        // The block that completes the directory may also hold the first file bytes, so it goes on
        // to the loop below instead of ending here.
        StartWritingFiles();
        if (HasError())
            return;
    }

    // Files are written one at a time; an entry that overlaps the open one waits for a later
    // pass, and a pass that writes nothing ends the block (overlapping entries cannot loop).
    std::vector<bool> written(directory.size(), false);
    bool skipped = true;
    bool progressed = true;
    while (skipped && progressed)
    {
        skipped = false;
        progressed = false;
        for (size_t index = 0; index < directory.size(); ++index)
        {
            WebStreamFileEntry& entry = directory[index];
            // An entry that starts just where the block ends still counts. An empty entry needs
            // this: one at 100 is created by the block from 0 to 100, as the next block, at 100,
            // is already past its end.
            if (written[index] || uint64_t(position) + size < entry.startOffset || position >= entry.endOffset)
                continue;
            if (!openFileName.empty() && openFileName != entry.name)
            {
                // Suppose the file for 100 to 200 is open and an earlier entry in the directory
                // covers 200 to 250. A block from 150 to 250 skips that entry, completes the open
                // file, and writes the entry in the second pass.
                skipped = true;
                continue;
            }
            if (WriteEntry(entry, block, size, position))
            {
                written[index] = true;
                progressed = true;
            }
        }
    }
}

bool WebStreamFileWriter::WriteEntry(WebStreamFileEntry& entry, const uint8_t* block, size_t size, uint32_t position)
{
    const KavriStr path = AppendPathName(targetFolder, entry.name);
    if (openFileName.empty())
    {
        if (!openFile.Open(path, kWritePermission))
        {
            SetErrorText("Couldn't open the cache file!");
            return true; // handled: the next entry may still be written
        }
        openFileName = entry.name;
    }
    // An entry from 100 to 250 meets a block of 100 bytes at 64: block offset 36, file offset 0,
    // length 64. The next block, at 164, gives block offset 0, file offset 64 and length 86, which
    // reaches the entry's 150 bytes and closes the file. The caller's range test keeps both
    // subtractions in the length from wrapping.
    const uint64_t entrySize = entry.endOffset - entry.startOffset;
    const uint64_t blockOffset = entry.startOffset > position ? entry.startOffset - position : 0;
    const uint64_t fileOffset = position > entry.startOffset ? position - entry.startOffset : 0;
    const uint64_t length = std::min<uint64_t>(entrySize - fileOffset, size - blockOffset);
    if (!openFile.WriteAt(int64_t(fileOffset), block + blockOffset, size_t(length)))
    {
        SetErrorText("Couldn't write to the cache file!");
        return true;
    }
    bytesWritten += length;
    // Bytes outside every entry do not enter the CRC, and bytes shared by overlapping entries
    // enter it once for each entry written.
    if (expectedCRC != 0)
        runningCRC = CRC32Update(runningCRC, block + blockOffset, size_t(length));
    if (fileOffset + length >= entrySize)
    {
        // The path is set last and under the mutex, so a non-empty path means that the file is
        // complete and closed.
        CloseOpenFile();
        std::lock_guard<std::mutex> lock(directoryMutex);
        entry.path = path;
    }
    return true;
}

void WebStreamFileWriter::CloseOpenFile()
{
    openFile.Close();
    openFileName.clear();
}

bool WebStreamFileWriter::CheckCRC()
{
    if (expectedCRC == 0)
        return true;
    const uint32_t computed = CRC32Finish(runningCRC);
    if (computed == expectedCRC)
        return true;
    char text[160];
    std::snprintf(text, sizeof(text),
                  "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                  expectedCRC, computed);
    SetErrorText(text);
    return false;
}

bool WebStreamFileWriter::FinishChecks()
{
    // An abort fails here without setting a text of its own.
    if (aborted || HasError())
        return false;
    // The whole data arrived yet its directory never could be read: a failure, not an empty
    // stream.
    if (!directoryRead)
    {
        SetErrorText(kDirectoryError);
        return false;
    }
    return CheckCRC();
}
