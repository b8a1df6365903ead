#pragma once
// The native side of a managed KavriEngine.MaterialPropertyBlock: the block and its reference
// count, allocated together. The managed object holds a pointer to it in its first field; every
// binding file that takes a block reads it through GetWrappedNativeValue.
#include <atomic>
#include "Runtime/Shaders/MaterialPropertyBlock.h"

struct ScriptingPropertyBlock
{
    MaterialPropertyBlock block{kMemRenderer};
    std::atomic<int> references{1};
};
