#pragma once
// The state hash of a pass: what its programs would be given for a keyword set, so that two
// materials whose shadow-caster passes would draw alike share one hash (Material's shadow-caster
// hash). Main thread only, like the passes themselves.
#include <cstdint>
#include "Runtime/Shaders/ShaderKeywords.h"

class RuntimePass;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
}

// MurmurHash2A (seed 0x9747B28C) of the pass's identity (its address, never stored), the
// requested keyword set and the packed values of each program slot's variant for that set, in
// stage order (the variants chosen, and compiled the first time, as the pass application would).
uint32_t ComputePassStateHash(const RuntimePass& pass, const ShaderKeywordSet& requested,
                              const Tintral::PropertySheet* sheet, const Tintral::ShaderPassContext& context);
// Whether the hash may read properties: the pass has a program slot with variants.
bool PassStateHashReadsProperties(const RuntimePass& pass);
