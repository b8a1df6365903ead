#pragma once
// The Direct3D 11 device (renderer 2) on Wine's Direct3D 11. It creates the API device, presents
// through the swap chain of a window of its own, limits the frames buffered ahead of the GPU, and
// carries clears, viewport, scissor, render targets and read-back to the API; the operations it
// does not carry out yet keep the null device's bodies, which draw nothing.
#include <deque>
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"

// How often the device called the API for what it caches (tests read them to see that redundant
// requests are filtered).
struct D3D11CallCounters
{
    int blendStateBinds = 0;
    int viewportSets = 0;
    int scissorSets = 0;
    int targetBinds = 0;
};

class GfxDeviceD3D11 : public NullGfxDevice
{
public:
    GfxDeviceD3D11();
    ~GfxDeviceD3D11() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetViewport(const RectInt& rect) override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(RectInt& out) const override { out = m_ScissorRect; }
    void SetSRGBWrite(bool enable) override { m_RequestedSRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_RequestedSRGBWrite; }

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(const ChannelAssigns* blitChannels) override;
    void PresentBackBuffer() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;
    void* GetNativeGfxDevice() override;
    int GetCurrentTargetWidth() const override { return m_CurrentTargetWidth; }
    int GetCurrentTargetHeight() const override { return m_CurrentTargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetCurrentWindowSize(int width, int height) override;

    // Render targets: the back buffer's surfaces (and those the swap chain made).
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return RenderSurfaceHandle(m_ActiveDepth); }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

    // Presents the main swap chain, advances the alternate-frame GPU index and waits while more
    // frames than the maximum are queued on the GPU.
    void PresentToScreen();
    // Binds the back buffer's colour and depth surfaces.
    void SetBackBufferAsRenderTarget();
    // Binds the render-target views of the current surfaces again (after an sRGB-write change).
    void RebindRenderTargets();
    void ReleaseFrameQueries();

    int GetGPUCount() const { return m_GPUCount; }
    int GetCurrentGPUIndex() const { return m_CurrentGPU; }
    const D3D11CallCounters& GetCallCounters() const { return m_Counters; }
    // The colour surface bound as target 0, the back buffer standing for its placeholder.
    RenderSurfaceBase* GetCurrentColorTarget() const { return m_CurrentColor; }

private:
    void ApplySRGBWrite();
    void LimitBufferedFrames();

    D3D11CallCounters m_Counters;
    std::deque<ID3D11Query*> m_FrameQueries; // oldest first
    int m_GPUCount = 1;
    int m_CurrentGPU = 0;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    bool m_ScissorEnabled = false;
    bool m_RequestedSRGBWrite = false;
    bool m_AppliedSRGBWrite = false;
    int m_CurrentTargetWidth = 0;
    int m_CurrentTargetHeight = 0;
    int m_WindowWidth = 0;
    int m_WindowHeight = 0;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
    RenderSurfaceBase* m_CurrentColor = nullptr;
};

// The creator selection calls for renderer 2: null when the runtime or the device cannot start.
GfxDevice* CreateGfxDeviceD3D11();
