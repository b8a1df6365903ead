// Reading and writing the serialized fields of 100,000 script instances of one class with 8
// fields of mixed kinds (int, float, bool, Vector3, string, Color, long, byte;
// KavriTests.ScriptData.MixedFields), through the script data entry points with a cached
// command list, against a bare loop that moves the same values with mono_field_set_value /
// mono_field_get_value. Goal: within 2x of the bare loop, both ways.
//
// The runtime is started from the test data folder the build stages (KAVRI_MONO_TEST_DATA).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/SerializationCommandCache.h"
#include "Runtime/Mono/Serialization/TransferScriptInstance.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"

using namespace MonoApi;
using namespace ScriptRuntimeCalls;

namespace
{
const size_t kInstanceCount = 100000;

// Shared by all four benchmarks and filled once by SetUpFixture, so both sides of each comparison
// work on the same managed objects and the same bytes.
struct Fixture
{
    MonoClass* klass = nullptr;
    uint32_t instances = 0; // GC handle of the managed array that keeps the instances
    // Indexed in stream order: 0 is the int, 1 the float, 2 the bool, 3 the Vector3, 4 the string,
    // 5 the Color, 6 the long and 7 the byte. The bare loops rely on this order.
    MonoClassField* fields[8] = {};
    // Handed to every TransferScriptInstance call, so the command list can be reused across
    // instances and passes.
    SerializationCommandCacheSlot slot;
    dynamic_array<uint8_t> stored{kMemTempAlloc}; // every instance's fields, written once
};
// Must be set before a benchmark or Instances() runs, as they use it without a null check.
Fixture* s_Fixture = nullptr;

// The instances live in a managed array (the collector may move them); each is fetched from it.
MonoObject* Instance(MonoArray* instances, size_t index)
{
    return *static_cast<MonoObject**>(scripting_array_element_ptr(instances, index, sizeof(void*)));
}

// Resolves the array through its GC handle on each call, because a raw pointer kept across passes
// could go stale if the collector moved the array.
MonoArray* Instances() { return reinterpret_cast<MonoArray*>(scripting_gchandle_get_target(s_Fixture->instances)); }

// Writes the instances back to back in array order, with no index or header of its own between
// them, so a reader must walk them in the same order. Both callers pass an empty buffer.
void WriteAll(dynamic_array<uint8_t>& bytes)
{
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    MonoArray* instances = Instances();
    for (size_t i = 0; i < kInstanceCount; ++i)
        TransferScriptInstance(transfer, Instance(instances, i), s_Fixture->klass, &s_Fixture->slot);
    // Has to come before the caller looks at the buffer: SetUpFixture checks its size right after
    // this returns.
    transfer.GetCachedWriter().FinishWriting();
}

void ScriptDataRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The reader is set up again in each pass because a pass consumes the whole stream. That
        // cost is timed, but spread over 100,000 instances.
        ArrayCacheReader cacher(s_Fixture->stored);
        StreamedBinaryRead<false> transfer;
        CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
        reader.BeginReading(&cacher, 0, s_Fixture->stored.size());
        MonoArray* instances = Instances();
        for (size_t i = 0; i < kInstanceCount; ++i)
            TransferScriptInstance(transfer, Instance(instances, i), s_Fixture->klass, &s_Fixture->slot);
        benchmark::DoNotOptimize(reader.EndReading());
    }
    // Counts instances, not passes, as the other three benchmarks do, so their item rates compare
    // directly.
    state.SetItemsProcessed(int64_t(state.iterations() * kInstanceCount));
}
BENCHMARK(ScriptDataRead)->Unit(benchmark::kMillisecond);

// The same values decoded from the same bytes and set field by field.
void BareFieldSetValue(benchmark::State& state)
{
    MonoClassField* const* fields = s_Fixture->fields;
    for (auto _ : state)
    {
        const uint8_t* at = s_Fixture->stored.data();
        MonoArray* instances = Instances();
        for (size_t i = 0; i < kInstanceCount; ++i)
        {
            MonoObject* instance = Instance(instances, i);
            // For value types the setter takes a pointer to the value and copies from it, so the
            // stored bytes can be passed in place; the cast only drops const.
            FieldSetValue(instance, fields[0], const_cast<uint8_t*>(at));
            FieldSetValue(instance, fields[1], const_cast<uint8_t*>(at + 4));
            FieldSetValue(instance, fields[2], const_cast<uint8_t*>(at + 8));
            // The bool at offset 8 takes one byte and three of padding, which puts the Vector3 at
            // 12 and the string's length at 24.
            FieldSetValue(instance, fields[3], const_cast<uint8_t*>(at + 12));
            int32_t length;
            memcpy(&length, at + 24, 4);
            // A string field takes the reference itself, not a pointer to it. A new managed string
            // is made for each instance in every pass, and that is part of the measured time.
            FieldSetValue(instance, fields[4],
                          scripting_string_new_len(reinterpret_cast<const char*>(at + 28), uint32_t(length)));
            // Steps over the fixed part, the length and the characters rounded up to 4. A length
            // of 5 gives (5 + 3) & ~3 = 8, so the Color starts 36 bytes into the instance.
            at += 28 + ((length + 3) & ~3);
            FieldSetValue(instance, fields[5], const_cast<uint8_t*>(at));
            FieldSetValue(instance, fields[6], const_cast<uint8_t*>(at + 16));
            FieldSetValue(instance, fields[7], const_cast<uint8_t*>(at + 24));
            // 16 bytes of Color, 8 of long and the byte padded to 4 make 28; with the 36 before
            // them that is 64, the start of the next instance.
            at += 28;
        }
        benchmark::DoNotOptimize(at);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kInstanceCount));
}
BENCHMARK(BareFieldSetValue)->Unit(benchmark::kMillisecond);

