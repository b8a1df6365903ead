#pragma once
// The null device (renderer 4): a complete device that draws nothing. Batch mode runs the
// whole frame on it: textures, meshes and render surfaces are created as usual and nothing is
// presented. It is always created directly (no client) and is not threadable.
//
// The listed device operations (GfxDeviceOperations.inc) it performs are declared from the list:
// those the list's Null column says do Nothing have an empty body that answers the type's
// default, the Own ones have their bodies in NullGfxDevice.cpp, the others keep the GfxDevice
// behaviour.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceOperations.h"

class NullGfxDevice : public GfxDevice
{
public:
    NullGfxDevice();
    ~NullGfxDevice() override;

#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) \
    KAVRI_GFX_NULL_##Null(Name, Return, __VA_ARGS__)
#define KAVRI_GFX_NULL_Nothing(Name, Return, ...) \
    Return Name(KAVRI_GFX_PARAMS(__VA_ARGS__)) override { return GfxNothing<Return>(); }
#define KAVRI_GFX_NULL_Own(Name, Return, ...) KAVRI_GFX_OVERRIDE(Name, Return, __VA_ARGS__)
#define KAVRI_GFX_NULL_Base(Name, Return, ...)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef KAVRI_GFX_NULL_Nothing
#undef KAVRI_GFX_NULL_Own
#undef KAVRI_GFX_NULL_Base

    // Queries: nothing is drawn, so these answer fixed values.
    bool GetSRGBWrite() override { return false; }
    bool GetWireframe() const override { return false; }
    const Matrix4x4f& GetWorldViewMatrix() const override { return m_WorldView; }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }
    void GetViewport(RectInt& out) const override { out = RectInt(0, 0, 1, 1); }
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(RectInt& out) const override { out = RectInt(0, 0, 1, 1); }
    bool IsShaderActive(int) const override { return false; }
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }

    bool IsThreaded() const override { return false; }
    void PresentBackBuffer() override {}
    bool IsValidState() override { return true; }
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
