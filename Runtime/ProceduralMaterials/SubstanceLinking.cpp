// Linking a batch of procedural materials into one kit handle: their packages are pushed into
// the kit's linker (once per package unless two materials share a prototype name), an output is
// built for every texture with the channel layout it needs, the link runs, a kit handle is made
// over the linked data and every input is mapped to its index in that handle.
#include <algorithm>
#include <cstring>
#include "External/ProceduralKit/ProceduralLinker.h"
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

namespace
{
// The material whose package is being pushed and shuffled; read by the collision callback.
ProceduralMaterial* s_PackingMaterial = nullptr;

// With kSubstanceFixedSizeAndSeed set, the output size and random seed are turned into constants
// of the linked data. PushMaterial sets those constants and MapInputs uses this same test to
// accept that such an input has no index after the link, so both must go on agreeing on the names.
bool IsFixedInput(const ProceduralMaterial& material, const SubstanceInput& input)
{
    return (material.GetFlags() & kSubstanceFixedSizeAndSeed) != 0 &&
           (input.name == "$outputsize" || input.name == "$randomseed");
}

// Any format other than DXT1 and DXT5 is produced as RGBA8. That includes ARGB32, whose component
// order comes from the slot rotation in ChannelsFor instead.
uint8_t KitOutputFormat(int textureFormat)
{
    switch (textureFormat)
    {
        case kTexFormatDXT1: return ProceduralKit::kFormatDXT1;
        case kTexFormatDXT5: return ProceduralKit::kFormatDXT5;
        default: return ProceduralKit::kFormatRGBA8;
    }
}

// The linker reports here that a UID of the package being pushed was renamed. The old UID is the
// package's own, so it is compared with the stored identifiers and authored UIDs, and the new one
// goes into the link-time fields. PushMaterial must reset those fields before the push, because a
// later reset would wipe out the renames.
void OnLinkerUIDCollision(void*, int kind, uint32_t previous, uint32_t renamed)
{
    ProceduralMaterial* material = s_PackingMaterial;
    if (material == nullptr)
        return;
    if (kind == ProceduralKit::kCollisionInput)
    {
        for (SubstanceInput& input : material->Inputs())
            if (input.internalIdentifier == previous)
            {
                input.linkedIdentifier = renamed;
                break;
            }
    }
    else if (kind == ProceduralKit::kCollisionOutput)
    {
        for (ProceduralTexture* texture : material->GeneratedTextures())
        {
            if (texture->GetAuthoredUID() == previous)
                texture->SetOutputUID(renamed);
            // The upper 32 bits hold the alpha source's authored UID and the lower 32 its UID in
            // this link, so only the lower half is replaced. With authored UID 0xA renamed to
            // 0x1F, 0x0000000A0000000A becomes 0x0000000A0000001F.
            if (uint32_t(texture->AlphaSourceUID() >> 32) == previous)
                texture->AlphaSourceUID() = (texture->AlphaSourceUID() & ~uint64_t(0xFFFFFFFF)) | renamed;
        }
    }
}

// The channel layout a texture needs from its output u, by the texture's usage mode.
ProceduralKit::ChannelDescriptor ChannelsFor(ProceduralTexture& texture, uint32_t u)
{
    ProceduralKit::ChannelDescriptor d;
    auto slot = [](uint32_t uid, int channel, float low, float high) {
        return ProceduralKit::ChannelSource{uid, channel, low, high};
    };
    std::array<ProceduralKit::ChannelSource, 4> rgba;
    int usage = texture.GetUsageMode();
    if (usage == 4)
    {
        // A slot with low 1 and high 0 reverses its channel, so 0.25 comes out as 0.75. Here that
        // is the second channel. The levels field is 1 in the branches that reverse a slot and 0
        // otherwise, so a new reversed slot must set it too.
        d.levels = 1;
        rgba = {slot(u, 0, 0, 1), slot(u, 1, 1, 0), slot(u, 2, 0, 1), slot(u, 3, 0, 1)};
    }
    else if (usage == 3)
    {
        d.levels = 1;
        // Red, green and blue all carry the reversed second channel and alpha carries the first,
        // so the third and fourth channels of the output are dropped.
        rgba = {slot(u, 1, 1, 0), slot(u, 1, 1, 0), slot(u, 1, 1, 0), slot(u, 0, 0, 1)};
    }
    else
    {
        uint32_t linkedAlpha = uint32_t(texture.AlphaSourceUID());
        // Alpha comes from another output only when the texture names an alpha source and the
        // lower half of its UID is not 0; otherwise it comes from u itself. The linked UID is
        // used, not the authored one, so that a renamed output is still found.
        uint32_t alphaUid = texture.GetAlphaSource() != 0 && linkedAlpha != 0 ? linkedAlpha : u;
        int alphaChannel = texture.IsAlphaSourceGrayscale() ? 0 : 3;
        d.levels = 0;
        rgba = {slot(u, 0, 0, 1), slot(u, 1, 0, 1), slot(u, 2, 0, 1), slot(alphaUid, alphaChannel, 0, 1)};
        if (texture.IsAlphaSourceInverted())
        {
            d.levels = 1;
            rgba[3].levelLow = 1;
            rgba[3].levelHigh = 0;
        }
    }
    // ARGB32 outputs take alpha first.
    if (texture.GetTextureFormat() == kTexFormatARGB32)
        d.slots = {rgba[3], rgba[0], rgba[1], rgba[2]};
    else
        d.slots = rgba;
    return d;
}

// Gives every texture a created output in place of the package's own. The package output's UID is
// kept as the source UID, and the output UID becomes the created one, which is what gets selected
// and generated later. On failure the textures handled so far have already been switched, so the
// caller must not go on with the material.
int ShuffleOutputs(ProceduralKit::Linker& linker, ProceduralMaterial& material)
{
    for (ProceduralTexture* texture : material.GeneratedTextures())
    {
        uint32_t u = texture->GetOutputUID();
        texture->SetSourceOutputUID(u);
        uint32_t created = 0;
        int result = linker.CreateOutput(created, KitOutputFormat(texture->GetTextureFormat()),
                                         uint8_t(texture->GetMipmapsRequested()), 2, ChannelsFor(*texture, u));
        if (result != 0)
            return result;
        texture->SetOutputUID(created);
        if (texture->GetAlphaSource() == 0)
            continue;
        // An input that alters the alpha source now also alters this texture, since its alpha is
        // built from that output. If an input lists UID 5 and texture 9 takes its alpha from 5,
        // the input then lists 9 as well. Authored UIDs are used because they do not change with
        // the link.
        uint32_t alphaAuthored = uint32_t(texture->AlphaSourceUID() >> 32);
        for (SubstanceInput& input : material.Inputs())
            if (input.alteredTexturesUID.count(alphaAuthored) != 0)
                input.alteredTexturesUID.insert(texture->GetAuthoredUID());
    }
    return 0;
}

void MarkUnusable(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->Flags() |= kSubstanceUnusable;
}

// Inputs whose first identifier is 0 get theirs from a link of the package alone.
bool RecoverIdentifiers(ProceduralMaterial& material, const std::vector<uint8_t>& package)
{
    ProceduralKit::Linker linker;
    if (linker.PushAssembly(package.data(), package.size()) != 0)
        return false;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (linker.Link(data, size) != 0)
        return false;
    std::string error;
    ProceduralKit::Handle* handle = ProceduralKit::Handle::Create(
        ProceduralKit::Callbacks{&SubstanceSystem::OnMalloc, &SubstanceSystem::OnFree}, data, size, error);
    if (handle == nullptr)
        return true;
    // The stored index is still the one from a link of this package alone, so it can be used to
    // look up the UID here. MapInputs later overwrites it with the index in the shared handle.
    for (SubstanceInput& input : material.Inputs())
    {
        ProceduralKit::InputDescription description;
        if (handle->GetInputDescription(input.internalIndex, description) == 0)
            input.internalIdentifier = description.uid;
    }
    delete handle;
    return true;
}

// Steps 2.1 to 2.9 for one material; false when it was made unusable.
bool PushMaterial(ProceduralKit::Linker& linker, ProceduralMaterial& material)
{
    SubstanceArchive* archive = material.GetArchive();
    const std::vector<uint8_t>& package = archive->GetPackageData();
    // Must be set before the push, since the collision callback has no other way to know whose
    // inputs and textures to rename.
    s_PackingMaterial = &material;
    for (ProceduralTexture* texture : material.GeneratedTextures())
        texture->SetOutputUID(texture->GetAuthoredUID());
    // The first input stands for all of them: if its identifier is 0, the identifiers of every
    // input are looked up again.
    if (!material.Inputs().empty() && material.Inputs().front().internalIdentifier == 0 &&
        !RecoverIdentifiers(material, package))
    {
        ErrorStringObject("Failed to initialize substance linker", material.GetInstanceID());
        material.Flags() |= kSubstanceUnusable;
        return false;
    }
    for (SubstanceInput& input : material.Inputs())
        input.linkedIdentifier = input.internalIdentifier;
    // Copies the authored half over the linked half, dropping any rename left by an earlier link.
    for (ProceduralTexture* texture : material.GeneratedTextures())
        texture->AlphaSourceUID() =
            (texture->AlphaSourceUID() & ~uint64_t(0xFFFFFFFF)) | (texture->AlphaSourceUID() >> 32);
    // One push of a package serves several materials as long as their prototype names differ. A
    // second material with the same name needs its own copy, whose clashing UIDs the linker then
    // renames. For one archive and the names P, Q, P, the first pushes, the second shares that
    // push and the third pushes again.
    bool push = !archive->m_AssemblyPushed || archive->m_PushedPrototypes.count(material.GetPrototypeName()) == 1;
    if (push)
    {
        if (linker.PushAssembly(package.data(), package.size()) != 0)
        {
            ErrorStringObject(Format("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory): %s",
                                     linker.LastError().c_str())
                                  .c_str(),
                              material.GetInstanceID());
            material.Flags() |= kSubstanceUnusable;
            return false;
        }
        archive->m_AssemblyPushed = true;
    }
    // Recorded even when the push was skipped, so that the next material with this name gets a
    // copy of its own.
    archive->m_PushedPrototypes.insert(material.GetPrototypeName());
    if (int code = ShuffleOutputs(linker, material); code != 0)
    {
        ErrorStringObject(Format("Failed to pack substance (ShuffleOutputs, %d)", code).c_str(),
                          material.GetInstanceID());
        material.Flags() |= kSubstanceUnusable;
        return false;
    }
    if ((material.GetFlags() & kSubstanceFixedSizeAndSeed) != 0)
        for (SubstanceInput& input : material.Inputs())
            if (IsFixedInput(material, input))
            {
                // The constant is given as four ints whatever the input's component count. Float
                // values are truncated toward zero, so 10.9 is set as 10.
                int32_t values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = SaturatingTruncate(input.value.scalar[i]);
                if (linker.SetConstantInput(input.linkedIdentifier, values) != 0)
                    break;
            }
    return true;
}

// Finds each input by its link-time UID in the new handle. An input that is not found keeps the
// index -1, which is a failure unless it was fixed to a constant. Every input is marked to be
// pushed again, because the new handle has not yet received any of the stored values.
bool MapInputs(ProceduralMaterial& material, ProceduralKit::Handle& handle)
{
    bool ok = true;
    for (SubstanceInput& input : material.Inputs())
    {
        input.internalIndex = uint32_t(-1);
        for (uint32_t index = 0; index < handle.InputCount(); ++index)
        {
            ProceduralKit::InputDescription description;
            handle.GetInputDescription(index, description);
            if (description.uid == input.linkedIdentifier)
            {
                input.internalIndex = index;
                break;
            }
        }
        if (input.internalIndex == uint32_t(-1) && !IsFixedInput(material, input))
            ok = false;
        input.flags |= kInputPushAgain;
    }
    return ok;
}

// The push marks describe one linker and must not outlive it, or the next batch would skip a push
// it needs. Callers pass the whole list, not the batch, because a material that failed after its
// push has left marks too.
void ResetLinkState(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        if (SubstanceArchive* archive = material->GetArchive())
        {
            archive->m_AssemblyPushed = false;
            archive->m_PushedPrototypes.clear();
        }
}

// Linked bytes borrowed from the archive are left alone; the archive frees them in
// ClearLinkedData. The handle is deleted first because it was created over those bytes.
void FreeRecord(SubstanceLinkedData* record)
{
    delete record->handle;
    if (record->ownsData)
        KAVRI_FREE(kMemSubstance, const_cast<uint8_t*>(record->data));
    KAVRI_FREE(kMemSubstance, record);
}
} // namespace

void PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    ProceduralKit::Linker linker;
    linker.SetCollisionCallback(&OnLinkerUIDCollision, nullptr);
    std::vector<ProceduralMaterial*> batch;
    for (ProceduralMaterial* material : materials)
        if ((material->GetFlags() & kSubstanceUnusable) == 0 &&
            material->GetLoadingBehavior() != kSubstanceBakeAndDiscard && material->GetArchive() != nullptr &&
            PushMaterial(linker, *material))
            batch.push_back(material);
    s_PackingMaterial = nullptr;
    if (!batch.empty())
        linker.SelectOutputs(ProceduralKit::kSelectClear, 0);
    // Walks backwards so that erasing entry i does not shift the entries still to be visited. The
    // break is needed after the erase, since batch[i] no longer names this material.
    for (size_t i = batch.size(); i-- > 0;)
        for (ProceduralTexture* texture : batch[i]->GeneratedTextures())
            if (int code = linker.SelectOutputs(ProceduralKit::kSelectOutput, texture->GetOutputUID()); code != 0)
            {
                ErrorStringObject(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", code).c_str(),
                                  batch[i]->GetInstanceID());
                batch[i]->Flags() |= kSubstanceUnusable;
                batch.erase(batch.begin() + long(i));
                break;
            }
    if (batch.empty())
        return ResetLinkState(materials);

    auto* record =
        static_cast<SubstanceLinkedData*>(KAVRI_MALLOC_ALIGNED_NULL(kMemSubstance, sizeof(SubstanceLinkedData), 32));
    if (record == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        return MarkUnusable(batch), ResetLinkState(materials);
    }
    new (record) SubstanceLinkedData();
    ProceduralMaterial& first = *batch.front();
    // Linked data is stored in the archive by prototype name only when an instance is linked
    // alone; data linked from several materials would not fit a single name. The pushes above are
    // still needed when the link is skipped, as they set the UIDs MapInputs searches for.
    bool instanceAlone = batch.size() == 1 && (first.GetFlags() & kSubstanceInstance) != 0;
    if (instanceAlone && first.GetArchive()->HasLinkedData(first.GetPrototypeName()))
    {
        record->data = first.GetArchive()->GetLinkedData(first.GetPrototypeName(), &record->size);
        record->ownsData = false;
    }
    else
    {
        const uint8_t* linked = nullptr;
        size_t size = 0;
        if (int code = linker.Link(linked, size); code != 0)
        {
            ErrorStringObject(
                Format("Failed to pack substances (substanceLinkerHandleLink): %s", linker.LastError().c_str()).c_str(),
                first.GetInstanceID());
            KAVRI_FREE(kMemSubstance, record);
            return MarkUnusable(batch), ResetLinkState(materials);
        }
        if (instanceAlone && first.GetArchive()->SaveLinkedData(first.GetPrototypeName(), linked, size))
        {
            record->data = first.GetArchive()->GetLinkedData(first.GetPrototypeName(), &record->size);
            record->ownsData = false;
        }
        else
        {
            if (instanceAlone)
                WarningString(Format("Failed to save SBSBIN data for material %s", first.GetName()).c_str());
            // The record outlives this function and its local linker, so it takes its own copy of
            // the linked bytes. ownsData is not cleared here, which makes FreeRecord release the
            // copy.
            auto* copy = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED_NULL(kMemSubstance, size, 32));
            if (copy == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                KAVRI_FREE(kMemSubstance, record);
                return MarkUnusable(batch), ResetLinkState(materials);
            }
            std::memcpy(copy, linked, size);
            record->data = copy;
            record->size = size;
        }
    }
    ResetLinkState(materials);
    std::string error;
    record->handle =
        ProceduralKit::Handle::Create(ProceduralKit::Callbacks{&SubstanceSystem::OnMalloc, &SubstanceSystem::OnFree,
                                                               &SubstanceSystem::OnOutputCompleted,
                                                               &SubstanceSystem::OnTextureInput, GetSubstanceSystem()},
                                      record->data, record->size, error);
    if (record->handle == nullptr)
    {
        ErrorStringObject(Format("Failed to pack substances (substanceHandleInit): %s", error.c_str()).c_str(),
                          first.GetInstanceID());
        FreeRecord(record);
        return MarkUnusable(batch);
    }
    for (ProceduralMaterial* material : batch)
    {
        if (!MapInputs(*material, *record->handle))
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
            material->Flags() |= kSubstanceUnusable;
            continue;
        }
        // Each material that maps holds one reference. One that fails takes none and does not stop
        // the others, so the count can end at 0, in which case the record is freed below.
        material->LinkedData() = record;
        ++record->referenceCount;
    }
    if (record->referenceCount == 0)
        FreeRecord(record);
}

// Gives up one material's reference; the last one frees the handle and any owned bytes. The count
// is a plain number without a lock here, so callers must not release the same record at the same
// time.
void ReleaseSubstanceLinkedData(SubstanceLinkedData* record)
{
    if (record == nullptr)
        return;
    if (record->referenceCount == 1)
        FreeRecord(record);
    else
        --record->referenceCount;
}

// The archive's class life carries the system's; its linked data goes with the materials that
// use it.
void SubstanceArchive::PostInitializeClass() { CreateSubstanceSystem(); }
void SubstanceArchive::CleanupClass() { DestroySubstanceSystem(); }

void SubstanceArchive::ClearLinkedData()
{
    // The system must let go of the archive first: ReleaseArchive waits for a running link and for
    // a current job of this archive, which may be reading the linked bytes freed below.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ReleaseArchive(this);
    for (auto& [name, stored] : m_LinkedDataByPrototype)
        KAVRI_FREE(kMemSubstance, stored.data);
    m_LinkedDataByPrototype.clear();
}
