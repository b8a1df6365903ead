// Loading a scene file of 100,000 small objects through the persistent manager: open the file,
// produce and read every object, then register and awake them queue by queue. Two ways in: a
// level load (preallocated scene IDs, the objects moved into an awakening queue) and an asset
// file load (every object mapped to its own persistent ID and integrated).
//
// The baseline does the least any loader must: read the same bytes from disk (page cache) and
// construct the same number of objects. The goal is that loading costs at most 3x the baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"

constexpr int kClassIDSceneBenchObject = 286;

// A small scene object: a name, a few numbers and a reference to another object.
class SceneBenchObject : public NamedObject
{
    REGISTER_CLASS(SceneBenchObject, NamedObject)
    DECLARE_OBJECT_SERIALIZE(SceneBenchObject)

public:
    SceneBenchObject(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode) override { s_AwakeCount++; }

    int m_Layer = 0;
    float m_Position[3] = {0, 0, 0};
    PPtr<Object> m_Parent;

    static size_t s_AwakeCount;
};

size_t SceneBenchObject::s_AwakeCount = 0;

template<class TransferFunction> void SceneBenchObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Position[0], "x");
    transfer.Transfer(m_Position[1], "y");
    transfer.Transfer(m_Position[2], "z");
    transfer.Transfer(m_Parent, "m_Parent");
}

IMPLEMENT_REGISTER_CLASS(SceneBenchObject)
IMPLEMENT_OBJECT_SERIALIZE(SceneBenchObject)

namespace
{
const int kObjectCount = 100000;

std::string s_Folder;
const char* const kLevelName = "level0";
size_t s_FileSize = 0;

bool WriteSceneFile()
{
    SerializedFileWriter writer;
    std::vector<SceneBenchObject*> objects;
    objects.reserve(kObjectCount);
    for (int i = 0; i < kObjectCount; i++)
    {
        SceneBenchObject* object = static_cast<SceneBenchObject*>(Object::Produce(ClassID(SceneBenchObject)));
        object->SetName(i % 2 == 0 ? "Cube" : "Light");
        object->m_Layer = i % 32;
        object->m_Position[0] = float(i);
        object->m_Parent = i > 0 ? objects[size_t(i - 1) / 2] : nullptr;
        objects.push_back(object);
        writer.AddObject(*object, i + 1);
    }
    const bool written = writer.WriteToFile(s_Folder + "/" + kLevelName, 14, kLittleEndian);
    for (SceneBenchObject* object : objects)
        DestroySingleObject(object);
    s_FileSize = size_t(GetFileLength(s_Folder + "/" + kLevelName));
    return written;
}

bool SetUpEngine()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RunStaticInitializers();
    RegisterSerializationCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    SceneBenchObject::RegisterClass();
    Object::InitializeAllClasses();
    CreateFileSystem();

    std::string pattern = "/tmp/kavri-sceneload-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    s_Folder = pattern;
    SetCurrentDirectoryPath(s_Folder);
    CreatePersistentManager(2);
    return WriteSceneFile();
}

void TearDownEngine()
{
    CleanupPersistentManager();
    std::remove((s_Folder + "/" + kLevelName).c_str());
    rmdir(s_Folder.c_str());
    ClearCurrentDirectory();
    DestroyFileSystem();
    RunStaticCleanups();
}

void DestroyAll(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        DestroySingleObject(Object::IDToPointer(id));
}

void ReportRates(benchmark::State& state)
{
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjectCount) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB/s"] =
        benchmark::Counter(double(s_FileSize) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// The level path: preallocated scene IDs, every object moved into one awakening queue,
// registered under one lock and awoken.
void BM_LoadLevelAndAwake(benchmark::State& state)
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<int32_t> ids(kObjectCount);
    double readSeconds = 0;
    for (auto _ : state)
    {
        SceneBenchObject::s_AwakeCount = 0;
        const auto start = std::chrono::steady_clock::now();
        if (manager.LoadFileCompletelyThreaded(kLevelName, nullptr, nullptr, -1, true, nullptr) != 0)
        {
            state.SkipWithError("the level did not load");
            return;
        }
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        manager.MoveActivationMapToQueue(queue);
        queue.RegisterInstanceIDs();
        queue.AwakeAllLoadedFromFile();

        state.PauseTiming();
        if (SceneBenchObject::s_AwakeCount != size_t(kObjectCount))
            state.SkipWithError("not every object was awoken");
        ids.clear();
        for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(AwakeFromLoadQueue::kAssetQueue))
            ids.push_back(item.instanceID);
        DestroyAll(ids);
        manager.UnloadStream(kLevelName, true);
        state.ResumeTiming();
    }
    ReportRates(state);
    // The share spent producing and reading (the loading thread's part); the rest is the main
    // thread's registering and awakening.
    state.counters["read ms"] = benchmark::Counter(readSeconds * 1e3 / double(state.iterations()));
}

// The asset path: every object mapped to a persistent ID, loaded and integrated.
void BM_LoadAssetFileAndAwake(benchmark::State& state)
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<int32_t> ids;
    for (auto _ : state)
    {
        SceneBenchObject::s_AwakeCount = 0;
        if (manager.LoadFileCompletely(kLevelName) != 0)
        {
            state.SkipWithError("the file did not load");
            return;
        }

        state.PauseTiming();
        if (SceneBenchObject::s_AwakeCount != size_t(kObjectCount))
            state.SkipWithError("not every object was awoken");
        std::set<int32_t> loaded;
        manager.GetLoadedInstanceIDsAtPath(kLevelName, loaded);
        ids.assign(loaded.begin(), loaded.end());
        DestroyAll(ids);
        manager.UnloadStream(kLevelName, true);
        manager.ForgetFileMappings(kLevelName);
        state.ResumeTiming();
    }
    ReportRates(state);
}

// Baseline: the file's bytes read from disk, and as many objects constructed.
void BM_BaselineReadBytesAndConstruct(benchmark::State& state)
{
    std::vector<uint8_t> bytes(s_FileSize);
    std::vector<Object*> objects(kObjectCount);
    const std::string path = s_Folder + "/" + kLevelName;
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        {
            if (file != nullptr)
                std::fclose(file);
            state.SkipWithError("the file could not be read");
            return;
        }
        std::fclose(file);
        for (int i = 0; i < kObjectCount; i++)
            objects[size_t(i)] =
                Object::Produce(ClassID(SceneBenchObject), 2 * (i + 1), kMemBaseObject, kCreationFromLoadingThread);
        benchmark::DoNotOptimize(objects.data());

        state.PauseTiming();
        for (Object* object : objects)
        {
            DetachObjectBeforeDelete(object);
            DeleteDetachedObject(object);
        }
        state.ResumeTiming();
    }
    ReportRates(state);
}

BENCHMARK(BM_BaselineReadBytesAndConstruct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadLevelAndAwake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAssetFileAndAwake)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (!SetUpEngine())
    {
        std::fprintf(stderr, "could not write the scene file\n");
        return 1;
    }
    std::printf("scene file: %d objects, %zu bytes\n", kObjectCount, s_FileSize);
    const int result = RunSelectedBenchmarks(argc, argv);
    TearDownEngine();
    return result;
}
