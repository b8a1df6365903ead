// One input is the bytes of a content stream as they arrive over the network: the first byte
// chooses where the input is cut into two feeds and whether a CRC is expected; the rest is the
// stream ("KavriWeb" or "KavriRaw" with its header, directory and files). The stream is fed,
// waited for, its levels and progress read, and every file it wrote read back; then it is
// released, which deletes its files. The same bytes are also read as a download-cache entry's
// "__info" text.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>
#include "Runtime/AssetBundles/CacheInfoFiles.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    KavriFuzz::StartRuntime();
    {
        uint64_t time = 0;
        std::vector<KavriStr> names;
        ParseEntryInfo(KavriStr(reinterpret_cast<const char*>(data), size), &time, &names);
    }
    const uint8_t mode = data[0];
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;
    const size_t cut = streamSize * (mode & 0x7F) / 127;

    WebStream* received = new WebStream((mode & 0x80) != 0 ? 0x1234567u : 0u);
    received->Retain();
    received->FeedData(stream, cut, false);
    received->FeedData(stream + cut, streamSize - cut, true);
    received->WaitUntilDone();
    received->IsDone();
    received->GetProgress();
    if (WebStreamFileWriter* writer = received->GetWriter())
    {
        std::lock_guard<std::mutex> lock(writer->GetDirectoryMutex());
        for (const WebStreamFileEntry& entry : writer->GetDirectory())
        {
            KavriStr contents;
            if (!entry.path.empty())
                ReadStringFromFile(contents, entry.path);
        }
    }
    received->Release();
    return 0;
}

KAVRI_FUZZ_TARGET(ContentStreamFuzzer, nullptr, TestOneInput);
