/*
 * Attaches command buffers to a camera's events, replays them and frees what they borrowed during
 * a render. The lists are made by the first attachment; the other functions look them up through
 * ListsOf and take a missing render loop or missing lists to mean that nothing is attached. Replay
 * and callbacks can change the very lists being walked, so both run over copies.
 */
#include "Runtime/RenderLoops/CameraCommandBuffers.h"

#include <algorithm>
#include <cstddef>
#include "Runtime/RenderLoops/CommandBuffer.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Guards the index into the fixed array of lists, as events arrive as plain integers.
bool IsCameraEvent(int event) { return event >= 0 && event < kCameraEventCount; }
// GetRenderEventCBs returns a reference, so it needs an empty list that outlives the call.
const std::vector<RenderingCommandBuffer*> kNoCommandBuffers;

// The camera's lists; null while it has no render loop (nothing was ever attached).
CameraEventCommandBuffers* ListsOf(const Camera& camera)
{
    RenderLoop* loop = camera.GetRenderLoopPtr();
    return loop != nullptr ? loop->m_EventCommandBuffers.get() : nullptr;
}
} // namespace

// One release per entry: a buffer attached twice took two references and gives back two here.
CameraEventCommandBuffers::~CameraEventCommandBuffers()
{
    for (std::vector<RenderingCommandBuffer*>& list : lists)
        for (RenderingCommandBuffer* buffer : list)
            buffer->Release();
}

void AddRenderEventCB(Camera& camera, int event, RenderingCommandBuffer* buffer)
{
    // Checked before the lists are made, so an ignored call creates none.
    if (!IsCameraEvent(event) || buffer == nullptr)
        return;
    RenderLoop& loop = GetCameraRenderLoop(camera);
    if (loop.m_EventCommandBuffers == nullptr)
        loop.m_EventCommandBuffers = std::make_shared<CameraEventCommandBuffers>();
    // Duplicates are allowed: a buffer attached twice is replayed twice and holds two references.
    loop.m_EventCommandBuffers->lists[event].push_back(buffer);
    buffer->AddRef();
}

void RemoveRenderEventCB(Camera& camera, int event, RenderingCommandBuffer* buffer)
{
    CameraEventCommandBuffers* buffers = ListsOf(camera);
    if (!IsCameraEvent(event) || buffers == nullptr)
        return;
    std::vector<RenderingCommandBuffer*>& list = buffers->lists[event];
    // Counted first: what std::remove leaves behind the new end is not the removed entries.
    const std::ptrdiff_t occurrences = std::count(list.begin(), list.end(), buffer);
    list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
    // Released after the entries are gone, since this may be the last reference. Removing A from
    // A, B, A counts 2, leaves B and releases A twice.
    for (std::ptrdiff_t i = 0; i < occurrences; ++i)
        buffer->Release();
}

void RemoveRenderEventCBs(Camera& camera, int event)
{
    CameraEventCommandBuffers* buffers = ListsOf(camera);
    if (!IsCameraEvent(event) || buffers == nullptr)
        return;
    std::vector<RenderingCommandBuffer*> list;
    // The entries are moved out first, so the camera's list is already empty when the releases
    // begin.
    list.swap(buffers->lists[event]);
    for (RenderingCommandBuffer* entry : list)
        entry->Release();
}

void RemoveAllRenderEventCBs(Camera& camera)
{
    for (int event = 0; event < kCameraEventCount; ++event)
        RemoveRenderEventCBs(camera, event);
}

// The reference is to the live list, so attaching or detaching at this event changes what the
// caller is looking at.
const std::vector<RenderingCommandBuffer*>& GetRenderEventCBs(const Camera& camera, int event)
{
    const CameraEventCommandBuffers* buffers = ListsOf(camera);
    return IsCameraEvent(event) && buffers != nullptr ? buffers->lists[event] : kNoCommandBuffers;
}

// Counts attachments, not distinct buffers: one buffer attached to two events counts as 2.
int GetRenderEventCBCount(const Camera& camera)
{
    const CameraEventCommandBuffers* buffers = ListsOf(camera);
    size_t count = 0;
    if (buffers != nullptr)
        for (const std::vector<RenderingCommandBuffer*>& list : buffers->lists)
            count += list.size();
    return int(count);
}

void InvokeRenderEventCB(Camera& camera, int event, Tintral::ShaderPassContext& context)
{
    CameraEventCommandBuffers* buffers = ListsOf(camera);
    if (!IsCameraEvent(event) || buffers == nullptr || buffers->lists[event].empty())
        return;
    // A copy holding references: a buffer's replay may run scripts that detach it.
    const std::vector<RenderingCommandBuffer*> list = buffers->lists[event];
    // Every reference is taken before the first replay, because the first buffer's scripts could
    // detach the second and drop its last reference. A buffer detached this way is still replayed
    // this time; one attached meanwhile waits for the next invocation.
    for (RenderingCommandBuffer* buffer : list)
        buffer->AddRef();
    for (RenderingCommandBuffer* buffer : list)
        buffer->Execute(context);
    for (RenderingCommandBuffer* buffer : list)
        buffer->Release();
}

void InvokeCameraEvent(Camera& camera, int event)
{
    InvokeRenderEventCB(camera, event, GetDefaultPassContext());
    // A copy: a callback may add or remove callbacks.
    const std::vector<Camera::EventCallback> callbacks = camera.GetEventCallbacks();
    // A callback removed by an earlier one still runs in this pass, and one added is first called
    // at the next event.
    for (const Camera::EventCallback& entry : callbacks)
        if (entry.event == event)
            entry.callback(camera, event, entry.userData);
}

void CleanupCameraAfterRendering(Camera& camera)
{
    RenderLoop* loop = camera.GetRenderLoopPtr();
    if (loop == nullptr)
        return;
    // Goes through the buffers of all events, whether or not an event was invoked in this render.
    if (const CameraEventCommandBuffers* buffers = loop->m_EventCommandBuffers.get())
        for (const std::vector<RenderingCommandBuffer*>& list : buffers->lists)
            for (RenderingCommandBuffer* buffer : list)
                buffer->ReleaseTempTextures();
    loop->GetImageFilters().ReleaseIntermediateTextures();
    // The built-in slots outlive the final image filters, which may read them (a deferred
    // camera's target): released earlier, the pool could hand a filter the texture it reads.
    loop->ReleaseTempTextures();
}
