// Sequential reads of one 64 MB file (already in the page cache) in 64 KB and 4 KB blocks:
// through the virtual file system (a FileAccessor on a bound entry, and the engine's File
// object) against plain read() on a descriptor. The file system's cost per block is one bound
// handler call on top of the same system call, so the three should stay within 10% of each other.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

namespace
{
const size_t kFileSize = 64u << 20;

std::string s_Folder;
std::string s_Path;

bool CreateTestFile()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/kavri-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    s_Folder = pattern;
    s_Path = s_Folder + "/data.bin";
    const int descriptor = open(s_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 131);
    bool ok = true;
    for (size_t written = 0; ok && written < kFileSize; written += block.size())
        ok = write(descriptor, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    ok = close(descriptor) == 0 && ok;
    // One full read puts the file in the page cache.
    std::vector<char> sink(1 << 20);
    const int reader = open(s_Path.c_str(), O_RDONLY | O_CLOEXEC);
    while (ok && read(reader, sink.data(), sink.size()) > 0)
    {
    }
    close(reader);
    return ok;
}

void RemoveTestFile()
{
    unlink(s_Path.c_str());
    rmdir(s_Folder.c_str());
}

void BM_PlainRead(benchmark::State& state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    std::vector<char> buffer(block);
    for (auto _ : state)
    {
        const int descriptor = open(s_Path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t total = 0;
        ssize_t got;
        while ((got = read(descriptor, buffer.data(), block)) > 0)
            total += static_cast<size_t>(got);
        close(descriptor);
        if (total != kFileSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_FileSystemRead(benchmark::State& state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    std::vector<char> buffer(block);
    const FileSystemEntry entry(s_Path);
    for (auto _ : state)
    {
        FileAccessor file;
        file.Open(entry, kReadPermission);
        size_t total = 0;
        uint64_t got = 0;
        while (file.Read(block, buffer.data(), &got))
            total += got;
        file.Close();
        if (total != kFileSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void BM_FileObjectRead(benchmark::State& state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    std::vector<char> buffer(block);
    for (auto _ : state)
    {
        File file;
        file.Open(s_Path, kReadPermission);
        size_t total = 0;
        size_t got;
        while ((got = file.Read(buffer.data(), block)) > 0)
            total += got;
        file.Close();
        if (total != kFileSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

BENCHMARK(BM_PlainRead)->Arg(64 << 10)->Arg(4 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileSystemRead)->Arg(64 << 10)->Arg(4 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileObjectRead)->Arg(64 << 10)->Arg(4 << 10)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // The runtime comes up as the player brings it up: main thread, memory, then the file system.
    BenchmarkMainThread mainThread;
    CreateFileSystem();
    int result = 1;
    if (CreateTestFile())
        result = RunSelectedBenchmarks(argc, argv);
    else
        std::fprintf(stderr, "could not create the 64 MB test file\n");
    RemoveTestFile();
    DestroyFileSystem();
    return result;
}
