/*
 * Keeps the stored state of a procedural material and lets scripts read and change its inputs by
 * name. ResolveReferences turns the stored references into the archive pointer, the image-input
 * slots and the generated-texture list that other methods work on, so it has to run again whenever
 * those references change. Setters hand their values to SetInputValue; of the script operations
 * here, SetPreset and UpdateAnimation go on to call RebuildTextures. An instance starts on its
 * source's textures, and CloneTexturesForInstance later replaces them with its own and resolves
 * again.
 */
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

#include <algorithm>
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ProceduralMaterials/ProceduralPresets.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"

template<class TransferFunction> void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}
INSTANTIATE_TEMPLATE_TRANSFER(SubstanceValue)

template<class TransferFunction> void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}
INSTANTIATE_TEMPLATE_TRANSFER(SubstanceEnumItem)

template<class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // A loaded input is pushed again at the next generation and is not cached in the kit.
    if (transfer.IsReading())
        flags = (flags & ~uint32_t(kInputCached)) | kInputPushAgain;
}
INSTANTIATE_TEMPLATE_TRANSFER(SubstanceInput)

namespace Kavri
{
ProceduralMaterial::~ProceduralMaterial() { FreeTextureInputs(); }

// One lock serves the inputs of all materials, and it is built on first use. Keep the locked
// stretches short, since work on one material holds up the others.
EngineMutex& ProceduralMaterial::InputLock()
{
    static EngineMutex lock;
    return lock;
}

template<class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    if (transfer.IsReading())
    {
        // The legacy bit is the loading behaviour of old data; a stored behaviour replaces it.
        m_LoadingBehavior = int(m_Flags & kSubstanceLegacyLoadBehaviour);
        // The stale mark shuts off LoadFromCache and SaveToCache. It is dropped here as well as
        // before writing, so it does not travel through stored data.
        m_Flags &= ~uint32_t(kSubstanceLegacyLoadBehaviour | kSubstanceCacheStale);
    }
    else
        m_Flags &= ~uint32_t(kSubstanceCacheStale);
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
    // An empty prototype name falls back to the object's own name. CreateInstance copies the
    // result, so an instance still carries the name of its source.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
}

// Only stores the references; ResolveReferences must follow before the archive pointer and the
// generated-texture list match them.
void ProceduralMaterial::SetStoredReferences(PPtr<SubstanceArchive> package,
                                             const std::vector<PPtr<ProceduralTexture>>& textures, int loadingBehavior)
{
    m_SubstancePackage = package;
    m_Textures = textures;
    m_LoadingBehavior = loadingBehavior;
}

// Works in the order archive, image inputs, textures, and marks the material unusable at the first
// thing it cannot do without. References that resolve to nothing get instance ID 0, so a dead ID
// is not kept.
void ProceduralMaterial::ResolveReferences()
{
    if (m_Textures.empty())
    {
        m_Flags |= kSubstanceUnusable;
        return;
    }
    m_SubstanceArchive = m_SubstancePackage;
    if (m_SubstanceArchive == nullptr)
    {
        m_SubstancePackage.SetInstanceID(0);
        // A missing archive is accepted for bake-and-discard alone; with that behaviour the inputs
        // and textures are still resolved below.
        if (m_LoadingBehavior != kSubstanceBakeAndDiscard)
        {
            m_Flags |= kSubstanceUnusable;
            return;
        }
    }
    // Counts image inputs only, so slot k belongs to the k-th image input: for the inputs float,
    // image, float, image the slots are 0 and 1. Code that pairs slots with inputs must walk
    // m_Inputs in the same order.
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kInternalImage)
            continue;
        // A slot is added only when none is left from an earlier call, so resolving again after
        // cloning reuses the descriptors instead of allocating new ones.
        if (slot == m_TextureInputs.size())
        {
            TextureInputSlot fresh;
            fresh.descriptor = KAVRI_NEW(ProceduralKit::ImageDescriptor, kMemSubstance)();
            m_TextureInputs.push_back(fresh);
        }
        Texture2D* texture = input.value.texture;
        m_TextureInputs[slot++].texture = texture;
        if (texture == nullptr)
            input.value.texture.SetInstanceID(0);
    }
    // Filled with null first: if texture i is missing, the early return leaves null from i onward,
    // and users of the list have to test for that.
    m_GeneratedTextures.assign(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i];
        if (texture == nullptr)
        {
            m_Textures[i].SetInstanceID(0);
            m_Flags |= kSubstanceUnusable;
            return;
        }
        m_GeneratedTextures[i] = texture;
        texture->SetSubstanceMaterial(this);
    }
}

