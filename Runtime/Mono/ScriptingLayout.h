#pragma once
// Where the runtime keeps the few values the engine reads in place: string lengths and code
// units, array lengths and elements, and the runtime type inside a System.Type object. The
// offsets depend on the runtime build and the pointer size, so they are measured once on
// probe objects after start-up instead of being written into the code.
#include <cstddef>

struct ScriptingLayout
{
    size_t stringLength;   // int32 count of UTF-16 code units
    size_t stringChars;    // first code unit
    size_t arrayLength;    // pointer-sized element count of a one-dimensional array
    size_t arrayElements;  // first element
    size_t typeObjectType; // the runtime type pointer of a System.Type object
    bool valid;            // every offset was found and checked
};

// Measured on first use (the runtime must be started; main thread). A failed measurement is
// logged once and leaves valid false.
const ScriptingLayout& GetScriptingLayout();
