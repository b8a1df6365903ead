#pragma once
// What every fuzz target shares: the runtime brought up once per process the way the player
// brings it up without graphics (memory manager, start-up registry, file system, class
// registry, read thread), the console silenced, a scratch folder, and a scope that destroys
// every object made while it lived.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

class MonoManager;
class Object;
class TypeTree;

namespace KavriFuzz
{
// Brings the runtime up; later calls do nothing.
void StartRuntime();

// Starts the managed runtime once, from the fuzz targets' scripting data folder (the runtime
// shim, the engine assembly and the script classes of KavriFuzzScripts.dll), as the player
// starts it before it loads the global managers, with the internal calls of the managed API;
// later calls do nothing.
void StartScriptingRuntime();
// A scripting manager, made once, that has loaded the engine assembly and KavriFuzzScripts.dll,
// in the manager context.
MonoManager& FuzzScriptingManager();
// A class of the fuzz scripts (namespace KavriTests.ScriptData); null when there is none.
MonoClass* FuzzScriptClass(const char* name);
// The folder the runtime was started from.
const char* ScriptingDataFolder();

// A folder of this process for the files an input is written to.
const std::string& ScratchFolder();
// Writes the bytes to the path (through the operating system).
void WriteFile(const std::string& path, const uint8_t* data, size_t size);

// Reads an object's stored data from the bytes as a file would: streamed in the one byte order or
// the other, or checked through a type tree (the object's own when none is given).
void ReadObjectStreamed(Object& object, const dynamic_array<uint8_t>& bytes, bool swapped,
                        TransferInstructionFlags flags = kNoTransferInstructionFlags);
void ReadObjectThroughTree(Object& object, const dynamic_array<uint8_t>& bytes, bool swapped,
                           const TypeTree* stored = nullptr,
                           TransferInstructionFlags flags = kNoTransferInstructionFlags);

// Destroys, when it ends, every object made since it began: game objects through the
// high-level destruction (which takes their components and children along), then whatever is
// left one by one.
class ObjectScope
{
public:
    ObjectScope();
    ~ObjectScope();
    ObjectScope(const ObjectScope&) = delete;
    ObjectScope& operator=(const ObjectScope&) = delete;

private:
    std::vector<int> m_Existing; // sorted instance IDs
};
} // namespace KavriFuzz
