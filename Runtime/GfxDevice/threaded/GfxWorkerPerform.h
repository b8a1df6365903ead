#pragma once
// How the device worker performs a listed device operation whose Worker column says Gen
// (GfxDeviceOperations.inc): its arguments read back as its entry lays them out and the call
// made on the device, with what the entry's flags add (a state made from its proxy's
// description, a proxy's real object made or deleted, a synchronous caller's answer and signal,
// the release after it). Only the worker's sources include this.
#include <tuple>
#include <type_traits>
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxOperationPayload.h"

template<GfxCommand Op> void GfxDeviceWorker::Perform(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    using Return = typename GfxOperation<Op>::Return;
    const bool inlineOnly = m_PlaybackDepth > 0;
    if constexpr (GfxOperationHas<Op>(GfxOperationColumns::StateObject))
    {
        // The proxy holds the description the real state is made from.
        using Proxy = ClientState<std::remove_cvref_t<std::remove_pointer_t<Return>>>;
        Proxy* proxy = ReadGfxPointer<Proxy>(stream);
        proxy->real = CallGfxOperationDirectly<Op>(device, proxy->sourceState);
    }
    else if constexpr (GfxOperationHas<Op>(GfxOperationColumns::DropsProxy))
        DeleteGfxProxy<Op>(device, ReadGfxPointer<typename GfxDroppedProxy<Op>::Proxy>(stream));
    else if constexpr (GfxOperationHas<Op>(GfxOperationColumns::MakesProxy))
    {
        // The client's proxy comes first; the real object made here goes into it.
        using Traits = GfxProxyTraits<Return>;
        typename Traits::Proxy* proxy = ReadGfxPointer<typename Traits::Proxy>(stream);
        GfxLocals<Op> arguments = ReadGfxArguments<Op>(stream, inlineOnly, m_Temporary);
        proxy->real = Traits::RealObject(CallGfxOperation<Op>(device, arguments));
    }
    else
    {
        GfxLocals<Op> arguments = ReadGfxArguments<Op>(stream, inlineOnly, m_Temporary);
        // A synchronous operation's answer goes into the caller's variable, whose address ends
        // the payload, before the caller is signalled.
        if constexpr (GfxOperationWaits<Op>() && !std::is_void_v<Return>)
            *std::get<std::tuple_size_v<GfxLocals<Op>> - 1>(arguments) = CallGfxOperation<Op>(device, arguments);
        else
            CallGfxOperation<Op>(device, arguments);
    }
    ReleaseGfxCommand<Op>(stream);
    if constexpr (GfxOperationHas<Op>(GfxOperationColumns::FreeTemporary))
        FreeTemporary();
    if constexpr (GfxOperationWaits<Op>())
        m_Handshake.SignalCompletion();
}
