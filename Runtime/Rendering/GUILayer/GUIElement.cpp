/*
 * Tests points against the rectangle a subclass computes, and queues the element's instance ID
 * when it joins or leaves the manager. Neither call touches the registry's set at once.
 */
#include "Runtime/Rendering/GUILayer/GUIElement.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Rendering/GUILayer/GUIElementRegistry.h"

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf rect = GetScreenRect(cameraRect);
    // With x 10 and width 20, a point at 10 hits and one at 30 misses. A zero or negative width or
    // height is never hit.
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

void GUIElement::AddToManager() { GetGUIElementRegistry().QueueChange(true, GetInstanceID()); }

void GUIElement::RemoveFromManager() { GetGUIElementRegistry().QueueChange(false, GetInstanceID()); }

template<class TransferFunction> void GUIElement::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(GUIElement)
IMPLEMENT_OBJECT_SERIALIZE(GUIElement)
