#pragma once
// GUILayer (class 92): on a camera's game object, draws the enabled GUI elements after the
// camera's own rendering (the camera render calls RenderGUILayer) and finds the element under a
// screen position (HitTest). It keeps no data of its own.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
    REGISTER_CLASS(GUILayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE(GUILayer)

public:
    GUILayer(MemLabelId label, ObjectCreationMode mode);

    // The element registry lives with the class.
    static void InitializeClass();
    static void CleanupClass();

    // The layer joins no manager: the camera asks for it when it renders.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Draws every registered element whose layer the camera sees, lowest local z first (higher z
    // on top), each for the camera's pixel rectangle. Nothing without a camera on the game object.
    void RenderGUILayer();
    // The element under the screen position, or null: positions outside the camera's viewport hit
    // nothing; elements on layer 2 are never hit; the greatest local z wins, the lowest instance
    // ID among equals.
    GUIElement* HitTest(const Vector2f& screenPosition);

private:
    Camera* GetLayerCamera() const;
};

// The camera's GUI step: its game object's GUILayer draws when it is there and enabled.
void RenderCameraGUILayer(Camera& camera);
