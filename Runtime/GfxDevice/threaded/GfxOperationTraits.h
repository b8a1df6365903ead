#pragma once
// Each entry of the list of device operations (GfxDeviceOperations.inc) as a type the command
// stream code reads: GfxOperation<kGfxCmd_Name> holds its return type, the kinds of its
// arguments (GfxArgumentWire.h), its rule, its flags and its GfxDevice function.
#include <cstdint>
#include <tuple>
#include <type_traits>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#include "Runtime/GfxDevice/threaded/GfxArgumentWire.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

// The values of the list's Rule and Flags columns (GfxDeviceOperations.h says what each means).
struct GfxOperationColumns
{
    enum Rule
    {
        Serialize,
        Threaded,
        Either,
        Sync,
        SyncThreaded,
        Custom
    };
    enum : uint32_t
    {
        Record = 1u << 0,
        HeadRecord = 1u << 1,
        Publish = 1u << 2,
        Release = 1u << 3,
        Unrecordable = 1u << 4,
        Streamed = 1u << 5,
        FreeTemporary = 1u << 6,
        MakesProxy = 1u << 7,
        DropsProxy = 1u << 8,
        StateObject = 1u << 9
    };
};

template<GfxCommand Op> struct GfxOperation;

#define KAVRI_GFX_OP(Name, Id, Ret, RuleValue, FlagsValue, Client, Worker, Null, Trace, ...) \
    template<> struct GfxOperation<kGfxCmd_##Name> : GfxOperationColumns \
    { \
        using Return = Ret; \
        using Wires = std::tuple<KAVRI_GFX_ARGUMENTS(__VA_ARGS__)>; \
        static constexpr Rule kRule = RuleValue; \
        static constexpr uint32_t kFlags = FlagsValue; \
        static constexpr auto kMethod = &GfxDevice::Name; \
    };
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"

template<GfxCommand Op> constexpr bool GfxOperationHas(uint32_t flag) { return (GfxOperation<Op>::kFlags & flag) != 0; }

// After a command, the writer publishes and the reader releases as the operation's entry asks.
template<GfxCommand Op> void PublishGfxCommand(ThreadedStreamBuffer& stream)
{
    if constexpr (GfxOperationHas<Op>(GfxOperationColumns::Publish))
        stream.WriteSubmitData();
}
template<GfxCommand Op> void ReleaseGfxCommand(ThreadedStreamBuffer& stream)
{
    if constexpr (GfxOperationHas<Op>(GfxOperationColumns::Release))
        ReleaseGfxRead(stream);
}

// A synchronous operation: the caller waits, and an answer travels as the address of the
// caller's variable after the arguments.
template<GfxCommand Op> constexpr bool GfxOperationWaits()
{
    return GfxOperation<Op>::kRule == GfxOperationColumns::Sync ||
           GfxOperation<Op>::kRule == GfxOperationColumns::SyncThreaded;
}

// The proxy behind the handle a DropsProxy operation takes (GfxClientProxies.h). Combiners'
// handles have the type of compute programs' handles, so their deletion names its own.
template<GfxCommand Op> struct GfxDroppedProxyOf
{
    using Handle = typename std::tuple_element_t<0, typename GfxOperation<Op>::Wires>::Arg;
    using Type = GfxProxyTraits<std::remove_cvref_t<Handle>>;
};
template<> struct GfxDroppedProxyOf<kGfxCmd_DeleteTextureCombiners>
{
    using Type = GfxPointerProxyTraits<TextureCombinersHandle, ClientTextureCombiners, kMemGfxThread>;
};
template<GfxCommand Op> using GfxDroppedProxy = typename GfxDroppedProxyOf<Op>::Type;

// A dropped proxy's real object deleted on the device that holds it (when there is one), then
// the proxy.
template<GfxCommand Op> void DeleteGfxProxy(GfxDevice& device, typename GfxDroppedProxy<Op>::Proxy* proxy)
{
    if (proxy->real)
    {
        auto real = GfxDroppedProxy<Op>::RealHandle(proxy->real);
        (device.*GfxOperation<Op>::kMethod)(real);
    }
    KAVRI_DELETE(proxy, GfxDroppedProxy<Op>::kLabel);
}

template<class Wires, class Extra> struct GfxAppendWire;
template<class... W, class Extra> struct GfxAppendWire<std::tuple<W...>, Extra>
{
    using Type = std::tuple<W..., Extra>;
};

// Everything the command carries after its identifier (and the proxy of a MakesProxy
// operation): the arguments, then a synchronous operation's answer address.
template<GfxCommand Op>
using GfxPayload = std::conditional_t<
    GfxOperationWaits<Op>() && !std::is_void_v<typename GfxOperation<Op>::Return>,
    typename GfxAppendWire<typename GfxOperation<Op>::Wires,
                           GfxWireAddress<std::add_pointer_t<typename GfxOperation<Op>::Return>>>::Type,
    typename GfxOperation<Op>::Wires>;
