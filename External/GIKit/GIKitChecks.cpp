/*
 * Decides whether a system or a light may enter the kit, changing nothing it is given. CheckSystem
 * tests the patch count, then hands the patches in order to PatchFault, stops at the first one
 * refused and puts its index before the returned phrase. CheckLight gives only yes or no, since
 * what it requires depends on the light's type.
 */
#include "External/GIKit/GIKitChecks.h"
#include <cmath>

namespace GIKit
{
namespace
{
const char* PatchFault(const Patch& p, const SystemData& system)
{
    // Must come first: comparisons with NaN are false, so a NaN normal or albedo would pass the
    // tests below.
    if (!IsFinite(p.position) || !IsFinite(p.normal) || !std::isfinite(p.area) || !std::isfinite(p.albedo.r) ||
        !std::isfinite(p.albedo.g) || !std::isfinite(p.albedo.b))
        return "holds a value that is not finite";
    const float length = std::sqrt(p.normal.x * p.normal.x + p.normal.y * p.normal.y + p.normal.z * p.normal.z);
    if (std::fabs(length - 1.0f) > 1e-3f)
        return "has a normal that is not unit length";
    if (!(p.area > 0.0f))
        return "has an area that is not positive";
    for (float c : {p.albedo.r, p.albedo.g, p.albedo.b})
        if (c < 0.0f || c > 1.0f)
            return "has an albedo outside 0..1";
    if (p.texelX >= system.atlasWidth || p.texelY >= system.atlasHeight)
        return "has its texel outside the atlas";
    return nullptr;
}
} // namespace

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool CheckLight(const Light& light)
{
    if (!IsFinite(light.position) || !IsFinite(light.direction) || !std::isfinite(light.color.r) ||
        !std::isfinite(light.color.g) || !std::isfinite(light.color.b) || !std::isfinite(light.spotAngle) ||
        !std::isfinite(light.innerSpotAngle) || !std::isfinite(light.range) || light.range < 0.0f)
        return false;
    // The two reserved entries must be exactly 0; a NaN differs from 0, so it is refused here too.
    if (light.falloff[0] != 0.0f || light.falloff[1] != 0.0f)
        return false;
    for (float f : light.falloff)
        if (!std::isfinite(f) || f < 0.0f)
            return false;
    switch (light.type)
    {
        // A point light's direction must be finite but need not be unit length, so it skips the
        // tests below.
        case LightType::kPoint: return true;
        case LightType::kDirectional:
        case LightType::kSpot: break;
        default: return false;
    }
    const Vec3& d = light.direction;
    if (std::fabs(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - 1.0f) > 1e-3f)
        return false;
    return light.type != LightType::kSpot ||
           (light.innerSpotAngle > 0.0f && light.innerSpotAngle <= light.spotAngle && light.spotAngle < kPi);
}

bool CheckSystem(const SystemData& system, std::string& fault)
{
    // An empty system passes, and fault is written only on failure.
    if (system.patches.size() > kMaxPatchesPerSystem)
        return fault = std::to_string(system.patches.size()) + " patches are more than " +
                       std::to_string(kMaxPatchesPerSystem),
               false;
    for (size_t i = 0; i < system.patches.size(); ++i)
        if (const char* what = PatchFault(system.patches[i], system))
            return fault = "patch " + std::to_string(i) + " " + what, false;
    return true;
}
} // namespace GIKit
