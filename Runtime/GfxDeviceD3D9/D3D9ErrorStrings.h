#pragma once
// The names of Direct3D 9 result codes that end every message of the Direct3D 9 device, in
// square brackets. Plain numbers: this table needs no Direct3D header.
#include <cstdint>

// The name of a result code; a code without a name gives "unknown error, code 0x..." (valid on
// the calling thread until its next unknown code).
const char* GetD3D9ErrorString(uint32_t result);
