#pragma once
// The native side of a managed MaterialPropertyBlock: the block and its reference count,
// allocated together; the managed object's first field holds its address. Shared by the graphics
// bindings (which make and fill blocks) and the command-buffer bindings (which record them).
#include <atomic>
#include "Runtime/Shaders/MaterialPropertyBlock.h"

struct ScriptingPropertyBlock
{
    MaterialPropertyBlock block{kMemRenderer};
    std::atomic<int> references{1};
};
