// The render settings' sky light at run time: the ambient probes projected from the sky, the
// reflection generated from it, and the check for a changed sky.
#include "Runtime/Rendering/Settings/RenderSettings.h"

#include <cstring>
#include "Runtime/Rendering/Sky/SkyAmbientProbe.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Cubemap.h"

namespace
{
constexpr int kSkyProbeFaceSize = 128;

// FNV-1a over the bytes of plain values.
class Fingerprint
{
public:
    // T must be a plain type without padding or pointers to its data, since the raw bytes are
    // hashed. 0.0f and -0.0f therefore count as different values.
    template<class T> void Add(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes)
            m_Hash = (m_Hash ^ byte) * 1099511628211ull;
    }
    uint64_t Get() const { return m_Hash; }

private:
    // Each byte is mixed into the running hash, so the same values added in another order give
    // another result.
    uint64_t m_Hash = 14695981039346656037ull;
};

// What the sky looks like: the material, its shader and the values its passes read.
uint64_t SkyFingerprint(Kavri::Material* sky)
{
    Fingerprint fingerprint;
    // No sky hashes as ID 0, so removing the material also alters the fingerprint.
    fingerprint.Add(sky != nullptr ? sky->GetInstanceID() : 0);
    if (sky == nullptr)
        return fingerprint.Get();
    Shader* shader = sky->GetShader();
    fingerprint.Add(shader != nullptr ? shader->GetInstanceID() : 0);
    const Tintral::PropertySheet* properties = sky->GetProperties();
    if (properties == nullptr)
        return fingerprint.Get();
    for (const auto& [name, value] : properties->GetFloats())
        fingerprint.Add(name), fingerprint.Add(value);
    for (const auto& [name, value] : properties->GetVectors())
        fingerprint.Add(name), fingerprint.Add(value.x), fingerprint.Add(value.y), fingerprint.Add(value.z),
            fingerprint.Add(value.w);
    // A texture counts by its ID alone: new pixels in the same texture leave the fingerprint as it
    // was.
    for (const auto& [name, entry] : properties->GetTexEnvs())
        fingerprint.Add(name), fingerprint.Add(entry.texEnv.GetAssignedTextureID());
    return fingerprint.Get();
}
} // namespace

Cubemap* RenderSettings::GetGeneratedSkyboxReflection() const
{
    return m_GeneratedSkyboxReflection.GetInstanceID() != 0 ? static_cast<Cubemap*>(m_GeneratedSkyboxReflection)
                                                            : nullptr;
}

void RenderSettings::SetGeneratedSkyboxReflection(Cubemap* cubemap)
{
    m_GeneratedSkyboxReflection = cubemap;
    UpdateDefaultReflection();
}

void RenderSettings::CleanupGeneratedSkyboxReflection(const char*)
{
    if (GetGeneratedSkyboxReflection() != nullptr)
        m_GeneratedSkyboxReflection = PPtr<Cubemap>();
}

void RenderSettings::CalculateAmbientProbeFromSkybox()
{
    Kavri::Material* sky = GetSkyboxMaterial();
    if (m_AmbientMode != kAmbientSkybox || sky == nullptr)
    {
        UpdateFinalAmbientProbe();
        return;
    }
    SphericalHarmonicsL2 linear, gamma;
    // On failure the two local probes are dropped and the stored ones stay as they were.
    if (!RenderSkyboxToSphericalHarmonics(sky, kSkyProbeFaceSize, GetSunLight().direction, linear, gamma))
    {
        UpdateFinalAmbientProbe();
        return;
    }
    SetAmbientProbe(linear, gamma);
}

// Asking consumes the change: a second caller straight after the first gets false, so one caller
// must pass the answer on to whoever needs it.
bool RenderSettings::TakeSkyChange()
{
    const uint64_t fingerprint = SkyFingerprint(GetSkyboxMaterial());
    // Must be worked out before the members below are overwritten. With no material set,
    // fingerprints A, B, B on three calls give false, true, false. The flag reports a set even
    // when the same material is set again, and even on the first call.
    const bool changed = m_SkyMaterialSet || (m_HasSkyFingerprint && fingerprint != m_SkyFingerprint);
    m_SkyFingerprint = fingerprint;
    m_HasSkyFingerprint = true;
    m_SkyMaterialSet = false;
    return changed;
}
