/*
 * Draws the registered GUI elements for one camera and finds the element under a screen position.
 * Both paths take instance IDs from the registry, resolve them to objects, skip those without a
 * game object, filter by the camera's culling mask and rank by local z. Drawing sorts the elements
 * in ascending z, while the hit test keeps a running best. No element pointer is kept between
 * calls, so an ID that no longer resolves simply drops out.
 */
#include "Runtime/Rendering/GUILayer/GUILayer.h"
#include <algorithm>
#include <limits>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/GUILayer/GUIElement.h"
#include "Runtime/Rendering/GUILayer/GUIElementRegistry.h"

namespace
{
// The layer the hit test ignores (the built-in "Ignore Raycast" layer).
const uint32_t kIgnoreRaycastLayerMask = 1u << 2;

GUIElement* ResolveElement(int instanceID) { return dynamic_pptr_cast<GUIElement>(PPtrToObject(instanceID)); }

float LocalZ(const GUIElement& element)
{
    // An element without a Transform ranks at z 0, level with one placed there.
    const Transform* transform = element.QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}
} // namespace

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

// Drops the pending queue as well as the set; otherwise a change queued earlier would enter the
// set at the next use.
void GUILayer::InitializeClass() { GetGUIElementRegistry().Clear(); }

void GUILayer::CleanupClass() { GetGUIElementRegistry().Clear(); }

Camera* GUILayer::GetLayerCamera() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr;
}

void GUILayer::RenderGUILayer()
{
    // Fetching the set also applies the queued changes, even when the function then returns for
    // lack of a camera.
    const std::set<int>& ids = GetGUIElementRegistry().GetElements();
    if (ids.empty())
        return;
    std::vector<std::pair<float, GUIElement*>> elements;
    elements.reserve(ids.size());
    for (int id : ids)
        if (GUIElement* element = ResolveElement(id))
            if (element->GetGameObjectPtr() != nullptr)
                elements.emplace_back(LocalZ(*element), element);
    // The sort compares z alone and must stay stable: the IDs arrive in ascending order, so
    // elements with equal z are drawn in that order on each render.
    std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Camera* camera = GetLayerCamera();
    if (camera == nullptr)
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetCameraRect(true);
    for (const auto& entry : elements)
        if ((entry.second->GetGameObject().GetLayerMask() & cullingMask) != 0)
            entry.second->RenderGUIElement(cameraRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = GetLayerCamera();
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport =
        camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // The range test is negated as a whole so that a NaN coordinate, which fails every comparison,
    // also returns null.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    const Rectf cameraRect = camera->GetCameraRect(true);
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerMask;
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int id : GetGUIElementRegistry().GetElements())
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || element->GetGameObjectPtr() == nullptr)
            continue;
        if ((element->GetGameObject().GetLayerMask() & mask) == 0)
            continue;
        const float z = LocalZ(*element);
        // The strict comparison keeps the first of equals: if IDs 5 and 9 both lie under the point
        // at z 1, 5 is visited first and stays. Starting from minus infinity lets any finite z
        // win.
        if (element->HitTest(point, cameraRect) && z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

void RenderCameraGUILayer(Camera& camera)
{
    if (camera.GetGameObjectPtr() == nullptr)
        return;
    GUILayer* layer = camera.GetGameObject().QueryComponent<GUILayer>();
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

template<class TransferFunction> void GUILayer::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS_HAS_INIT(GUILayer)
IMPLEMENT_OBJECT_SERIALIZE(GUILayer)
