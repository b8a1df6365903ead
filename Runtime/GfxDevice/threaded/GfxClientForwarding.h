#pragma once
// How the device client performs a listed device operation (GfxDeviceOperations.inc) by the
// rule and flags of its entry: it calls the real device directly (proxies replaced by their
// real objects), writes the command to the current stream (the command queue, or the display
// list being recorded), or sends it with a wait. Only the client's sources include this.
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxOperationPayload.h"

template<GfxCommand Op> bool GfxDeviceClient::WritesCommand() const
{
    using Columns = GfxOperationColumns;
    constexpr Columns::Rule rule = GfxOperation<Op>::kRule;
    if constexpr (rule == Columns::Threaded || rule == Columns::SyncThreaded)
        return m_Threaded;
    else if constexpr (rule == Columns::Either)
        return m_Threaded || m_Serialize;
    else if constexpr (rule == Columns::Sync)
        return SendsSynchronously();
    else
        return m_Serialize;
}

template<GfxCommand Op, class... A> void GfxDeviceClient::WriteArguments(ThreadedStreamBuffer& stream, A&&... args)
{
    WriteGfxArguments<Op>(stream, m_RecordingDepth > 0, std::forward<A>(args)...);
}

// A synchronous command goes to the command queue whatever is recorded; the render thread stores
// the answer into our variable before it signals.
template<GfxCommand Op, class... A> typename GfxOperation<Op>::Return GfxDeviceClient::SendAndWait(A&&... args)
{
    using Return = typename GfxOperation<Op>::Return;
    ThreadedStreamBuffer& queue = m_Contexts[0].stream;
    WriteGfxCommand(queue, Op);
    if constexpr (std::is_void_v<Return>)
    {
        WriteGfxArguments<Op>(queue, false, args...);
        SubmitAndWait();
    }
    else
    {
        Return answer{};
        WriteGfxArguments<Op>(queue, false, args..., &answer);
        SubmitAndWait();
        return answer;
    }
}

// The proxy is the caller's at once; its real object is made now or by the render thread.
template<GfxCommand Op, class... A> typename GfxOperation<Op>::Return GfxDeviceClient::MakeProxy(A&&... args)
{
    using Traits = GfxProxyTraits<typename GfxOperation<Op>::Return>;
    typename Traits::Proxy* proxy = KAVRI_NEW(typename Traits::Proxy, Traits::kLabel)();
    FillProxy<Op>(*proxy, args...);
    return Traits::HandleOf(proxy);
}

template<GfxCommand Op, class Proxy, class... A> void GfxDeviceClient::FillProxy(Proxy& proxy, A&&... args)
{
    using Traits = GfxProxyTraits<typename GfxOperation<Op>::Return>;
    if (!WritesCommand<Op>())
    {
        proxy.real = Traits::RealObject(CallGfxOperationDirectly<Op>(*m_RealDevice, args...));
        return;
    }
    ThreadedStreamBuffer& stream = Write(Op);
    WriteGfxPointer(stream, &proxy);
    WriteArguments<Op>(stream, args...);
    PublishGfxCommand<Op>(stream);
}

// The caller's handle is cleared at once; the proxy and its real object go now or on the render
// thread.
template<GfxCommand Op, class H> void GfxDeviceClient::DropProxy(H& handle)
{
    using Traits = GfxDroppedProxy<Op>;
    typename Traits::Proxy* proxy = Traits::ProxyOf(handle);
    handle = std::remove_cvref_t<H>();
    if (proxy == nullptr)
        return;
    if (WritesCommand<Op>())
    {
        ThreadedStreamBuffer& stream = Write(Op);
        WriteGfxPointer(stream, proxy);
        PublishGfxCommand<Op>(stream);
        return;
    }
    DeleteGfxProxy<Op>(*m_RealDevice, proxy);
}

// A state object is looked up by its description; a new proxy is made on the real device now or
// by the render thread. It is never part of a display list (a list played many times would make
// the state again each time): while recording it goes to the command queue.
template<GfxCommand Op, class Description>
typename GfxOperation<Op>::Return GfxDeviceClient::CreateState(const Description& description)
{
    using Proxy = ClientState<std::remove_cvref_t<std::remove_pointer_t<typename GfxOperation<Op>::Return>>>;
    std::map<std::string, Proxy*>& states = std::get<std::map<std::string, Proxy*>>(m_States);
    const std::string key(reinterpret_cast<const char*>(&description), sizeof(Description));
    auto found = states.find(key);
    if (found != states.end())
        return found->second;
    Proxy* proxy = KAVRI_NEW(Proxy, kMemGfxThread)();
    proxy->sourceState = description;
    states[key] = proxy;
    if (!SendsSynchronously())
    {
        proxy->real = CallGfxOperationDirectly<Op>(*m_RealDevice, description);
        return proxy;
    }
    ThreadedStreamBuffer& queue = m_Contexts[0].stream;
    WriteGfxCommand(queue, Op);
    WriteGfxPointer(queue, proxy);
    PublishGfxCommand<Op>(queue);
    return proxy;
}

template<GfxCommand Op, class... A> typename GfxOperation<Op>::Return GfxDeviceClient::Forward(A&&... args)
{
    using Return = typename GfxOperation<Op>::Return;
    if constexpr (GfxOperationHas<Op>(GfxOperationColumns::Unrecordable))
        MarkRecordingFailed();
    if constexpr (GfxOperationHas<Op>(GfxOperationColumns::StateObject))
        return CreateState<Op>(args...);
    else if constexpr (GfxOperationHas<Op>(GfxOperationColumns::MakesProxy))
        return MakeProxy<Op>(args...);
    else if constexpr (GfxOperationHas<Op>(GfxOperationColumns::DropsProxy))
        return DropProxy<Op>(args...);
    else
    {
        if (!WritesCommand<Op>())
            return CallGfxOperationDirectly<Op>(*m_RealDevice, args...);
        if constexpr (GfxOperationWaits<Op>())
            return SendAndWait<Op>(args...);
        else
        {
            ThreadedStreamBuffer& stream = Write(Op);
            WriteArguments<Op>(stream, args...);
            PublishGfxCommand<Op>(stream);
            return GfxNothing<Return>();
        }
    }
}
