/*
 * Rebuilds the scene's ambient light and default reflection when the render settings report a
 * changed sky. UpdateSkyEnvironment takes the change, reprojects the ambient probe, then asks
 * GenerateSkyboxReflection for a new reflection. That draws the sky into one of two temporary
 * cubes, filters it back and forth between them, and reads the result into the one cubemap behind
 * s_GeneratedReflection. Later calls refill that cubemap, so a returned pointer shows the newest
 * sky and not a snapshot.
 */
#include "Runtime/RenderLoops/SkyEnvironment.h"

#include <algorithm>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/ReflectionProbeRendering.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
PPtr<Cubemap> s_GeneratedReflection;

// The kept cubemap at the size: bytes, every mip level, sRGB-encoded in linear colour space as
// the rendered cube is.
Cubemap* GeneratedReflectionCubemap(int size)
{
    Cubemap* cubemap = s_GeneratedReflection;
    if (cubemap == nullptr)
    {
        cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
        cubemap->Reset();
        cubemap->SetHideFlags(kHideFlagsAll);
        cubemap->SetName("Generated Sky Reflection");
        cubemap->SetStoredColorSpaceNoDirtyNoApply(1);
        cubemap->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        s_GeneratedReflection = cubemap;
    }
    // Storage is set up again only when size, format or mip chain differ; a repeat at the same
    // resolution overwrites the texels in place.
    if (cubemap->GetDataWidth() != size || cubemap->GetTextureFormat() != kTexFormatARGB32 || !cubemap->HasMipMap())
        cubemap->InitTexture(size, size, kTexFormatARGB32);
    return cubemap;
}

// Every level of every face of the rendered cube into the cubemap, then uploaded.
void CopyIntoCubemap(RenderTexture& rendered, Cubemap& cubemap)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture* previous = RenderTexture::GetActive();
    // Ends with the shorter of the two mip chains: a width of 128 gives levels 0 to 7, since 128
    // >> 8 is 0.
    for (int level = 0; (rendered.GetWidth() >> level) > 0 && level < cubemap.CountMipmaps(); ++level)
    {
        const int size = rendered.GetWidth() >> level;
        for (int face = 0; face < 6; ++face)
        {
            ImageReference image;
            if (!cubemap.GetWriteImageReference(&image, face, level))
                continue;
            // The readback takes its pixels from the active target, so level and face must be
            // bound before it.
            RenderTexture::SetActive(&rendered, level, face);
            device.ReadbackImage(image, 0, 0, size, size, 0, 0);
        }
    }
    RenderTexture::SetActive(previous);
    cubemap.Apply(false, false);
}
} // namespace

Cubemap* GenerateSkyboxReflection(int resolution)
{
    if (!IsGfxDevice() || !RenderTexture::IsEnabled())
        return nullptr;
    // A resolution of 0 or 1, or a negative one, becomes 2.
    const int size = std::max(resolution, 2);
    RenderTexture* a = CreateReflectionRenderTexture("Sky Reflection", size, false, kTexDimCube);
    RenderTexture* b = CreateReflectionRenderTexture("Sky Reflection", size, false, kTexDimCube);
    Cubemap* cubemap = nullptr;
    if (a->IsCreated() && b->IsCreated())
    {
        // 63 has the six low bits set, one for each cube face.
        RenderReflectionProbeCube(nullptr, *a, 63, false);
        // The filter's two steps, as a realtime probe's render takes them.
        if (ConvolveReflectionCubemap(a, b, 1, 63, 1, 1, false) >= 0 &&
            ConvolveReflectionCubemap(a, b, 1, 63, 2, -1, true) >= 0)
        {
            // Reached only after both filter steps succeed, so a failure leaves the kept cubemap's
            // texels as they were.
            cubemap = GeneratedReflectionCubemap(size);
            CopyIntoCubemap(*a, *cubemap);
        }
    }
    DestroySingleObject(a);
    DestroySingleObject(b);
    return cubemap;
}

void UpdateSkyEnvironment()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    // TakeSkyChange is tested last: without settings or a device the change is not taken.
    if (settings == nullptr || !IsGfxDevice() || !settings->TakeSkyChange())
        return;
    // Comes before the material check, so the ambient also follows a sky that was removed.
    settings->CalculateAmbientProbeFromSkybox();
    if (settings->GetSkyboxMaterial() == nullptr)
        return;
    settings->CleanupGeneratedSkyboxReflection("the sky changed");
    if (Cubemap* reflection = GenerateSkyboxReflection(settings->GetDefaultReflectionResolution()))
        settings->SetGeneratedSkyboxReflection(reflection);
    else
        settings->UpdateDefaultReflection();
}
