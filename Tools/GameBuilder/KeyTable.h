#pragma once
// One kind of JSON object the builder reads and the keys it accepts, each with its type and a
// one-line meaning: the readers refuse any other key, and the key reference prints the same data.
#include <cstddef>

struct KeyInfo
{
    const char* name;
    const char* type;    // as the reference shows it: "number", "[x, y, z]", "array of strings", ...
    const char* meaning; // one line, lower case, no final stop
};

struct KeyTable
{
    const char* kind;  // the reference's heading: "Transform component", "scene", ...
    const char* where; // where such an object appears: "an entry of \"scenes\""
    const KeyInfo* keys;
    size_t count;

    const KeyInfo* begin() const { return keys; }
    const KeyInfo* end() const { return keys + count; }
};
