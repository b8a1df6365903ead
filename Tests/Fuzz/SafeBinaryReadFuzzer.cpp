// One input is an object stored under a type tree of its own, read by checked reading into an
// engine object the way a serialized file reads an object whose stored layout differs: a byte
// chooses the class and the byte order, a 32-bit length the tree (flat form), the rest is the
// object's data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
// Classes whose transfer bodies cover the field kinds: strings, arrays, maps, pointers, math
// types, nested structures.
const int kClasses[] = {ClassID(GameObject),    ClassID(Transform),   ClassID(RectTransform),   ClassID(PlayerSettings),
                        ClassID(TagManager),    ClassID(TimeManager), ClassID(QualitySettings), ClassID(PreloadData),
                        ClassID(BuildSettings), ClassID(InputManager)};
}

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int classID = kClasses[(data[0] & 0x7f) % (sizeof(kClasses) / sizeof(kClasses[0]))];
    const bool swap = (data[0] & 0x80) != 0;
    uint32_t treeSize;
    std::memcpy(&treeSize, data + 1, 4);
    data += 5;
    size -= 5;
    if (treeSize > size)
        return 0;

    TypeTree tree;
    const uint8_t* position = data;
    if (!ReadTypeTree(tree, position, data + treeSize, 14, false))
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + treeSize, data + size);

    Object* object = Object::Produce(classID);
    if (object == nullptr)
        return 0;
    {
        ArrayCacheReader reader(bytes);
        SafeBinaryRead transfer;
        const TransferInstructionFlags flags = swap ? kConvertEndianess : kNoTransferInstructionFlags;
        CachedReader& cache = transfer.Init(tree.Root(), 0, bytes.size(), flags, kMemTempAlloc);
        cache.BeginReading(&reader, 0, bytes.size());
        object->Reset();
        object->VirtualRedirectTransfer(transfer);
        cache.EndReading();
    }
    DestroySingleObject(object);
    return 0;
}

KAVRI_FUZZ_TARGET(SafeBinaryReadFuzzer, InitializeTarget, TestOneInput);
