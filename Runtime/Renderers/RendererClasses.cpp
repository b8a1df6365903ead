// The renderer family's registration: the renderer base and every class derived from it.
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"
#include "Runtime/Renderers/RendererStandIns.h"
#include "Runtime/Renderers/SpriteRenderer.h"

void RegisterClass_Renderer();
void RegisterClass_MeshFilter();
void RegisterClass_MeshRenderer();
void RegisterClass_LODGroup();
void RegisterClass_LineRenderer();
void RegisterClass_TrailRenderer();
void RegisterClass_BillboardRenderer();
void RegisterClass_BillboardAsset();
void RegisterClass_SkinnedMeshRenderer();
void RegisterClass_SpriteRenderer();

#define IMPLEMENT_RENDERER_STAND_IN(TYPE) \
    template<class TransferFunction> void TYPE::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); } \
    IMPLEMENT_REGISTER_CLASS(TYPE) \
    IMPLEMENT_OBJECT_SERIALIZE(TYPE)

IMPLEMENT_RENDERER_STAND_IN(ParticleSystemRenderer)
IMPLEMENT_RENDERER_STAND_IN(ParticleRenderer)

void RegisterRenderersCoreClasses()
{
    RendererClassRegistrationHooks& hooks = GetCoreClassRegistrationHooks().renderers;
    hooks.registerRenderer = &RegisterClass_Renderer;
    hooks.registerMeshRenderer = &RegisterClass_MeshRenderer;
    hooks.registerSkinnedMeshRenderer = &RegisterClass_SkinnedMeshRenderer;
    hooks.registerSpriteRenderer = &RegisterClass_SpriteRenderer;
    hooks.registerBillboardRenderer = &RegisterClass_BillboardRenderer;
    hooks.registerLineRenderer = &RegisterClass_LineRenderer;
    hooks.registerTrailRenderer = &RegisterClass_TrailRenderer;
    hooks.registerParticleSystemRenderer = &RegisterClass_ParticleSystemRenderer;
    hooks.registerParticleRenderer = &RegisterClass_ParticleRenderer;
    hooks.registerMeshFilter = &RegisterClass_MeshFilter;
    hooks.registerLODGroup = &RegisterClass_LODGroup;
    hooks.registerBillboardAsset = &RegisterClass_BillboardAsset;
}
