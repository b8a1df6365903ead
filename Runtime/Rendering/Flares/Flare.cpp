/*
 * Holds the behaviour of the flare asset: its defaults, its loading and the order in which it is
 * read and written. Reset gives a new asset one element to start from, Transfer moves the stored
 * fields, and AwakeFromLoad drops the texel size, which is not stored. The table at the end ties
 * the flare and halo classes to their registration functions.
 */
#include "Runtime/Rendering/Flares/Flare.h"

#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Textures/Texture.h"

// The strings are the stored field names, so renaming one cuts the link to data already saved.
template<class TransferFunction> void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kMetaStoredHint);
    transfer.Transfer(m_Position, "m_Position", kMetaStoredHint);
    transfer.Transfer(m_Size, "m_Size", kMetaStoredHint);
    transfer.Transfer(m_Color, "m_Color", kMetaStoredHint);
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}
INSTANTIATE_TEMPLATE_TRANSFER(FlareElement)

// --- Flare ---

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_TextureLayout(0), m_Elements(label), m_UseFog(true), m_HalfTexelSize(-1.0f, -1.0f)
{
}

Flare::~Flare() = default;

// Unlike the constructor, which leaves the list empty, this leaves one default element.
void Flare::Reset()
{
    Super::Reset();
    m_FlareTexture = PPtr<Texture>();
    m_TextureLayout = 0;
    m_Elements.clear();
    m_Elements.push_back(FlareElement());
    m_UseFog = true;
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The load may have brought another texture, so the size goes back to its unset value of -1.
    m_HalfTexelSize = Vector2f(-1.0f, -1.0f);
}

template<class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kMetaStoredHint);
    // A remap pass is only after object references. The texture is the only one here, as the
    // elements hold none.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kMetaStoredHint);
    transfer.Transfer(m_Elements, "m_Elements", kMetaStoredHint);
    transfer.Transfer(m_UseFog, "m_UseFog");
}

IMPLEMENT_REGISTER_CLASS(Flare)
IMPLEMENT_OBJECT_SERIALIZE(Flare)

// --- Registration ---

void RegisterClass_LensFlare();
// Declared by hand, so the table needs no halo headers.
void RegisterClass_FlareLayer();
void RegisterClass_Halo();
void RegisterClass_HaloLayer();
void RegisterClass_HaloManager();

void RegisterFlareAndHaloClasses()
{
    SetClassRegistrations({
        {ClassID(Flare), &RegisterClass_Flare},
        {ClassID(LensFlare), &RegisterClass_LensFlare},
        {ClassID(FlareLayer), &RegisterClass_FlareLayer},
        {ClassID(Halo), &RegisterClass_Halo},
        {ClassID(HaloLayer), &RegisterClass_HaloLayer},
        {ClassID(HaloManager), &RegisterClass_HaloManager},
    });
}
