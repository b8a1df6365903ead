// A procedural material's requests to the procedural-texture system: its construction in the
// current load batch, queueing at load, script changes and rebuilds, its release, and reloads of
// every material. Kept apart from ProceduralMaterial.cpp so that the system and the material do
// not include each other round.
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

namespace Kavri
{
// The batch number is a snapshot of the system's counter at construction and is not refreshed in
// this code; without a system it keeps its default of 0.
ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_BatchNumber = system->m_BatchNumber.load();
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // References are resolved with or without a system, and before the material is queued or
    // registered, so that the system is not handed a half-resolved material.
    ResolveReferences();
    FixAlphaSourceUIDs();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    // Every behaviour except the two do-nothing ones queues here, kSubstanceBakeAndDiscard
    // included; the test that turns that one away while playing sits in RebuildTextures.
    if (m_LoadingBehavior != kSubstanceDoNothing && m_LoadingBehavior != kSubstanceDoNothingAndCache)
        system->QueueForGeneration(this);
    system->RegisterAnimated(this);
}

void ProceduralMaterial::MainThreadCleanup()
{
    // The caller must hold the object-creation lock. It is given up around ReleaseMaterial so that
    // another thread needing it can proceed meanwhile, then taken again for the rest of the
    // cleanup.
    UnlockObjectCreation();
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ReleaseMaterial(this);
    LockObjectCreation();
    // Linked data goes only after the system has been told to release the material; the other
    // order would leave the system holding a material without it.
    ReleaseLinkedData();
    // A texture may outlive its material (destroyed in any order); it must not reach it then.
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
        if (auto* texture = dynamic_pptr_cast<ProceduralTexture>(Object::IDToPointer(reference.GetInstanceID())))
            texture->ForgetSubstanceMaterial(this);
    Super::MainThreadCleanup();
}

// An unknown name is dropped silently. The lookup and the queueing share one hold of InputLock, so
// any lock taken inside QueueInputChange comes after it.
void ProceduralMaterial::SetInputValue(const char* name, const SubstanceValue& value)
{
    EngineMutex::AutoLock lock(InputLock());
    SubstanceSystem* system = GetSubstanceSystem();
    if (FindInput(m_Inputs, name) != nullptr && system != nullptr)
        system->QueueInputChange(this, KavriStr(name), value);
}

void ProceduralMaterial::SetProceduralTexture(const char* name, Texture2D* texture)
{
    EngineMutex::AutoLock lock(InputLock());
    // Counts texture inputs only, pairing the n-th of them with m_TextureInputs[n]. With inputs
    // float, texture A, float, texture B, setting B reaches slot 1, not 3.
    size_t slot = 0;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.name == name && input.type == kPropertyTexture)
        {
            if (slot >= m_TextureInputs.size())
                return;
            // The slot takes the texture at once, while the input's own value waits in the queue.
            m_TextureInputs[slot].texture = texture;
            SubstanceValue value;
            value.texture = texture;
            if (SubstanceSystem* system = GetSubstanceSystem())
                system->QueueInputChange(this, input.name, value);
            return;
        }
        if (input.type == kPropertyTexture)
            ++slot;
    }
}

void ProceduralMaterial::ClearCache()
{
    {
        // The inner block ends the lock before the system is called, so QueueClearCache does not
        // run under InputLock.
        EngineMutex::AutoLock lock(InputLock());
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~uint32_t(kInputCached);
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueClearCache(this);
}

void ProceduralMaterial::RebuildTextures()
{
    // Clones come first: a generation queued for an instance that still shares textures would
    // write into those of its source.
    if ((m_Flags & kSubstanceSharesSourceTextures) != 0)
        CloneTexturesForInstance();
    if (IsWorldPlaying && m_LoadingBehavior == kSubstanceBakeAndDiscard)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueForGeneration(this);
}

bool ProceduralMaterial::RebuildTexturesImmediately()
{
    // The wait follows even if RebuildTextures returned without queueing anything.
    RebuildTextures();
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr ? system->WaitForMaterial(this) : false;
}

void ProceduralMaterial::ReloadAllProceduralMaterials(bool unload, bool reload)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(ProceduralMaterial), &objects);
    SubstanceSystem* system = GetSubstanceSystem();
    if (objects.empty() || system == nullptr)
        return;
    // Nothing may still be generating while textures are unloaded below.
    system->WaitForAll();
    for (Object* object : objects)
    {
        auto* material = static_cast<ProceduralMaterial*>(object);
        // Reset for each material: a texture holding neither baked nor generated data ends this
        // material's unloading and skips its reload, while the other materials carry on.
        bool cancelled = false;
        if (unload)
            for (ProceduralTexture* texture : material->m_GeneratedTextures)
            {
                if (texture == nullptr)
                    continue;
                if (texture->GetUploadState() != kProceduralBakedUploaded &&
                    texture->GetUploadState() != kProceduralGeneratedUploaded)
                {
                    cancelled = true;
                    break;
                }
                texture->ResetUploadState();
                texture->UnloadFromGfxDevice(false);
            }
        if (!reload || cancelled)
            continue;
        // These materials take the baked path directly, since RebuildTextures would refuse them
        // while playing.
        if (material->m_LoadingBehavior == kSubstanceBakeAndDiscard)
        {
            for (ProceduralTexture* texture : material->m_GeneratedTextures)
                if (texture != nullptr)
                    texture->UploadToGfxDevice();
        }
        else
            material->RebuildTextures();
    }
    // The rebuilds above are only queued; this makes them finish before the caller goes on.
    system->WaitForAll();
}
} // namespace Kavri
