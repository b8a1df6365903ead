// One input is one container file (stream or archive): opened, mounted under "archive:/",
// listed, and every contained file read through the file system and through the read thread;
// then unmounted and deleted, and the same name mounted again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "Runtime/SerializationTransfer/FileSystem/ArchiveRedirectFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
// Reading is bounded so that a valid container of large files does not stall the campaign.
const uint64_t kMaxBytesPerFile = 1 << 20;
const size_t kMaxFiles = 64;

void ReadEverything(const FileEntryInfoList& listing)
{
    static char buffer[64 * 1024];
    size_t files = 0;
    for (const FileEntryInfo& info : listing)
    {
        if (info.isDirectory || ++files > kMaxFiles)
            continue;
        File file;
        if (!file.Open(info.path, kReadPermission))
            continue;
        const uint64_t length = file.GetFileLength();
        for (uint64_t at = 0; at < length && at < kMaxBytesPerFile; at += sizeof(buffer))
        {
            if (file.ReadAt(int64_t(at), buffer, sizeof(buffer)) == 0)
                break;
        }
        file.Close();

        AsyncReadCommand command;
        command.filePath = info.path;
        command.buffer = buffer;
        command.size = static_cast<uint32_t>(length < sizeof(buffer) ? length : sizeof(buffer));
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
    }
}

void MountAndRead(const std::string& path)
{
    std::unique_ptr<ArchiveStorageReader> reader(new ArchiveStorageReader());
    if (!reader->Open(path))
        return;
    reader->SetName("CAB-fuzz/");
    GetArchiveFileSystemHandler().AddArchive(reader.get());
    FileEntryInfoList listing;
    GetFileSystem().Enumerate("archive:/CAB-fuzz", listing, true, 0);
    ReadEverything(listing);
    GetArchiveFileSystemHandler().RemoveArchive(reader.get());
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = KavriFuzz::ScratchFolder() + "/input.archive";
    KavriFuzz::WriteFile(path, data, size);
    // Twice under one name: the second mount must not meet anything of the first.
    MountAndRead(path);
    MountAndRead(path);
    DestroyArchiveFileSystemHandler();
    return 0;
}

KAVRI_FUZZ_TARGET(ArchiveFuzzer, InitializeTarget, TestOneInput);
