#include "Runtime/Foundation/Math/Random.h"

#include <ctime>

Rand& GetScriptingRand()
{
    static Rand s_ScriptingRand(static_cast<uint32_t>(std::time(nullptr)));
    return s_ScriptingRand;
}

namespace
{
// Seeds the scripting generator before the entry point rather than on its first use.
[[maybe_unused]] const bool s_ScriptingRandSeeded = (GetScriptingRand(), true);
}
