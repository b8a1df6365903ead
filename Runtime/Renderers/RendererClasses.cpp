// The renderer family's registration: the renderer base and every class derived from it, and the
// family's animation bindings.
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Renderers/BlendShapeAnimationBinding.h"
#include "Runtime/Renderers/LegacyParticleRenderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/ParticleSystemRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SpriteAnimationBinding.h"
#include "Runtime/Renderers/SpriteRenderer.h"

// Declaring these here lets the table below take their addresses without a header for each. An
// address has to be resolved at link time, so a function that is listed in the table but defined
// nowhere stops the build there.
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
void RegisterClass_ParticleSystemRenderer();

void RegisterClass_ParticleRenderer();

void RegisterRenderersCoreClasses()
{
    // The whole renderer family, so that every object of class 25 or derived is a Renderer.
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

namespace
{
// These pointers own the binding objects; the animation module is handed the same addresses. They
// are set together and cleared together, so gReferenceBinding alone tells whether the bindings are
// registered.
RendererMaterialReferenceBinding* gReferenceBinding = nullptr;
RendererMaterialPropertyBinding* gPropertyBinding = nullptr;
BlendShapeAnimationBinding* gBlendShapeBinding = nullptr;
SpriteAnimationBinding* gSpriteBinding = nullptr;
} // namespace

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    // Without the animation module nothing is allocated, so a later call can still register. A
    // second call while registered also stops here; otherwise it would overwrite the pointers and
    // leak the first set.
    if (animation == nullptr || gReferenceBinding != nullptr)
        return;
    gReferenceBinding = KAVRI_NEW(RendererMaterialReferenceBinding, kMemAnimation);
    // The material bindings are filed under the base class, Renderer, while blend-shape weights
    // and sprites are filed under the one renderer class named in their call.
    animation->RegisterIAnimationBinding(ClassID(Renderer), kRendererMaterialReferenceBinding, gReferenceBinding);
    gPropertyBinding = KAVRI_NEW(RendererMaterialPropertyBinding, kMemAnimation);
    animation->RegisterIAnimationBinding(ClassID(Renderer), kRendererMaterialPropertyBinding, gPropertyBinding);
    gBlendShapeBinding = KAVRI_NEW(BlendShapeAnimationBinding, kMemAnimation);
    animation->RegisterIAnimationBinding(ClassID(SkinnedMeshRenderer), kBlendShapeWeightBinding, gBlendShapeBinding);
    gSpriteBinding = KAVRI_NEW(SpriteAnimationBinding, kMemAnimation);
    animation->RegisterIAnimationBinding(ClassID(SpriteRenderer), kSpriteBinding, gSpriteBinding);
}

void CleanupRendererAnimationBindings()
{
    // The module keeps the bindings by pointer: empty its slots before they are freed.
    IAnimation* animation = GetIAnimation();
    // When the module is not available there are no slots to empty, but the objects still belong
    // to this code and are freed below all the same.
    if (animation != nullptr && gReferenceBinding != nullptr)
    {
        // Each call must repeat the class and the binding kind used at registration. A binding
        // added there needs its line here too, or the module would keep the address of a freed
        // object.
        animation->RegisterIAnimationBinding(ClassID(Renderer), kRendererMaterialReferenceBinding, nullptr);
        animation->RegisterIAnimationBinding(ClassID(Renderer), kRendererMaterialPropertyBinding, nullptr);
        animation->RegisterIAnimationBinding(ClassID(SkinnedMeshRenderer), kBlendShapeWeightBinding, nullptr);
        animation->RegisterIAnimationBinding(ClassID(SpriteRenderer), kSpriteBinding, nullptr);
    }
    KAVRI_DELETE(gReferenceBinding, kMemAnimation);
    KAVRI_DELETE(gPropertyBinding, kMemAnimation);
    KAVRI_DELETE(gBlendShapeBinding, kMemAnimation);
    KAVRI_DELETE(gSpriteBinding, kMemAnimation);
    // Null pointers reopen the guard in RegisterRendererAnimationBindings, so registering again
    // after a clean-up builds a fresh set.
    gReferenceBinding = nullptr;
    gPropertyBinding = nullptr;
    gBlendShapeBinding = nullptr;
    gSpriteBinding = nullptr;
}
