// Test-only internal calls of KavriBindingTests.CanvasTests: what the frame does to a canvas
// (its update before drawing, the managed call before the canvases are drawn) and what the
// update built (the batched meshes' vertex and sub-mesh counts).
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasFrameHooks.h"
#include "artifacts/generated/Tests/BindingTestHooks.h"

namespace
{
// The canvas's update; the total vertex count of its meshes times 1000 plus their sub-meshes.
int UIHooks_UpdateCanvas(MonoObject* canvas)
{
    Canvas& self = ScriptingSelf<Canvas>(canvas);
    self.UpdateBatches();
    int vertices = 0;
    for (const auto& [key, entry] : self.GetBatchedMeshes())
        vertices += entry.mesh != nullptr ? int(entry.mesh->GetVertexCount()) : 0;
    return vertices * 1000 + CountSubMeshes(self.GetBatchedMeshes());
}

void UIHooks_FrameStart() { UpdateAllCanvasRectTransforms(); }
void UIHooks_SendWillRenderCanvases() { InvokeSendWillRenderCanvases(); }
} // namespace

void RegisterUITestHooks()
{
    MonoApi::mono_add_internal_call("KavriBindingTests.CanvasTests::UpdateCanvas",
                                    reinterpret_cast<const void*>(&UIHooks_UpdateCanvas));
    MonoApi::mono_add_internal_call("KavriBindingTests.CanvasTests::FrameStart",
                                    reinterpret_cast<const void*>(&UIHooks_FrameStart));
    MonoApi::mono_add_internal_call("KavriBindingTests.CanvasTests::SendWillRenderCanvases",
                                    reinterpret_cast<const void*>(&UIHooks_SendWillRenderCanvases));
}