void ScriptDataWrite(benchmark::State& state)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (auto _ : state)
    {
        // Each pass starts from an empty buffer and so produces one full stream of 6,400,000
        // bytes.
        bytes.clear();
        WriteAll(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kInstanceCount));
}
BENCHMARK(ScriptDataWrite)->Unit(benchmark::kMillisecond);

// The same values read field by field and appended in the same layout.
void BareFieldGetValue(benchmark::State& state)
{
    MonoClassField* const* fields = s_Fixture->fields;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (auto _ : state)
    {
        bytes.clear();
        ArrayCacheWriter cacher(bytes);
        CachedWriter writer;
        writer.BeginWriting(&cacher);
        MonoArray* instances = Instances();
        for (size_t i = 0; i < kInstanceCount; ++i)
        {
            MonoObject* instance = Instance(instances, i);
            // Sized for the largest value copied through it, the 16-byte Color.
            uint8_t value[16];
            FieldGetValue(instance, fields[0], value);
            writer.Write(value, 4);
            FieldGetValue(instance, fields[1], value);
            writer.Write(value, 4);
            FieldGetValue(instance, fields[2], value);
            writer.Write(value, 1);
            // Pads the bool to 4 bytes, matching the offsets BareFieldSetValue reads from.
            writer.Align();
            FieldGetValue(instance, fields[3], value);
            writer.Write(value, 12);
            MonoString* title = nullptr;
            // A reference field yields the reference, so the getter is given the address of the
            // pointer.
            FieldGetValue(instance, fields[4], &title);
            const KavriStr text = scripting_cpp_string_for(title);
            // The length is taken from the converted text, since the stream holds its byte count,
            // which can differ from the managed string's character count.
            const int32_t length = int32_t(text.size());
            writer.Write(&length, 4);
            writer.Write(text.data(), text.size());
            writer.Align();
            FieldGetValue(instance, fields[5], value);
            writer.Write(value, 16);
            FieldGetValue(instance, fields[6], value);
            writer.Write(value, 8);
            FieldGetValue(instance, fields[7], value);
            writer.Write(value, 1);
            writer.Align();
        }
        writer.FinishWriting();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kInstanceCount));
}
BENCHMARK(BareFieldGetValue)->Unit(benchmark::kMillisecond);

bool SetUpFixture()
{
    s_Fixture = new Fixture();
    s_Fixture->klass = MonoManager::FindClassByName("KavriTestScripts.dll", "KavriTests.ScriptData", "MixedFields");
    if (s_Fixture->klass == nullptr)
        return false;
    // The order sets the indices the bare loops use; swapping two names would make them copy the
    // wrong sizes.
    const char* const kNames[8] = {"count", "speed", "active", "position", "title", "tint", "stamp", "level"};
    for (int i = 0; i < 8; ++i)
        s_Fixture->fields[i] = mono_class_get_field_from_name(s_Fixture->klass, kNames[i]);
    MonoArray* instances = scripting_array_new(s_Fixture->klass, kInstanceCount);
    // The handle is taken before the loop allocates, so a collection during the loop cannot
    // reclaim the array.
    s_Fixture->instances = scripting_gchandle_new(reinterpret_cast<MonoObject*>(instances));
    for (size_t i = 0; i < kInstanceCount; ++i)
    {
        MonoObject* instance = mono_object_new(mono_domain_get(), s_Fixture->klass);
        // mono_object_new only allocates zeroed memory; the constructor runs here and gives the
        // fields their initial values.
        RuntimeObjectInit(instance);
        // The array is fetched again for each store, as the allocation above may trigger a
        // collection. The write barrier tells the collector about the new reference.
        WriteBarrierStore(scripting_array_element_ptr(Instances(), i, sizeof(void*)), instance);
    }
    // Needs every array element filled first. The size check below then confirms the 64-byte
    // layout, which holds for titles of 5 to 8 bytes.
    WriteAll(s_Fixture->stored);
    // 4 + 4 + 4 + 12 + (4 + 8) + 16 + 8 + 4 bytes per instance.
    return s_Fixture->stored.size() == kInstanceCount * 64;
}
} // namespace

int main(int argc, char** argv)
{
    // The runtime must be up before SetUpFixture, which looks up a managed class and allocates
    // objects.
    if (!StartScriptingForBenchmark(KAVRI_MONO_TEST_DATA))
        return 1;
    if (!SetUpFixture())
    {
        std::fprintf(stderr, "The benchmark's script class could not be set up\n");
        return 1;
    }
    RunBenchmarksAndExit(argc, argv);
}
