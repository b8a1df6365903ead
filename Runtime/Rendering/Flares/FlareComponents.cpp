// The components that show flares (Flare.h): a lens flare on an object, which keeps its record in
// the flare manager, and the flare layer on a camera, which lets the camera draw them.
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Flares/FlareManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Textures/Texture.h"

// --- LensFlare ---

namespace
{
// The cast holds because the handler is registered for LensFlare only. The message contents are
// not needed, as UpdateRecord reads the transform itself.
void HandleLensFlareTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<LensFlare*>(receiver)->UpdateRecord();
}
} // namespace

// The ignored layers value 6 has bits 1 and 2 set. These defaults are repeated in Reset and must
// be kept the same in both.
LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Color(1, 1, 1, 0), m_Brightness(1.0f), m_FadeSpeed(3.0f), m_IgnoreLayers(6u),
      m_Directional(false), m_Handle(-1)
{
}

// Frees a record that is still held. After RemoveFromManager the handle is -1, so a slot that
// another flare may have taken since is not freed.
LensFlare::~LensFlare()
{
    if (m_Handle != -1)
        GetFlareManager().RemoveFlare(m_Handle);
}

void LensFlare::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(LensFlare), kTransformChanged, &HandleLensFlareTransformChanged,
                                              kIntMessageParameter);
}

// Leaves m_Handle alone, since being registered is not a setting, and does not touch the manager's
// record.
void LensFlare::Reset()
{
    Super::Reset();
    m_Flare = PPtr<Flare>();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers.m_Bits = 6u;
    m_Directional = false;
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // After a load from disk the record is left to AddToManager, which writes it on registering.
    // Other changes reach it here.
    if ((static_cast<int>(mode) & kDidLoadFromDisk) == 0)
        UpdateRecord();
}

// The update must follow at once, as a reused slot still holds the values of its former flare.
void LensFlare::AddToManager()
{
    m_Handle = GetFlareManager().AddFlare();
    UpdateRecord();
}

void LensFlare::RemoveFromManager()
{
    if (m_Handle != -1)
        GetFlareManager().RemoveFlare(m_Handle);
    m_Handle = -1;
}

// The manager works on a copy of these values, so a change has no effect on the drawn flare until
// this runs.
void LensFlare::UpdateRecord()
{
    if (m_Handle == -1)
        return;
    Vector3f position(0, 0, 0);
    // Without a game object or transform the position stays at the origin. A directional flare
    // passes the world direction of its local z axis instead of a place, which the manager then
    // subtracts from the eye position.
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
    GetFlareManager().UpdateFlare(m_Handle, m_Flare, position, m_Directional, m_Brightness, m_Color, m_FadeSpeed,
                                  m_IgnoreLayers.m_Bits);
}

// Like the three setters after it, pushes the new value at once; before registration it is just
// stored and AddToManager hands it over later.
void LensFlare::SetFlare(PPtr<Flare> flare)
{
    m_Flare = flare;
    UpdateRecord();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateRecord();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    UpdateRecord();
}

void LensFlare::SetFadeSpeed(float fadeSpeed)
{
    m_FadeSpeed = fadeSpeed;
    UpdateRecord();
}

template<class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kMetaStoredHint);
    // Only m_Flare refers to another object, so a remap pass can stop here.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Color, "m_Color", kMetaStoredHint);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(LensFlare)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

// --- FlareLayer ---

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

FlareLayer::~FlareLayer() = default;

// Works only with a Camera on the same object; without one the layer does nothing.
void FlareLayer::AddToManager()
{
    if (Camera* camera = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr)
        GetFlareManager().AddCamera(*camera);
}

// The camera is looked up again, since the layer keeps no pointer to it. Its fades are dropped, so
// GetFade then returns -1 for it.
void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr)
        GetFlareManager().RemoveCamera(*camera);
}

// The layer has no settings of its own: its presence on the camera is all that counts.
template<class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(FlareLayer)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
