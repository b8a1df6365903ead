#pragma once
// The command buffers attached to a camera's events: one list per event (CameraEventType), each in
// the order attached. Every attachment holds a reference to its buffer; an event replays its
// buffers before its callbacks (InvokeCameraEvent). The lists live in the camera's render loop
// and give their references back with it, when the camera goes away.
#include <vector>
#include "Runtime/Rendering/Camera/Camera.h"

class RenderingCommandBuffer;
class RenderTexture;
namespace Tintral
{
class ShaderPassContext;
}

struct CameraEventCommandBuffers
{
    CameraEventCommandBuffers() = default;
    // Drops every attachment's reference.
    ~CameraEventCommandBuffers();
    CameraEventCommandBuffers(const CameraEventCommandBuffers&) = delete;
    CameraEventCommandBuffers& operator=(const CameraEventCommandBuffers&) = delete;

    std::vector<RenderingCommandBuffer*> lists[kCameraEventCount];
};

// Attaching holds a reference; detaching drops one per occurrence. Events out of range are ignored.
void AddRenderEventCB(Camera& camera, int event, RenderingCommandBuffer* buffer);
void RemoveRenderEventCB(Camera& camera, int event, RenderingCommandBuffer* buffer);
void RemoveRenderEventCBs(Camera& camera, int event);
void RemoveAllRenderEventCBs(Camera& camera);
const std::vector<RenderingCommandBuffer*>& GetRenderEventCBs(const Camera& camera, int event);
int GetRenderEventCBCount(const Camera& camera);
// Executes the event's buffers in the order attached.
void InvokeRenderEventCB(Camera& camera, int event, Tintral::ShaderPassContext& context);
// Runs the event's command buffers, then its callbacks (a callback may add or remove callbacks).
void InvokeCameraEvent(Camera& camera, int event);
// Per-render release, after the final image filters: the command buffers' temporary textures, the
// image filters' intermediate textures and the render loop's built-in textures.
void CleanupCameraAfterRendering(Camera& camera);
