// The canvas's place on the screen: the rect transform a screen-space root canvas drives, the
// placement in front of the world camera, the pixel rectangle and the overlay projection.
#include <cmath>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/UI/Canvas.h"

namespace
{
constexpr float kDegreesToRadians = 0.0174532925f;

// A transform counts as its own ancestor, which also covers a canvas on the camera's own object.
bool IsAncestorOf(const Transform& ancestor, const Transform* transform)
{
    for (const Transform* current = transform; current != nullptr; current = current->GetParent())
        if (current == &ancestor)
            return true;
    return false;
}

// The window in pixels, from its origin.
Rectf ScreenRect()
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    return Rectf(0, 0, window.width, window.height);
}
} // namespace

// Fits a root screen-space canvas to its pixels. Size times scale gives the covered extent: a
// window 1920 wide with a scale factor of 2 gives a size of 960 and an overlay scale of 2. The
// scale factor must not be 0, as the size is divided by it.
void Canvas::UpdateCanvasRectTransform(bool place)
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    RectTransform* rect = gameObject != nullptr ? gameObject->QueryComponentExactType<RectTransform>() : nullptr;
    const int mode = GetRenderMode();
    if (rect == nullptr || m_ParentCanvas != nullptr || mode == kWorldSpace)
        return;

    // With both anchors on one point, the size delta set below is the whole size of the rect.
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(0, 0));
    rect->SetPivot(Vector2f(0.5f, 0.5f));

    float width, height, scale;
    if (mode == kScreenSpaceCamera)
    {
        // A canvas in this mode must have a world camera, since the pointer is dereferenced
        // without a test.
        const Camera& camera = *GetWorldCamera();
        const Rectf pixels = camera.GetScreenViewportRect();
        width = pixels.width;
        height = pixels.height;
        float unitsPerPixel = 1;
        // A viewport without height would divide by zero, so one unit per pixel stays in force.
        if (std::fabs(height) > 0)
        {
            // The height the camera sees at the plane distance. A field of view of 60 degrees at
            // distance 100 gives tan(30) * 200, about 115.5 units; over 1080 pixels that is about
            // 0.107 units per pixel. An orthographic view does not depend on the distance.
            const float viewHeight = camera.GetOrthographic()
                                         ? camera.GetOrthographicSize() * 2
                                         : std::tan(camera.GetFov() * 0.5f * kDegreesToRadians) * (m_PlaneDistance * 2);
            unitsPerPixel = viewHeight / height;
        }
        scale = m_ScaleFactor * unitsPerPixel;
    }
    else
    {
        const Rectf screen = ScreenRect();
        width = screen.width;
        height = screen.height;
        scale = m_ScaleFactor;
    }

    const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
    if (size.x != rect->GetSizeDelta().x || size.y != rect->GetSizeDelta().y)
        rect->SetSizeDelta(size);

    // The setters used without notification only leave their bits here, so scale, rotation and
    // placement are reported together in one SendTransformChanged, and not at all when nothing
    // differed.
    int changes = 0;
    const Vector3f& localScale = rect->GetLocalScale();
    if (localScale.x != scale || localScale.y != scale || localScale.z != scale)
    {
        rect->SetLocalScaleWithoutNotification(Vector3f(scale, scale, scale));
        rect->RecalculateTransformType();
        changes |= kChangeScale;
    }
    if (mode == kScreenSpaceOverlay)
    {
        // The pivot is the centre, so half the window size puts the lower left corner at the
        // origin, matching the projection in GetOverlayProjection.
        rect->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
        const Quaternionf rotation = rect->GetRotation();
        const Quaternionf identity = Quaternionf::identity();
        if (rotation.x != identity.x || rotation.y != identity.y || rotation.z != identity.z ||
            rotation.w != identity.w)
        {
            rect->SetRotationWithoutNotification(identity);
            changes |= kChangeRotation;
        }
    }
    else if (place)
        PlaceInFrontOfCamera(changes);
    if (changes != 0)
        rect->SendTransformChanged(changes);

    if (place)
        for (Canvas* nested : m_NestedCanvases)
            nested->UpdateCanvasRectTransform(true);
}

// For callers outside the rect update: collects the change bits itself and sends them at once.
void Canvas::PlaceInFrontOfCamera()
{
    int changes = 0;
    PlaceInFrontOfCamera(changes);
    Transform* transform = GetTransformPtr();
    if (changes != 0 && transform != nullptr)
        transform->SendTransformChanged(changes);
}

void Canvas::PlaceInFrontOfCamera(int& changes)
{
    if (m_ParentCanvas != nullptr || GetRenderMode() != kScreenSpaceCamera)
        return;
    Transform* transform = GetTransformPtr();
    Camera* camera = GetWorldCamera();
    Kavri::GameObject* cameraObject = camera->GetGameObjectPtr();
    Transform* cameraTransform = cameraObject != nullptr ? cameraObject->QueryComponent<Transform>() : nullptr;
    // Moving the canvas would carry a camera below it along, and each placement would push both
    // further on.
    if (transform == nullptr || cameraTransform == nullptr || IsAncestorOf(*transform, cameraTransform))
        return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    // The offset runs along the camera's own z axis: an unrotated camera at (0, 1, -10) with plane
    // distance 100 puts the canvas at (0, 1, 90).
    const Vector3f position = cameraTransform->GetPosition() + rotation * Vector3f(0, 0, m_PlaneDistance);
    const Vector3f current = transform->GetPosition();
    if (current.x != position.x || current.y != position.y || current.z != position.z)
    {
        transform->SetPositionWithoutNotification(position);
        changes |= kChangePosition;
    }
    const Quaternionf currentRotation = transform->GetRotation();
    if (currentRotation.x != rotation.x || currentRotation.y != rotation.y || currentRotation.z != rotation.z ||
        currentRotation.w != rotation.w)
    {
        transform->SetRotationWithoutNotification(rotation);
        changes |= kChangeRotation;
    }
}

Rectf Canvas::GetPixelRect() const
{
    // World canvases fall through to the window rectangle just as overlays do.
    if (GetRenderMode() == kScreenSpaceCamera)
        return GetWorldCamera()->GetScreenViewportRect();
    return ScreenRect();
}

const Matrix4x4f& Canvas::GetOverlayProjection()
{
    const Rectf screen = ScreenRect();
    Matrix4x4f ortho;
    ortho.SetOrtho(0, screen.width, 0, screen.height, -1000, 1000);
    // The root matrix applies first and takes canvas space to window pixels, then the projection
    // maps those. The result lives in a member that is recomputed on each call, so a reference
    // kept by a caller changes with the next one.
    MultiplyMatrices4x4(ortho, GetLocalToWorldRoot(), m_OverlayProjection);
    return m_OverlayProjection;
}
