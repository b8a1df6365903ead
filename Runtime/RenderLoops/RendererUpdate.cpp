#include "Runtime/RenderLoops/RendererUpdate.h"

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Rendering/Culling/RendererScene.h"

void UpdateAllRenderers()
{
    Renderer::UpdateAllRenderersInternal();
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RecalculateDirtyBounds();
}