// Completes the 64-bit alpha source UIDs: the upper half receives the authored UID of the
// generated texture whose output type is the wanted alpha source, and the lower half is kept. With
// source UID 7 and a lower half of 3, the result is 0x0000000700000003. Needs the list made by
// ResolveReferences.
void ProceduralMaterial::FixAlphaSourceUIDs()
{
    for (ProceduralTexture* texture : m_GeneratedTextures)
    {
        // A nonzero upper half counts as already filled in, so a second call does not change it.
        if (texture == nullptr || texture->GetAlphaSource() == 0 || (texture->AlphaSourceUID() >> 32) != 0)
            continue;
        for (ProceduralTexture* source : m_GeneratedTextures)
            if (source != nullptr && source->GetOutputType() == texture->GetAlphaSource())
            {
                texture->AlphaSourceUID() =
                    (uint64_t(source->GetAuthoredUID()) << 32) | uint32_t(texture->AlphaSourceUID());
                // The first texture of the matching type wins; without a match the UID stays as it
                // was.
                break;
            }
    }
}

// Frees what each slot owns. The descriptor came from KAVRI_NEW under kMemSubstance and goes back
// the same way, while the slot's texture is an engine object that is only pointed to and is left
// alone.
void ProceduralMaterial::FreeTextureInputs()
{
    for (TextureInputSlot& slot : m_TextureInputs)
    {
        if (slot.descriptor != nullptr)
            KAVRI_DELETE(slot.descriptor, kMemSubstance);
        delete slot.image;
        if (slot.convertedBuffer != nullptr)
            KAVRI_FREE(kMemSubstance, slot.convertedBuffer);
    }
    // Emptying the list drops the freed pointers, so a further call finds nothing to free.
    m_TextureInputs.clear();
}

// Null while no linked data is attached, so callers must test the answer.
ProceduralKit::Handle* ProceduralMaterial::GetKitHandle() const
{
    return m_LinkedData != nullptr ? m_LinkedData->handle : nullptr;
}

// Gives the linked data back and can be called when there is none.
void ProceduralMaterial::ReleaseLinkedData()
{
    if (m_LinkedData != nullptr)
        ReleaseSubstanceLinkedData(m_LinkedData);
    m_LinkedData = nullptr;
    // The values pushed so far went to the handle just given up, so each input is marked to be
    // sent again to the next one.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kInputPushAgain;
}

// --- Script operations ---

bool ProceduralMaterial::HasProceduralProperty(const char* name)
{
    EngineMutex::AutoLock lock(InputLock());
    return FindInput(m_Inputs, name) != nullptr;
}

// Booleans are stored as the floats 0 and 1, with the limit halfway between. An unknown name reads
// as 0 and so answers false.
bool ProceduralMaterial::GetProceduralBoolean(const char* name) { return GetProceduralFloat(name) > 0.5f; }

void ProceduralMaterial::SetProceduralBoolean(const char* name, bool value)
{
    SetProceduralFloat(name, value ? 1.0f : 0.0f);
}

