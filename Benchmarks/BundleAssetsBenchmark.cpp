// Loading 1,000 small assets (text assets of 64 bytes) by path from an uncompressed bundle file:
// mount the archive, open its serialized file, find the index, load each asset through its
// container entry and preload range, then unload the bundle with its objects. The anchor reads the
// same serialized file (without the archive) through the persistent manager, each object by its
// local identifier, and unloads it the same way. The goal is that the bundle costs at most 1.3x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleAssetLoading.h"
#include "Runtime/AssetBundles/AssetBundleClasses.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundleUnloading.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Measures what a bundle adds to loading 1,000 small text assets. SetUpEngine starts the engine
// parts and writes one serialized file twice into a temporary folder, plain and wrapped in an
// archive. One benchmark loads the assets by path through the bundle, the other by local
// identifier through the persistent manager. Both unload everything at the end of a pass, so that
// the next one reads the file again. TearDownEngine then removes the files and shuts the engine
// down.
const int kAssetCount = 1000;
const char* const kPlainFileName = "assets.file";
const char* const kBundleFileName = "assets.bundle";

std::string s_BundleFolder;
// Holds the full paths from AssetPath, not the short names. WriteFiles fills it, and the bundle
// benchmark looks each one up.
std::vector<KavriStr> s_AssetNames;

// The asset's name, and its path as the game builder keys it (scripts may give either).
std::string AssetName(int index) { return "asset" + std::to_string(index); }
std::string AssetPath(int index) { return "assets/notes/" + AssetName(index) + ".txt"; }

// One serialized file: the index at local identifier 1, the text assets from 2 on.
bool WriteFiles()
{
    SerializedFileWriter writer;
    // Keeps every produced object so that all of them can be destroyed once the file is encoded.
    std::vector<Object*> made;
    AssetBundle* index = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
    index->m_AssetBundleName = "benchmark";
    made.push_back(index);
    for (int i = 0; i < kAssetCount; ++i)
    {
        TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
        asset->SetName(AssetName(i).c_str());
        // The text is 64 copies of one letter that cycles through the alphabet: asset 0 holds a,
        // asset 27 holds b.
        asset->SetScriptDontDirty(KavriStr(64, char('a' + i % 26)));
        made.push_back(asset);
        AssetInfo info;
        // Each asset preloads just itself. preloadIndex must be the position its pointer gets in
        // m_PreloadTable, which holds because one entry is pushed for each i.
        info.preloadIndex = i;
        info.preloadSize = 1;
        info.asset = PPtr<Object>(asset);
        index->m_PreloadTable.push_back(PPtr<Object>(asset));
        index->m_Container.insert({KavriStr(AssetPath(i).c_str()), info});
        if (i == 0)
            index->m_MainAsset = info;
        // Identifier 1 belongs to the index, so asset i gets i + 2. The plain benchmark relies on
        // the same sum.
        writer.AddObject(*asset, i + 2);
        s_AssetNames.push_back(AssetPath(i).c_str());
    }
    // The index is added last, when its preload table and container are complete.
    writer.AddObject(*index, 1);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const bool encoded = writer.Write(bytes, 14, kLittleEndian);
    // The objects go before any benchmark runs, and also when encoding failed, so the loads have
    // to make new ones from the files.
    for (Object* object : made)
        DestroySingleObject(object);
    if (!encoded)
        return false;
    const std::string contents(bytes.begin(), bytes.end());
    // The archive wraps the very bytes of the plain file, so the two benchmarks differ only in how
    // they reach them.
    const ContentStreamWriter::Bytes bundle = ContentStreamWriter::MakeStream({{"CAB-benchmark", contents}}, false);
    return WriteBytesToFile(contents.data(), contents.size(), s_BundleFolder + "/" + kPlainFileName) &&
           WriteBytesToFile(bundle.data(), bundle.size(), s_BundleFolder + "/" + kBundleFileName);
}

bool SetUpEngine()
{
    // The order matters here: the thread and memory set-up come first, classes are registered
    // before InitializeAllClasses, and the file system and persistent manager exist before
    // WriteFiles needs them.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RunStaticInitializers();
    RegisterSerializationCoreClasses();
    RegisterAssetBundleClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    CreateFileSystem();
    std::string pattern = "/tmp/kavri-bundleassets-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
    // the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    s_BundleFolder = pattern;
    // The plain benchmark opens its file by bare name, which is looked up in this folder.
    SetCurrentDirectoryPath(s_BundleFolder);
    CreatePersistentManager(2);
    return WriteFiles();
}

void TearDownEngine()
{
    // The persistent manager goes before the files and the file system it works with. Both files
    // must be gone before rmdir, which removes only an empty folder.
    CleanupPersistentManager();
    std::remove((s_BundleFolder + "/" + kPlainFileName).c_str());
    std::remove((s_BundleFolder + "/" + kBundleFileName).c_str());
    rmdir(s_BundleFolder.c_str());
    ClearCurrentDirectory();
    DestroyFileSystem();
    RunStaticCleanups();
}

void ReportRate(benchmark::State& state)
{
    // kIsRate divides the total by the elapsed time, which is wall time here because both
    // benchmarks use UseRealTime.
    state.counters["assets/s"] =
        benchmark::Counter(double(kAssetCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BundleLoads1000Assets(benchmark::State& state)
{
    const AssetTypeFilter anyType = [](Object&) { return true; };
    const KavriStr path = KavriStr((s_BundleFolder + "/" + kBundleFileName).c_str());
    for (auto _ : state)
    {
        AssetBundle* bundle = LoadAssetBundleFromFile(path);
        if (bundle == nullptr)
        {
            state.SkipWithError("the bundle did not load");
            // SkipWithError does not leave the function, and there is no bundle to go on with.
            return;
        }
        int loaded = 0;
        for (const KavriStr& name : s_AssetNames)
            loaded += LoadAsset(*bundle, name, anyType) != nullptr ? 1 : 0;
        // Here the pass goes on after an error, so the bundle is still unloaded.
        if (loaded != kAssetCount)
            state.SkipWithError("an asset did not load");
        // With true the loaded assets go as well. Otherwise the next pass could find them still in
        // memory.
        UnloadAssetBundle(*bundle, true);
    }
    ReportRate(state);
}

void BM_PlainFileLoads1000Assets(benchmark::State& state)
{
    PersistentManager& manager = GetPersistentManager();
    const KavriStr path = kPlainFileName;
    for (auto _ : state)
    {
        int loaded = 0;
        for (int i = 0; i < kAssetCount; ++i)
            loaded += PPtrToObject(manager.GetInstanceIDFromPathAndFileID(path, i + 2)) != nullptr ? 1 : 0;
        if (loaded != kAssetCount)
            state.SkipWithError("an object did not load");
        // The identifiers are gathered into a set first, so destroying objects does not disturb
        // the walk over them.
        std::set<int32_t> ids;
        manager.GetLoadedInstanceIDsAtPath(path, ids);
        for (const int32_t id : ids)
            DestroySingleObject(Object::IDToPointer(id));
        // Closing the stream and dropping the file's mappings makes the next pass open the file
        // and map its objects afresh, as the bundle side does.
        manager.UnloadStream(path, true);
        manager.ForgetFileMappings(path);
    }
    ReportRate(state);
}

BENCHMARK(BM_PlainFileLoads1000Assets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BundleLoads1000Assets)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (!SetUpEngine())
    {
        std::fprintf(stderr, "could not write the bundle's files\n");
        return 1;
    }
    const int result = RunSelectedBenchmarks(argc, argv);
    TearDownEngine();
    return result;
}
