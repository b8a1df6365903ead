#pragma once
// A recording device that renders into textures (any format and size, cube targets), the
// temporary pool, the copy shader "Hidden/BlitCopy" (made once and kept, as the copy material
// made from it is), and a camera at the origin whose events are logged: what the image filter,
// command buffer and off-loop camera tests share.
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace RenderingTests
{
inline void EnsureBlitCopyShader()
{
    static Shader* s_Shader = nullptr;
    if (s_Shader != nullptr)
        return;
    s_Shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    s_Shader->Reset();
    s_Shader->SetSourceText("Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } "
                            "SubShader { Pass { ZTest Always Cull Off ZWrite Off "
                            "SetTexture [_MainTex] { combine texture } } } }");
}

class TargetRenderingFixture : public RenderingFixture
{
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        InitializeShaderLayer();
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        caps.maxRenderTextureSize = 4096;
        caps.npotRT = 1;
        caps.hasRenderToCubemap = true;
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        RenderTexture::SetEnabled(true);
        if (GetTempRenderTexturePool() == nullptr)
            CreateTempRenderTexturePool();
        EnsureBlitCopyShader();
        GetRenderManager().SetCurrentCamera(nullptr);
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderTexture::SetActive(nullptr);
        RenderingFixture::TearDown();
        for (Object* object : m_Owned)
            DestroySingleObject(object);
        m_Owned.clear();
        GetTempRenderTexturePool()->DestroyAll();
        RenderTexture::ReleaseAll();
        SetGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
    }

    template<class T> T* Produce()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        object->Reset();
        m_Owned.push_back(object);
        return object;
    }

    RenderTexture* MakeRenderTexture(int width, int height, int dimension = kTexDim2D)
    {
        RenderTexture* texture = Produce<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(dimension);
        texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return texture;
    }

    // A camera at the origin looking along +z, clearing to a solid colour, its events logged.
    Camera& MakeLoggedCamera()
    {
        Camera& camera = MakeCamera();
        camera.SetClearFlags(Camera::kSolidColor);
        for (int event = 0; event < kCameraEventCount; ++event)
            camera.AddEventCallback(event, &LogEvent, &log);
        return camera;
    }

    // Renders the camera from an empty but valid cull.
    void RenderEmpty(Camera& camera, int flags = kRenderFlagSetTargetAndViewport)
    {
        CullResults results;
        results.isValid = true;
        RenderCamera(camera, results, GetDefaultPassContext(), flags);
    }

    static void LogEvent(Camera&, int event, void* userData)
    {
        static_cast<std::vector<std::string>*>(userData)->push_back("event " + std::to_string(event));
    }

    RecordingGfxDevice device;
    std::vector<std::string> log;

private:
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    std::vector<Object*> m_Owned;
};
} // namespace RenderingTests
