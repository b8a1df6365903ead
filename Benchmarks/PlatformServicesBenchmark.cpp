// Platform services against their plain counterparts:
// - Copying one 256 MB file with the file system's copy (LocalFileSystemHandler::Copy through a bound
//   entry) against the system's "cp --reflink=never" as a whole process and against an
//   in-process copy_file_range loop. Goal: the file system within 1.1x of cp.
// - 10,000 player-preference writes in one batch, then a save and a reload that reads every
//   value back; the counters give the preferences file's size.
// - Reading a damaged preferences file of 256 KB and 1 MB whose every few bytes look like a value
//   header with lengths that fit the file: the work grows linearly with the size (the counters
//   give the positions tried and the bytes checksummed per byte of file).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/Win32/Registry.h"
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"

// Times file copies, a preferences round trip and the parsing of damaged data, all inside one
// temporary folder. main starts the engine services, has CreateSource make the folder and the
// source file, points the preferences store into that folder and only then runs the benchmarks.
// The copy benchmarks share the source and one target path, which each iteration clears outside
// the timed part. Once the run is over, main stops the services and deletes the folder.
extern char** environ;

namespace
{
const size_t kCopySize = 256u << 20;
const int kPreferenceCount = 10000;

// Empty until CreateSource has run; the target, the preferences store and the final clean-up all
// build their paths from it.
std::string s_Folder;
std::string s_Source;

std::string Target() { return s_Folder + "/copy.bin"; }

bool CreateSource()
{
    const char* base = std::getenv("TMPDIR");
    // TMPDIR counts only as an absolute path; unset or relative, it gives way to /tmp. mkdtemp
    // writes the final name over the X characters in place, so it needs the string's own buffer.
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/kavri-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    s_Folder = pattern;
    s_Source = s_Folder + "/source.bin";
    const int descriptor = open(s_Source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    std::vector<char> block(1 << 20);
    bool ok = true;
    // The size is a whole number of 1 MB blocks, so 256 full writes fill it exactly. A short write
    // counts as a failure.
    for (size_t written = 0; ok && written < kCopySize; written += block.size())
    {
        // Fills the file with varying bytes rather than zeros; the byte at offset 1, for example,
        // is 0xBB.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((written + i) * 2654435761u >> 13);
        ok = write(descriptor, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    }
    // close comes first in the condition so that it runs even after a failed write, and an error
    // it reports fails the function too.
    return close(descriptor) == 0 && ok;
}

// The walk in main uses FTW_DEPTH, which reports a folder as FTW_DP after its contents, so rmdir
// finds it already emptied.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0; // remove what can be removed
}

// The result is ignored because the first iteration has no target to remove.
void RemoveTarget() { unlink(Target().c_str()); }

void BM_FileSystemCopy(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveTarget();
        FileSystemEntry source(s_Source), target(Target());
        state.ResumeTiming();
        if (!GetFileSystem().GetLocal().Copy(source, target))
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopySize));
}

void BM_CpProcess(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveTarget();
        std::string target = Target();
        // Makes cp copy the data; a reflink would only share the source's blocks on file systems
        // that support it.
        char program[] = "cp", option[] = "--reflink=never";
        char* arguments[] = {program, option, s_Source.data(), target.data(), nullptr};
        // The timed part covers starting cp and waiting for its end as well as the copy.
        state.ResumeTiming();
        pid_t child = -1;
        int status = 0;
        // posix_spawnp returns an error number rather than -1, hence the comparison with 0. A
        // non-zero status covers both a failing exit code and death by a signal.
        if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0 ||
            waitpid(child, &status, 0) < 0 || status != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopySize));
}

