#pragma once
// What a system must hold before the kit takes it, from a file or from its caller: at most
// kMaxPatchesPerSystem patches (the form factors take patches^2 floats: 64 MB at the limit),
// finite values, unit normals (within 1e-3), positive areas, albedo 0..1, every texel inside the
// atlas.
#include <cstddef>
#include <string>
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
constexpr size_t kMaxPatchesPerSystem = 4096;

// False with the first fault ("patch 3 has an area that is not positive").
bool CheckSystem(const SystemData& system, std::string& fault);
bool IsFinite(const Vec3& v);
// Whether a light can shine: finite values, a unit direction (within 1e-3) for directional and
// spot lights, a spot light's angles 0 < inner <= outer < pi, a range not negative and a falloff
// table whose reserved entries are 0 and whose samples are not negative.
bool CheckLight(const Light& light);
} // namespace GIKit
