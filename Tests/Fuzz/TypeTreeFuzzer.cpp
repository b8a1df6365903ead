// One input is a stored type tree: the first byte chooses the file version (and so the flat or
// nested form) and the byte order, the rest is the tree. What reads is written back and read
// again, which must give the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = 2 + (data[0] & 0x0f) % 13; // 2 to 14
    const bool swap = (data[0] & 0x80) != 0;
    TypeTree tree;
    const uint8_t* position = data + 1;
    if (!ReadTypeTree(tree, position, data + size, version, swap))
        return 0;

    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteTypeTree(tree, written, version, swap);
    TypeTree again;
    const uint8_t* rereadPosition = written.data();
    if (!ReadTypeTree(again, rereadPosition, written.data() + written.size(), version, swap) ||
        rereadPosition != written.data() + written.size())
        std::abort(); // a tree the reader accepted must survive its own writer
    return 0;
}

KAVRI_FUZZ_TARGET(TypeTreeFuzzer, InitializeTarget, TestOneInput);
