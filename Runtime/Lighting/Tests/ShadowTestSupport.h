#pragma once
// Helpers of the shadow tests: a renderer at a fixed place that logs a line at each of its draws,
// and a fixture that renders on the recording device with render textures and shadow maps
// available, a temporary-texture pool, a quality level with shadows and a camera.
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace ShadowTests
{
// A box of the given centre and half size drawn with one material, not batched; each draw logs
// what `describe` says of the device at that moment.
class LoggingRenderer : public RenderingTests::PlacedRenderer
{
public:
    LoggingRenderer(const Vector3f& centre, const Vector3f& extent, Kavri::Material* material, bool receives,
                    std::vector<std::string>& log, std::string (*describe)())
        : PlacedRenderer(centre, extent, {material}), m_Log(log), m_Describe(describe)
    {
        m_ReceiveShadows = receives;
    }
    void Render(int, const ChannelAssigns&) override { m_Log.push_back(m_Describe()); }

private:
    std::vector<std::string>& m_Log;
    std::string (*m_Describe)();
};

// The recording device with render textures, depth and shadow-map formats (4096 at most, 1 GB of
// video memory), the pool, a reset quality level (hard and soft shadows) in the context and a
// camera; a derived fixture adjusts them in its own SetUp.
class ShadowRenderFixture : public RenderingTests::RecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        LightingTests::EnsureLightingClassesRegistered();
        RecordingDeviceFixture::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.supportsRenderTextureFormat[kRTFormatShadowmap] = true;
        caps.maxRenderTextureSize = 4096;
        caps.videoMemoryMB = 1024;
        caps.npotRT = 1;
        m_OwnPool = GetTempRenderTexturePool() == nullptr;
        if (m_OwnPool)
            CreateTempRenderTexturePool();
        quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        quality->Reset();
        m_PreviousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        camera = &MakeCamera();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        DestroySingleObject(quality);
        if (m_OwnPool)
            DeleteTempRenderTexturePool();
        GetGraphicsCaps() = m_SavedCaps;
        RecordingDeviceFixture::TearDown();
    }

    RenderingTests::TestMaterials materials;
    Camera* camera = nullptr;
    QualitySettings* quality = nullptr;

private:
    GraphicsCaps m_SavedCaps;
    Object* m_PreviousQuality = nullptr;
    bool m_OwnPool = false;
};
} // namespace ShadowTests
