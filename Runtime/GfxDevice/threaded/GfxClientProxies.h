#pragma once
// The stand-ins the device client hands out for device objects. The main thread gets a proxy
// at once; the real object is stored into it by whoever performs the creation (the render
// thread, or the client itself without one). Commands carry proxy addresses; the worker takes
// the real object out of the proxy. Every command that uses a proxy follows its creation on
// the stream, so the real field is filled before it is read.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

typedef void* TextureCombinersHandle;
typedef void* ComputeProgramHandle;
typedef void* ComputeConstantBufferHandle;
class GfxDevice;
class GpuSkinningBuffer;
struct VertexDeclaration;

// State proxies: the description (the base's sourceState) and the real state. They live in
// the client's maps until the client is destroyed.
template<class Base> struct ClientState : Base
{
    const Base* real = nullptr;
};
typedef ClientState<DeviceBlendState> ClientBlendState;
typedef ClientState<DeviceDepthState> ClientDepthState;
typedef ClientState<DeviceStencilState> ClientStencilState;
typedef ClientState<DeviceRasterState> ClientRasterState;

template<class Base>
concept GfxDeviceState = std::is_same_v<Base, DeviceBlendState> || std::is_same_v<Base, DeviceDepthState> ||
    std::is_same_v<Base, DeviceStencilState> || std::is_same_v<Base, DeviceRasterState>;
template<GfxDeviceState Base> const Base* RealOf(const Base* proxy)
{
    return proxy ? static_cast<const ClientState<Base>*>(proxy)->real : nullptr;
}

// Buffer proxies: the base buffer (mode and size as the client last set them, the link in the
// client's live list), the temporary memory of a write in progress and the real buffer. A
// device reset marks them lost; the next update clears it.
template<class Base> class ClientBuffer : public Base
{
public:
    void ReleaseStorage() override { lost = true; }
    bool IsStorageLost() const override { return lost; }
    void SetModeAndSize(int32_t mode, size_t bytes)
    {
        this->m_Mode = mode;
        this->m_Capacity = bytes;
    }

    void* writeMemory = nullptr; // kMemGfxThread, 32-byte aligned
    size_t writeOffset = 0;
    size_t writeSize = 0;
    Base* real = nullptr;
    bool lost = false;
};
typedef ClientBuffer<IndexBuffer> ClientIndexBuffer;
typedef ClientBuffer<VertexBuffer> ClientVertexBuffer;

inline IndexBuffer* RealOf(IndexBuffer* proxy)
{
    return proxy ? static_cast<ClientIndexBuffer*>(proxy)->real : nullptr;
}
inline VertexBuffer* RealOf(VertexBuffer* proxy)
{
    return proxy ? static_cast<ClientVertexBuffer*>(proxy)->real : nullptr;
}

// Render-surface proxy: the surface description from the creation arguments, the real
// surface and the usage state (0 untouched, 1 cleared, 2 drawn into, 3 left after use).
struct ClientRenderSurface : RenderSurfaceBase
{
    int32_t depth = 0;  // colour surfaces: the depth-buffer bits asked for
    int32_t format = 0; // colour format or depth format
    TextureDimension dim = kTexDim2D;
    RenderSurfaceBase* real = nullptr;
    int usage = 0;
};

inline RenderSurfaceBase* RealOf(RenderSurfaceBase* proxy)
{
    return proxy ? static_cast<ClientRenderSurface*>(proxy)->real : nullptr;
}
inline RenderSurfaceHandle RealOf(RenderSurfaceHandle proxy) { return RenderSurfaceHandle(RealOf(proxy.object)); }
// The setup the device receives: each surface's real one, the device's back buffer wherever a
// target within the count has none (the back buffer's proxies never receive a real surface).
GfxRenderTargetSetup RealRenderTargets(const GfxRenderTargetSetup& proxies, GfxDevice& device);

// Vertex-declaration proxy (handed out as the opaque VertexDeclaration*).
struct ClientVertexDeclaration
{
    VertexDeclaration* real = nullptr;
    bool created = false;
};
inline VertexDeclaration* RealOf(VertexDeclaration* proxy)
{
    return proxy ? reinterpret_cast<ClientVertexDeclaration*>(proxy)->real : nullptr;
}

// Texture-combiner proxy: the real set and what it was created from. The stage records are the
// proxy's own copy (16-byte aligned, freed with it): the pass that asked may be destroyed before
// the render thread creates the real set from them.
struct ClientTextureCombiners
{
    ClientTextureCombiners() = default;
    ~ClientTextureCombiners();
    ClientTextureCombiners(const ClientTextureCombiners&) = delete;
    ClientTextureCombiners& operator=(const ClientTextureCombiners&) = delete;
    // Copies count records of recordSize bytes (none for a size of 0 or no records).
    void CopyStages(const void* records, int count, size_t recordSize);

