#pragma once
// GUIElement (class 133, abstract): a screen-space overlay placed by its Transform in viewport
// units and drawn by the GUILayer of every camera whose culling mask holds its layer. While it
// is enabled (and its game object active) its instance ID is in the element registry
// (GUIElementRegistry.h); the change takes effect at the next render or hit test.
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

class GUIElement : public Behaviour
{
    REGISTER_ABSTRACT_CLASS(GUIElement, Behaviour)
    DECLARE_OBJECT_SERIALIZE(GUIElement)

public:
    GUIElement(MemLabelId label, ObjectCreationMode mode);

    // --- Virtual operations added after Behaviour's, in this order ---
    // Draws the element for a camera whose pixel rectangle is cameraRect (only its size counts:
    // the element draws relative to the camera's rectangle).
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels relative to the camera rectangle, y upwards.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // True when the point lies in the screen rectangle: left and bottom edges inside, right and
    // top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    // Enabled elements enter the registry, disabled or destroyed ones leave it.
    void AddToManager() override;
    void RemoveFromManager() override;
};
