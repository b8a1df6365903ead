// The renderer family's registration: the renderer base and every class derived from it.
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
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
    // The whole renderer family, so that every object of class 25 or derived is a Renderer (the
    // particle renderers are the stand-ins of RendererStandIns.h).
    SetClassRegistrations({
        {ClassID(Renderer), &RegisterClass_Renderer},
        {ClassID(MeshRenderer), &RegisterClass_MeshRenderer},
        {ClassID(SkinnedMeshRenderer), &RegisterClass_SkinnedMeshRenderer},
        {ClassID(SpriteRenderer), &RegisterClass_SpriteRenderer},
        {ClassID(BillboardRenderer), &RegisterClass_BillboardRenderer},
        {ClassID(LineRenderer), &RegisterClass_LineRenderer},
        {ClassID(TrailRenderer), &RegisterClass_TrailRenderer},
        {ClassID(ParticleSystemRenderer), &RegisterClass_ParticleSystemRenderer},
        {ClassID(ParticleRenderer), &RegisterClass_ParticleRenderer},
        {ClassID(MeshFilter), &RegisterClass_MeshFilter},
        {ClassID(LODGroup), &RegisterClass_LODGroup},
        {ClassID(BillboardAsset), &RegisterClass_BillboardAsset},
    });
}
