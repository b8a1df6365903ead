/*
 * Turns the inputs of realtime GI into 128-bit fingerprints, so that a change to a light, the
 * ambient environment or a material shows as a different hash. Each step seeds the next with the
 * running hash, so the order of the calls is part of the result. Transforms and the sun direction
 * are quantized first, which hides most tiny float jitter; the other floats count bit for bit. A
 * sky's environment hash starts from its material's hash.
 */
#include "Runtime/GI/GIChangeHashes.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Hashes the object's raw bytes, so T must hold no padding or pointers, or equal values could hash
// differently.
template<class T> void HashValue(Hash128& running, const T& value)
{
    running = SpookyHash128(&value, sizeof(T), running);
}

void HashText(Hash128& running, const char* text)
{
    running = SpookyHash128(text, text != nullptr ? std::strlen(text) : 0, running);
}

// Positive values round to the nearest thousandth: 0.0014 becomes 1.9, then 1. Negative ones shift
// upward: -1.0 becomes -999.5, then -999. The result must fit an int32, so v must stay within
// about 2.1 million either way.
int32_t Quantize(float v) { return int32_t(double(v) * 1000.0 + 0.5); }

Hash128 HashQuantized(const float* values, int count)
{
    // Sized for a matrix, so count may be at most 16.
    int32_t quantized[16];
    for (int i = 0; i < count; ++i)
        quantized[i] = Quantize(values[i]);
    return SpookyHash128(quantized, size_t(count) * 4, Hash128());
}

Hash128 FlatAmbientHash(const ColorRGBAf& color)
{
    // Alpha plays no part in this test, though the whole colour is hashed below.
    if (color.r == 0.0f && color.g == 0.0f && color.b == 0.0f)
        return Hash128();
    Hash128 hash;
    HashValue(hash, color);
    HashValue(hash, kGIHashTag);
    return hash;
}
} // namespace

Hash128 HashQuantizedMatrix(const float values[16]) { return HashQuantized(values, 16); }

Hash128 HashQuantizedVector3(const float values[3]) { return HashQuantized(values, 3); }

Hash128 ComputeLightHash(const Light& light)
{
    Hash128 hash;
    const int32_t type = light.GetType();
    HashValue(hash, type);
    // Stays identity for a light without a game object or transform.
    Matrix4x4f world = Matrix4x4f::identity;
    if (const Kavri::GameObject* gameObject = light.GetGameObjectPtr())
        if (const Transform* transform = gameObject->QueryComponent<Transform>())
            world = transform->GetLocalToWorldMatrix();
    if (type == 1)
    {
        world.Get(0, 3) = 0.0f;
        world.Get(1, 3) = 0.0f;
        world.Get(2, 3) = 0.0f;
        world.Get(3, 3) = 1.0f;
    }
    HashValue(hash, HashQuantizedMatrix(world.GetPtr()));
    HashValue(hash, light.GetRange());
    HashValue(hash, light.GetSpotAngle());
    HashValue(hash, light.GetColor());
    HashValue(hash, light.GetIntensity());
    HashValue(hash, light.GetBounceIntensity());
    const int32_t shadows = light.GetShadows();
    HashValue(hash, shadows);
    // Sixteen zero bytes, the same for every light: they tell no lights apart, but dropping them
    // would change every light hash.
    const struct
    {
        int32_t a = 0, b = 0;
        int64_t c = 0;
    } reserved;
    HashValue(hash, reserved);
    HashValue(hash, kGIHashTag);
    return hash;
}

Hash128 ComputeLightStateKey(const Hash128& lightHash, int instanceID)
{
    const int32_t id = instanceID;
    return SpookyHash128(&id, sizeof(id), lightHash);
}

Hash128 ComputeAmbientEnvironmentHash(const RenderSettings& settings, bool includeGradientColours, bool linearSpace)
{
    const float intensity = settings.GetAmbientIntensity();
    // The negated test also sends a NaN intensity here.
    if (!(intensity > 0.0f))
        return Hash128();
    const int mode = settings.GetAmbientMode();
    // Without a sky material, mode 0 falls through to the flat colour at the end.
    if (mode == 0)
        if (const Kavri::Material* sky = settings.GetSkyboxMaterial())
        {
            const SunLight sun = settings.GetSunLight();
            const float direction[3] = {sun.direction.x, sun.direction.y, sun.direction.z};
            Hash128 hash = ComputeMaterialPropertiesHash(sky);
            HashValue(hash, HashQuantizedVector3(direction));
            HashValue(hash, intensity);
            const int32_t linear = linearSpace ? 1 : 0;
            HashValue(hash, linear);
            HashValue(hash, kGIHashTag);
            return hash;
        }
    if (mode == 1 && includeGradientColours)
    {
        Hash128 hash;
        // Colour and intensity enter as a product, so a channel of 0.5 at intensity 2 counts like
        // 1 at intensity 1.
        HashValue(hash, settings.GetAmbientSkyColor() * intensity);
        HashValue(hash, settings.GetAmbientEquatorColor() * intensity);
        HashValue(hash, settings.GetAmbientGroundColor() * intensity);
        const int32_t linear = linearSpace ? 1 : 0;
        HashValue(hash, linear);
        HashValue(hash, kGIHashTag);
        return hash;
    }
    // With the gradient colours excluded, equator and ground changes go unnoticed here, as does
    // the colour space.
    return FlatAmbientHash(settings.GetAmbientSkyColor() * intensity);
}

Hash128 ComputeMaterialPropertiesHash(const Kavri::Material* material)
{
    if (material == nullptr)
        return Hash128();
    const KavriPropertySheet& properties = material->GetSavedProperties();
    std::vector<Hash128> entries;
    for (const auto& texEnv : properties.m_TexEnvs)
    {
        Hash128 entry;
        HashText(entry, texEnv.first.GetName());
        HashValue(entry, texEnv.second.m_Scale);
        HashValue(entry, texEnv.second.m_Offset);
        entries.push_back(entry);
    }
    for (const auto& value : properties.m_Floats)
    {
        Hash128 entry;
        HashText(entry, value.first.GetName());
        HashValue(entry, value.second);
        entries.push_back(entry);
    }
    for (const auto& color : properties.m_Colors)
    {
        Hash128 entry;
        HashText(entry, color.first.GetName());
        HashValue(entry, color.second);
        entries.push_back(entry);
    }
    // Sorting makes the result independent of the order in which the properties are stored.
    std::sort(entries.begin(), entries.end());
    Hash128 hash = SpookyHash128(entries.data(), entries.size() * sizeof(Hash128), Hash128());
    const uint32_t flags = material->GetGlobalIlluminationFlags();
    HashValue(hash, flags);
    // Hashed as one string, so the same keywords in another order give another hash.
    const KavriStr& keywords = material->GetShaderKeywords();
    hash = SpookyHash128(keywords.data(), keywords.size(), hash);
    return hash;
}