// Answers the first scalar whatever the input's type is, and 0 for an unknown name;
// HasProceduralProperty tells a missing input from a zero one.
float ProceduralMaterial::GetProceduralFloat(const char* name)
{
    EngineMutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(m_Inputs, name);
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

void ProceduralMaterial::SetProceduralFloat(const char* name, float value)
{
    SubstanceValue v;
    v.scalar[0] = value;
    SetInputValue(name, v);
}

void ProceduralMaterial::GetProceduralVector(const char* name, float out[4])
{
    EngineMutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(m_Inputs, name);
    for (int i = 0; i < 4; ++i)
        out[i] = input != nullptr ? input->value.scalar[i] : 0.0f;
}

void ProceduralMaterial::SetProceduralVector(const char* name, const float value[4])
{
    SubstanceValue v;
    std::copy(value, value + 4, v.scalar);
    SetInputValue(name, v);
}

// Answers the position in the enum list, not the stored number. With the item values 10, 20 and 30
// and a stored 20, the answer is 1. An unknown name, or a stored number that is not in the list,
// gives -1.
int ProceduralMaterial::GetProceduralEnum(const char* name)
{
    EngineMutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(m_Inputs, name);
    if (input == nullptr)
        return -1;
    int wanted = SaturatingTruncate(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == wanted)
            return int(i);
    return -1;
}

// The reverse of GetProceduralEnum: with the item values 10, 20 and 30, index 2 stores 30. An
// unknown name or an index outside the list changes nothing.
void ProceduralMaterial::SetProceduralEnum(const char* name, int index)
{
    float value;
    {
        // The lock covers only the lookup. The number is copied out because the input pointer must
        // not be used once the lock is gone.
        EngineMutex::AutoLock lock(InputLock());
        const SubstanceInput* input = FindInput(m_Inputs, name);
        if (input == nullptr || index < 0 || size_t(index) >= input->enumValues.size())
            return;
        value = float(input->enumValues[size_t(index)].value);
    }
    SetProceduralFloat(name, value);
}

Texture2D* ProceduralMaterial::GetProceduralTexture(const char* name)
{
    EngineMutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(m_Inputs, name);
    // The texture reference counts only for image inputs; other types answer null even when the
    // name is found.
    return input != nullptr && input->internalType == kInternalImage ? static_cast<Texture2D*>(input->value.texture)
                                                                     : nullptr;
}

bool ProceduralMaterial::IsProceduralPropertyCached(const char* name)
{
    EngineMutex::AutoLock lock(InputLock());
    const SubstanceInput* input = FindInput(m_Inputs, name);
    return input != nullptr && (input->flags & kInputCached) != 0;
}

void ProceduralMaterial::CacheProceduralProperty(const char* name, bool cached)
{
    EngineMutex::AutoLock lock(InputLock());
    // Only the flag bit changes here, and an unknown name is ignored.
    if (SubstanceInput* input = FindInput(m_Inputs, name))
        input->flags = cached ? (input->flags | kInputCached) : (input->flags & ~uint32_t(kInputCached));
}

void ProceduralMaterial::SetCacheSize(int size)
{
    m_CacheSize = size;
    // Sizes 0 and 1 give levels 1 and 2, sizes 2 and 3 both give level 3, and any other size,
    // negative ones included, gives level 0.
    m_BudgetLevel = size == 0 ? 1 : size == 1 ? 2 : size == 2 || size == 3 ? 3 : 0;
}

// Makes a new material with the source's settings, inputs and hash. Its texture references still
// name the source's textures, which kSubstanceSharesSourceTextures records until
// CloneTexturesForInstance runs.
Material* ProceduralMaterial::CreateInstance()
{
    auto* instance = static_cast<ProceduralMaterial*>(Object::Produce(ClassID(ProceduralMaterial), 0, kMemBaseObject));
    // Reset and the awake call come before the copying, so defaults they set give way to the
    // source's values.
    instance->Reset();
    instance->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    instance->m_SubstancePackage = m_SubstancePackage;
    instance->m_PrototypeName = m_PrototypeName;
    instance->m_Width = m_Width;
    instance->m_Height = m_Height;
    instance->m_Textures = m_Textures;
    instance->m_AnimationUpdateRate = m_AnimationUpdateRate;
    {
        EngineMutex::AutoLock lock(InputLock());
        instance->m_Inputs = m_Inputs;
    }
    instance->m_LoadingBehavior = m_LoadingBehavior;
    // The cache folder is named from the hash: the source's keeps an instance out of the folder
    // that every instance of every material would share with a default hash. The instance starts
    // with the source's inputs, and a change of them turns its cache off like the source's.
    instance->m_Hash = m_Hash;
    // The instance inherits the source's flags except the fixed size and seed.
    instance->m_Flags =
        (m_Flags & ~uint32_t(kSubstanceFixedSizeAndSeed)) | kSubstanceSharesSourceTextures | kSubstanceInstance;
    // Must come last, since it reads the package, textures, inputs and loading behaviour copied
    // above.
    instance->ResolveReferences();
    return instance;
}

// Replaces the shared textures with clones that belong to this material. The sharing flag is
// cleared first, on the early return too.
void ProceduralMaterial::CloneTexturesForInstance()
{
    m_Flags &= ~uint32_t(kSubstanceSharesSourceTextures);
    // While playing, a bake-and-discard instance goes on using the source's textures and gets no
    // clones.
    if (IsWorldPlaying && m_LoadingBehavior == kSubstanceBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = reference;
        ProceduralTexture* clone = source != nullptr ? source->CloneForMaterial(this) : nullptr;
        // A missing source or a failed clone leaves ID 0, which makes ResolveReferences below mark
        // the material unusable.
        reference.SetInstanceID(clone != nullptr ? clone->GetInstanceID() : 0);
    }
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kInputPushAgain;
    // Until this call m_GeneratedTextures still points at the source's textures.
    ResolveReferences();
    // IsLoadTimeGenerated answers false for these two behaviours unless the material is animated,
    // so the instance gets this flag instead.
    if (m_LoadingBehavior == kSubstanceDoNothing || m_LoadingBehavior == kSubstanceDoNothingAndCache)
        m_Flags |= kSubstanceGenerateWhilePlaying;
}

// Animation outweighs the loading behaviour: an animated material answers true even when the
// behaviour is one of the two that do nothing.
bool ProceduralMaterial::IsLoadTimeGenerated() const
{
    return (m_Flags & kSubstanceAnimated) != 0 ||
           (m_LoadingBehavior != kSubstanceDoNothing && m_LoadingBehavior != kSubstanceDoNothingAndCache);
}

KavriStr ProceduralMaterial::GetPreset() const { return WritePresetText(m_Inputs); }

bool ProceduralMaterial::SetPreset(const KavriStr& text)
{
    // The text is read against a copy of the inputs, so the lock is not held while the reader's
    // callback calls SetInputValue.
    std::vector<SubstanceInput> inputs;
    {
        EngineMutex::AutoLock lock(InputLock());
        inputs = m_Inputs;
    }
    bool read = ReadPresetText(text, inputs, [&](const SubstanceInput& input, const SubstanceValue& value) {
        SubstanceValue withoutTexture = value;
        // Presets do not carry textures into the material: the reference is cleared in a copy
        // before the value is set.
        withoutTexture.texture.SetInstanceID(0);
        SetInputValue(input.name.c_str(), withoutTexture);
    });
    // One rebuild follows after the whole text has been read, not one for each value; unreadable
    // text starts none.
    if (read)
        RebuildTextures();
    return read;
}

// Searches the stored references, not m_GeneratedTextures, so it does not depend on
// ResolveReferences. The name must not be null, as strcmp reads it; of several textures with the
// same name the first is answered.
ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const char* name)
{
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
    {
        if (reference.GetInstanceID() == 0)
            continue;
        ProceduralTexture* texture = reference;
        if (texture != nullptr && std::strcmp(texture->GetName(), name) == 0)
            return texture;
    }
    return nullptr;
}

