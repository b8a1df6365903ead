/*
 * Drives the frame cycle: begin, end and present go onto the command stream or straight to the
 * real device, depending on m_Serialize. m_InsideFrame pairs begin with end, and m_PresentPending
 * ties PresentFrame to the wait in the next BeginFrame. Fences are numbered by m_FenceCount as
 * they are inserted, so a caller can wait until one is passed. Ownership of the real device is
 * counted, and HandleInvalidState holds it during a reset, after closing any open frame.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxClientForwarding.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// Frames, presents, fences, device health and the handover of the real device between the
// render thread and the main thread.

bool GfxDeviceClient::IsThreaded() const { return m_Threaded || (m_RealDevice && m_RealDevice->IsThreaded()); }

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize)
    {
        // Waits for the earlier present, so the main thread cannot run ever further ahead of the
        // render thread. Clearing the flag makes the next present ask for a signal again.
        if (m_PresentPending && m_Threaded)
        {
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        Write(kGfxCmd_BeginFrame);
    }
    else if (m_RealDevice)
        m_RealDevice->BeginFrame();
    if (m_RealDevice)
        m_SwapChainBuffer = m_RealDevice->GetCurrentSwapChainBuffer();
}

void GfxDeviceClient::EndFrame()
{
    // After a failed HandleInvalidState the frame is already closed and not reopened, so the
    // caller's own EndFrame ends here.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    Forward<kGfxCmd_EndFrame>();
}

void GfxDeviceClient::PresentFrame(const ChannelAssigns* blitChannels)
{
    m_BackColorProxy.usage = 0;
    m_BackDepthProxy.usage = 0;
    if (!m_Serialize)
        return m_RealDevice->PresentBackBuffer();
    // BeginFrame waits once however many presents came before it, so only the first of them asks
    // for a signal. Two presents in a row write 1, then 0.
    const bool signal = !m_PresentPending;
    ++m_PresentCount;
    m_PresentPending = true;
    // The present writes its own identifier.
    GfxCommandHandshake::WritePresent(*m_CurrentStream, signal, m_PresentCount, blitChannels);
}

bool GfxDeviceClient::IsValidState() { return m_RealDevice ? m_RealDevice->IsValidState() : true; }

void GfxDeviceClient::MarkBuffersLost(bool everyBuffer)
{
    GfxBufferList* lists[2] = {&m_IndexBuffers, &m_VertexBuffers};
    for (GfxBufferList* list : lists)
        for (GfxBufferBase* buffer = list->head; buffer; buffer = buffer->m_ListNext)
            if (everyBuffer || buffer->GetMode() == kGfxBufferModeDynamic ||
                buffer->GetMode() == kGfxBufferModeStreaming)
                buffer->ReleaseStorage();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (!m_RealDevice || m_RealDevice->IsValidState())
        return true;
    MarkBuffersLost(m_Renderer == kGfxRendererOpenGLES20);
    ApplyDeviceResetFlags(kGfxResetReleaseRenderTextures);
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool reset = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (reset && wasInsideFrame)
        BeginFrame();
    return reset;
}

void GfxDeviceClient::ResetDynamicResources()
{
    MarkBuffersLost(false);
    if (m_RealDevice)
        m_RealDevice->ResetDynamicResources();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    if (m_RecordingDepth > 0)
    {
        // A fence is counted once, where it is inserted: inside a recording it goes to the render
        // thread's queue, not into the list, which may be played any number of times or never.
        ThreadedStreamBuffer& queue = m_Contexts[0].stream;
        WriteGfxCommand(queue, kGfxCmd_InsertCPUFence);
        PublishGfxCommand<kGfxCmd_InsertCPUFence>(queue);
        return ++m_FenceCount;
    }
    PublishGfxCommand<kGfxCmd_InsertCPUFence>(Write(kGfxCmd_InsertCPUFence));
    return ++m_FenceCount;
}

// With five fences inserted this gives 6, the number the next InsertCPUFence returns.
uint32_t GfxDeviceClient::GetNextCPUFence() { return m_Threaded ? m_FenceCount + 1 : 0; }

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // A fence that was never inserted has no command that could pass it, so waiting for it might
    // not end.
    if (IsGfxFenceAhead(fence, m_FenceCount))
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitForFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Only the outermost acquire hands the device over; two acquires need two releases. The render
    // thread must have worked through its command before this thread takes the device.
    if (++m_OwnershipCount != 1)
        return;
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_AcquireThreadOwnership);
    SubmitAndWait();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
    UpdateSerialize();
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_OwnershipCount == 0)
        return;
    if (--m_OwnershipCount != 0)
        return;
    // The reverse of the acquire: this thread lets go first, and only then is the render thread
    // told to take the device back.
    m_RealDevice->ReleaseThreadOwnership();
    UpdateSerialize();
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_ReleaseThreadOwnership);
    SubmitAndWait();
}

// A display switch written for the render thread is taken for granted.
bool GfxDeviceClient::SetDisplayTarget(int displayIndex)
{
    const bool switched = Forward<kGfxCmd_SetDisplayTarget>(displayIndex);
    return m_Serialize || switched;
}
