#include "Runtime/RenderLoops/RendererUpdate.h"

#include "Runtime/Foundation/Modules/IParticleSystem.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Rendering/Culling/RendererScene.h"

void UpdateAllRenderers()
{
    // No renderer reads particles while a particle job still writes them.
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->SyncJobs();
    Renderer::UpdateAllRenderersInternal();
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RecalculateDirtyBounds();
}
