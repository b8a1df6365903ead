#pragma once
// The null device (renderer 4): a complete device that draws nothing. Batch mode runs the
// whole frame on it: textures, meshes and render surfaces are created as usual and nothing is
// presented. It is always created directly (no client) and is not threadable.
#include "Runtime/GfxDevice/GfxDevice.h"

class NullGfxDevice : public GfxDevice
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

    void Clear(uint32_t, const ColorRGBAf&, float, int) override {}
    void SetInvertProjectionMatrix(bool) override {}
    const DeviceBlendState* CreateBlendState(const GfxBlendState&) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState&) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState&) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState&) override;
    void SetBlendState(const DeviceBlendState*, float) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }
    void SetForceCullMode(int) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    void SetWorldMatrix(const Matrix4x4f&) override {}
    void SetViewMatrix(const Matrix4x4f&) override {}
    void SetProjectionMatrix(const Matrix4x4f&) override {}
    const Matrix4x4f& GetWorldViewMatrix() const override { return m_WorldView; }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void SetBackfaceMode(bool) override {}

    void SetViewport(const RectInt&) override {}
    void GetViewport(RectInt& out) const override { out = RectInt(0, 0, 1, 1); }
    void SetScissorRect(const RectInt&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(RectInt& out) const override { out = RectInt(0, 0, 1, 1); }

    // A non-null dummy (the device itself), so callers treat combiners as available.
    TextureCombinersHandle CreateTextureCombiners(int, const void*, const Tintral::PropertySheet*, bool, bool) override
    {
        return this;
    }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners = nullptr; }
    void SetTexture(int, int, int, TextureID, TextureDimension, float) override {}
    void SetTextureParams(TextureID, TextureDimension, int, int, int, bool, int) override {}
    void SetMaterialProperties(const MaterialPropertyBlock&) override {}
    void SetShadersMainThread(GpuProgram* const*, const Tintral::PropertySheet*) override {}
    bool IsShaderActive(int) const override { return false; }

    void DisableLights(int) override {}
    void SetLight(int, const GfxVertexLight&) override {}
    void SetAmbient(const float[4]) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int, int, int, uint32_t, int,
                         int) override
    {
    }
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}

    bool IsThreaded() const override { return false; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentBackBuffer() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}

    // Immediate mode draws nothing here.
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType, const ChannelAssigns*) override {}
    void ImmediateEnd() override {}

    // Nothing is drawn, so nothing can be read back: callers must not take an untouched buffer
    // for the screen's pixels.
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall() override {}

    DynamicVBO* CreateDynamicVBO() override;

private:
    Matrix4x4f m_World, m_View, m_Projection, m_WorldView; // identity, never changed
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
};

// Writes the null capabilities into GraphicsCaps and prints them, then creates the device.
GfxDevice* CreateNullGfxDevice();
