#pragma once
// The hidden materials the engine draws its own passes with (flares, halos, probe filters): made
// on first use from a shader found by name, with hide flags 61, and kept.
#include "Runtime/ObjectModel/PPtr.h"

namespace Kavri
{
class Material;
}

// The cached material, or a new one of the named shader stored in the cache; null while the
// shader is missing (the next call looks again).
Kavri::Material* GetHiddenMaterial(const char* shaderName, PPtr<Kavri::Material>& cache);