void BM_CopyFileRange(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveTarget();
        state.ResumeTiming();
        const int input = open(s_Source.c_str(), O_RDONLY | O_CLOEXEC);
        // O_EXCL makes the open fail if the target still exists, so RemoveTarget must have run
        // before.
        const int output = open(Target().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        size_t copied = 0;
        // One call may move fewer bytes than asked, so the loop asks for the rest; null offsets
        // make both descriptors advance by themselves. Zero or an error ends it, and the size
        // check after the loop then reports the failure.
        while (copied < kCopySize)
        {
            const ssize_t moved = copy_file_range(input, nullptr, output, nullptr, kCopySize - copied, 0);
            if (moved <= 0)
                break;
            copied += static_cast<size_t>(moved);
        }
        close(input);
        close(output);
        if (copied != kCopySize)
            state.SkipWithError("copy_file_range failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopySize));
}

void BM_PreferencesWriteSaveReload(benchmark::State& state)
{
    PlayerSettings settings;
    settings.companyName = "Kavri Benchmarks";
    settings.productName = "Preferences";
    // Registers the address of a local, so the pointer is reset to null before the function
    // returns.
    SetPlayerSettings(&settings);
    std::vector<KavriStr> keys;
    // The keys are built before the loop, which keeps string building out of the measured time.
    for (int i = 0; i < kPreferenceCount; ++i)
        keys.push_back(KavriStr("Benchmark preference ") + std::to_string(i).c_str());
    int64_t checksum = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Every iteration starts from an empty store, so each write adds a new value.
        PlayerPrefsDeleteAllRegistry();
        state.ResumeTiming();
        {
            // The inner block ends the batch before the save.
            PlayerPrefsBatch batch;
            for (int i = 0; i < kPreferenceCount; ++i)
                PlayerPrefsSetIntRegistry(keys[static_cast<size_t>(i)], i);
        }
        if (!PlayerPrefsSaveRegistry())
            state.SkipWithError("save failed");
        PlayerPrefsReloadRegistry();
        // A key that is missing adds the default 0. A full read adds 49,995,000 per iteration,
        // though the sum only keeps the reads from being optimised away.
        for (int i = 0; i < kPreferenceCount; ++i)
            checksum += PlayerPrefsGetIntRegistry(keys[static_cast<size_t>(i)], 0);
    }
    struct stat status;
    // Has to follow the company and product names set above and the XDG_CONFIG_HOME that main
    // sets; if the file is not found, the counter shows -1.
    const std::string file = s_Folder + "/config/kavri/Software/Kavri Benchmarks/Preferences/.values";
    state.counters["file_bytes"] = stat(file.c_str(), &status) == 0 ? static_cast<double>(status.st_size) : -1.0;
    benchmark::DoNotOptimize(checksum);
    PlayerPrefsDeleteAllRegistry();
    SetPlayerSettings(nullptr);
}

void BM_ReadDamagedPreferencesFile(benchmark::State& state)
{
    // The explicit length matters: without it the string would end at the first zero byte, after
    // five characters.
    std::string contents("KVRG\x02\x00\x00\x00", 8);
    // After the 8-byte start, the same four bytes repeat up to the requested size; both sizes are
    // reached exactly.
    while (contents.size() < static_cast<size_t>(state.range(0)))
        contents.append("\x00\x00\x04\x00", 4);
    std::vector<RegistryNamedValue> values;
    RegistryParseStats stats;
    for (auto _ : state)
    {
        bool damaged = false;
        // Reset for every parse, so the counters describe a single pass however many iterations
        // run.
        stats = RegistryParseStats();
        RegistryParseValuesFile(contents, values, damaged, &stats);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * contents.size()));
    state.counters["candidates_per_byte"] =
        static_cast<double>(stats.candidates) / static_cast<double>(contents.size());
    state.counters["checksummed_per_byte"] =
        static_cast<double>(stats.bytesChecksummed) / static_cast<double>(contents.size());
}
}

// Wall time is needed here: cp works in a child process, whose processor time is not counted as
// this one's.
BENCHMARK(BM_FileSystemCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFileRange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreferencesWriteSaveReload)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two sizes, so that per-byte counters staying level between them show linear work.
BENCHMARK(BM_ReadDamagedPreferencesFile)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    CreateFileSystem();
    if (!CreateSource())
    {
        std::fprintf(stderr, "cannot write the source file\n");
        return 1;
    }
    // The preferences go to a store inside the benchmark's folder, not the user's.
    setenv("XDG_CONFIG_HOME", (s_Folder + "/config").c_str(), 1);

    const int result = RunSelectedBenchmarks(argc, argv);

    DestroyFileSystem();
    RunStaticCleanups();
    GetMemoryManager().ThreadCleanup();
    // Runs after everything that uses the folder has stopped. FTW_PHYS keeps the walk from
    // following symbolic links out of it.
    nftw(s_Folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return result;
}