    TextureCombinersHandle real = nullptr;
    void* stages = nullptr;
    int32_t stageCount = 0;
    bool hasPrimaryColor = false;
    bool specular = false;
};

// The most combiner stages whose values a set-up carries (passes have at most 4 texture stages).
constexpr int kGfxMaxCombinerStages = 8;
// How many stages' values a set-up of the combiners carries: the proxy's stage count, clamped.
inline int GfxCombinerValueCount(const ClientTextureCombiners* proxy)
{
    if (proxy == nullptr || proxy->stageCount <= 0)
        return 0;
    return proxy->stageCount < kGfxMaxCombinerStages ? int(proxy->stageCount) : int(kGfxMaxCombinerStages);
}
// The set-up's first item: the stages' texture bindings, then their scale-offsets (16-aligned);
// the second item holds the constant colours.
inline size_t GfxCombinerBindingsItemSize(int count) { return (size_t(count) * 28 + 15) & ~size_t(15); }

// GPU-skinning proxy (handed out as the opaque GpuSkinningBuffer*).
struct ClientGpuSkinningBuffer
{
    int32_t boneCount = 0; // the last pose's matrix count
    GpuSkinningBuffer* real = nullptr;
};
inline GpuSkinningBuffer* RealOf(GpuSkinningBuffer* proxy)
{
    return proxy ? reinterpret_cast<ClientGpuSkinningBuffer*>(proxy)->real : nullptr;
}

// Compute proxies (handed out as the opaque handles).
struct ClientComputeProgram
{
    ComputeProgramHandle real = nullptr;
};
struct ClientConstantBuffer
{
    ComputeConstantBufferHandle real = nullptr;
    uint32_t size = 0;
};
inline ComputeProgramHandle RealOf(ComputeProgramHandle proxy)
{
    return proxy ? static_cast<ClientComputeProgram*>(proxy)->real : nullptr;
}

// The proxy behind each handle an operation hands out (MakesProxy) or drops (DropsProxy) in the
// list of device operations (GfxDeviceOperations.inc): the proxy's type and memory label, the
// handle of a proxy and the proxy of a handle, the real object inside a handle the real device
// returned, and the handle of a real object.
template<class Handle> struct GfxProxyTraits;
template<class Handle, class ProxyType, MemLabelId Label> struct GfxPointerProxyTraits
{
    using Proxy = ProxyType;
    static constexpr MemLabelId kLabel = Label;
    // A buffer proxy is a buffer; the other handles are opaque.
    static constexpr bool kDerived = std::is_base_of_v<std::remove_pointer_t<Handle>, Proxy>;
    static Handle HandleOf(Proxy* proxy)
    {
        if constexpr (kDerived)
            return proxy;
        else
            return reinterpret_cast<Handle>(proxy);
    }
    static Proxy* ProxyOf(Handle handle)
    {
        if constexpr (kDerived)
            return static_cast<Proxy*>(handle);
        else
            return reinterpret_cast<Proxy*>(handle);
    }
    static Handle RealObject(Handle real) { return real; }
    static Handle RealHandle(Handle real) { return real; }
};
template<> struct GfxProxyTraits<IndexBuffer*> : GfxPointerProxyTraits<IndexBuffer*, ClientIndexBuffer, kMemGfxThread>
{
};
template<>
struct GfxProxyTraits<VertexBuffer*> : GfxPointerProxyTraits<VertexBuffer*, ClientVertexBuffer, kMemGfxThread>
{
};
template<>
struct GfxProxyTraits<VertexDeclaration*>
    : GfxPointerProxyTraits<VertexDeclaration*, ClientVertexDeclaration, kMemGfxThread>
{
};
template<>
struct GfxProxyTraits<GpuSkinningBuffer*>
    : GfxPointerProxyTraits<GpuSkinningBuffer*, ClientGpuSkinningBuffer, kMemGfxThread>
{
};
template<>
struct GfxProxyTraits<ComputeProgramHandle>
    : GfxPointerProxyTraits<ComputeProgramHandle, ClientComputeProgram, kMemGfxThread>
{
};
template<> struct GfxProxyTraits<RenderSurfaceHandle>
{
    using Proxy = ClientRenderSurface;
    static constexpr MemLabelId kLabel = kMemNewDelete;
    static RenderSurfaceHandle HandleOf(Proxy* proxy) { return RenderSurfaceHandle(proxy); }
    static Proxy* ProxyOf(RenderSurfaceHandle handle) { return static_cast<Proxy*>(handle.object); }
    static RenderSurfaceBase* RealObject(RenderSurfaceHandle real) { return real.object; }
    static RenderSurfaceHandle RealHandle(RenderSurfaceBase* real) { return RenderSurfaceHandle(real); }
};
