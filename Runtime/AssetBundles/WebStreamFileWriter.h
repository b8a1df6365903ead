#pragma once
// A content stream's writer: it receives the payload in stream order (Feed), turns it into the
// uncompressed data (the LZMA and the plain writers below), reads the directory at the data's
// start and writes each named file into its target folder (memory files under "mem:/", or a
// download-cache folder), while a running CRC-32 covers the file bytes in the order written.
//
// Invariants:
// - Every failure ends as one error text (GetErrorText); the writer then ignores further bytes.
// - A directory entry names one plain path component (not empty, ".", "..", "__lock" or
//   "__info", no "/", "\" or NUL), and its range lies inside the data's 32-bit size: a directory
//   that breaks either is refused, so no file is written outside the target folder.
// - The writer owns what it wrote: destroying it deletes its folder's "__lock", every file it
//   completed and the folder (a cache writer whose folder moved into the cache finds none).
// - The processed size is read by the main thread while the stream's thread writes it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"

enum WebStreamWriterKind
{
    kLzmaToMemory = 0,
    kLzmaToCache = 1,
    kRawToMemory = 2,
    kRawToCache = 3
};

struct WebStreamFileEntry
{
    KavriStr name;
    KavriStr path; // empty until the whole file is written, then the written file's full path
    uint32_t endOffset;
    uint32_t startOffset;
};

class WebStreamFileWriter
{
public:
    explicit WebStreamFileWriter(uint32_t expectedCRC);
    virtual ~WebStreamFileWriter();
    WebStreamFileWriter(const WebStreamFileWriter&) = delete;
    WebStreamFileWriter& operator=(const WebStreamFileWriter&) = delete;

    // Payload bytes in stream order.
    virtual void Feed(const uint8_t* bytes, size_t size) = 0;
    // The end of the payload: checks the CRC and finalises the files.
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    virtual WebStreamWriterKind GetKind() const = 0;
    // The uncompressed data's size, and how much of it has been produced.
    virtual uint32_t GetTotalSize() const = 0;
    virtual uint32_t GetProcessedSize() const = 0;
    virtual void AddFile(const KavriStr& name, uint32_t start, uint32_t end);

    const KavriStr& GetErrorText() const { return errorText; }
    bool HasError() const { return !errorText.empty(); }
    // Readers walk the directory under its mutex.
    std::mutex& GetDirectoryMutex() const { return directoryMutex; }
    const std::vector<WebStreamFileEntry>& GetDirectory() const { return directory; }
    const KavriStr& GetTargetFolder() const { return targetFolder; }

    // The folder of a memory stream: under `base` ("mem:/"), the last component of the first
    // file's name when it is a bundle's ("CAB-", "BuildPlayer-", "CustomAssetBundle-") and free,
    // else the first free "KavriWebStream-<n>" (n from 1 to 9999); empty when none can be made.
    KavriStr MakeMemoryFolderName(const char* base);

protected:
    // Chooses and creates the target folder once the directory is known; false with the error
    // text set when it cannot.
    virtual bool Prepare() = 0;
    // Moves the finished files where they belong; false with the error text set.
    virtual bool Finalize() = 0;

    // The memory kinds' Prepare.
    bool PrepareMemoryFolder();
    // The cache kinds' Prepare and Finalize (CacheFileWriters.cpp): the files are written into
    // a temporary folder under the cache root, which Finalize moves into the current cache as
    // the entry of the URL and version.
    bool PrepareCacheFolder(const KavriStr& cacheURL, const Hash128& versionHash);
    bool FinalizeCacheFolder(const KavriStr& cacheURL, const Hash128& versionHash);
    // A block of uncompressed bytes whose first byte is at uncompressed position `position`.
    void WriteOutput(const uint8_t* block, size_t size, uint32_t position);
    // Passes without an expected CRC; otherwise compares, setting the mismatch text.
    bool CheckCRC();
    // Finish's common checks: not aborted, no error, the directory read, the CRC matches.
    bool FinishChecks();
    void SetErrorText(const KavriStr& text)
    {
        if (errorText.empty())
            errorText = text;
    }

    bool aborted = false;
    bool directoryRead = false;
    KavriStr targetFolder;

private:
    // Parses the directory from the accumulated bytes; false while it is incomplete (or, with
    // `impossible` set, when it never can be).
    bool ReadDirectory(const uint8_t* bytes, size_t size, bool& impossible);
    void StartWritingFiles();
    // Writes the block's share of one entry; false when the entry waits for another file.
    bool WriteEntry(WebStreamFileEntry& entry, const uint8_t* block, size_t size, uint32_t position);
    void CloseOpenFile();

    std::vector<WebStreamFileEntry> directory;
    mutable std::mutex directoryMutex;
    KavriStr errorText;
    uint32_t expectedCRC;
    uint32_t runningCRC;
    std::vector<uint8_t> directoryBytes; // accumulated until the directory is read
    KavriStr openFileName;
    File openFile;
    File lockFile;
    uint64_t bytesWritten = 0;
};

// True when `name` is one plain path component a stream may write into its folder.
bool IsPlainStreamFileName(const KavriStr& name);