void ProceduralMaterial::SetReadable(bool readable)
{
    m_Flags = readable ? (m_Flags | kSubstanceReadable) : (m_Flags & ~uint32_t(kSubstanceReadable));
}

// Feeds the time to the "$time" input and rebuilds, at most once per update interval. The rate is
// an interval in milliseconds, and 0 or less turns animation off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // With a rate of 40 and a last update at 2.00, the next one comes once the time passes 2.04. A
    // time before the last update, as after a clock restart, updates at once instead of waiting to
    // catch up.
    if (time < m_LastAnimationTime || time > m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f)
    {
        m_LastAnimationTime = time;
        SubstanceValue value;
        value.scalar[0] = time;
        SetInputValue("$time", value);
        RebuildTextures();
    }
}

// Rebinds every saved texture property that now shows the source texture ID, comparing by texture
// ID and not by object.
void ProceduralMaterial::ReplaceTextureBindings(TextureID source, Texture* replacement)
{
    BuildProperties();
    // The names are gathered first so that SetTexture is not called while the loop still walks
    // m_TexEnvs.
    std::vector<Tintral::FastPropertyName> names;
    for (const auto& [name, environment] : GetSavedProperties().m_TexEnvs)
    {
        Texture* bound = ResolveSavedTexture(environment.m_Texture.instanceID);
        if (bound != nullptr && bound->GetTextureID() == source)
            names.push_back(name);
    }
    for (Tintral::FastPropertyName name : names)
        SetTexture(name, replacement);
}

IMPLEMENT_REGISTER_CLASS(ProceduralMaterial)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
} // namespace Kavri
