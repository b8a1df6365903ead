#pragma once
// Canvas (class 223): the root of a UI hierarchy. Every CanvasRenderer below it contributes an
// element (a mask two) to its batch data; the canvas orders and batches them into meshes and is
// drawn in one of three render modes (overlay, in front of a camera, or in the world).
// A canvas below another enabled canvas is nested: its elements are batched apart and drawn at
// the place of a placeholder in its parent's elements. Render mode, world camera, scale factor
// and reference pixels per unit belong to the root of a nested chain.
// Invariants: while added to its manager a canvas is in the manager's list (root, or nested and
// overriding sorting) or in exactly one parent's nested list, never both; scale factor and
// reference pixels per unit never go below 0.0001 through the setters; three flags drive the
// lazy work (element list dirty, batches dirty, bounds dirty).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/UI/BatchedMeshes.h"
#include "Runtime/UI/CanvasBatchData.h"

class Camera;
class Transform;
class RectTransform;

class Canvas : public Behaviour
{
    REGISTER_SEALED_CLASS(Canvas, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Canvas)

public:
    enum RenderMode
    {
        kScreenSpaceOverlay = 0,
        kScreenSpaceCamera = 1,
        kWorldSpace = 2
    };
    static constexpr float kMinimumScale = 0.0001f;

    Canvas(MemLabelId label, ObjectCreationMode mode);
    ~Canvas() override;

    // The message handlers and the canvas manager (destroyed again at clean-up).
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Settings ---
    // The root's mode, except that a camera mode without a live camera counts as overlay.
    int GetRenderMode() const;
    int GetStoredRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    // The root's camera (null when it does not resolve); the setter writes the root.
    Camera* GetWorldCamera() const;
    void SetWorldCamera(Camera* camera);
    float GetScaleFactor() const;
    // Below 0.0001 becomes 0.0001, not-a-number is ignored; written to the root.
    void SetScaleFactor(float factor);
    float GetReferencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float value);
    // From this canvas upwards while the override flag is set and a parent exists.
    bool GetPixelPerfect() const;
    bool GetOwnPixelPerfect() const { return m_PixelPerfect; }
    void SetPixelPerfect(bool pixelPerfect);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    void SetReceivesEvents(bool value) { m_ReceivesEvents = value; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    int GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order);
    int GetSortingLayerID() const { return m_SortingLayerID; }
    // Ignored on an overlay canvas; an unknown layer becomes 0.
    void SetSortingLayerID(int id);
    int GetSortingLayerValue() const { return m_SortingLayerValue; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    // Only on a nested canvas: moves it between its parent's nested list and the manager.
    void SetOverrideSorting(bool overrideSorting);

    // --- Hierarchy ---
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    const Canvas& GetRootCanvas() const;
    Canvas& GetRootCanvas();
    // The nearest canvas from here upwards that overrides sorting, else the root.
    const Canvas& GetSortingCanvas() const;
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetNestedIndex() const { return m_NestedIndex; }
    // Finds the nearest canvas above that is added to its manager and moves there.
    void UpdateParentCanvas();
    // The group alpha from this canvas to its parent, times the parent's alpha.
    float GetCanvasAlpha() const;

    // --- Layout ---
    // Drives the rect transform of a root overlay or camera canvas to the screen or the camera's
    // view; with `place` a camera canvas is also moved in front of its camera. Nested canvases
    // follow with `place`.
    void UpdateCanvasRectTransform(bool place);
    // Moves a root camera canvas to the plane distance in front of its camera and faces it; the
    // change message is sent when anything moved.
    void PlaceInFrontOfCamera();
    Rectf GetPixelRect() const;
    const Matrix4x4f& GetOverlayProjection();

    // --- Batching state ---
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    void SetElementListDirty() { m_BatchData.elementListDirty = true; }
    void SetBatchesDirty() { m_BatchData.batchesDirty = true; }
    bool HasElements() const { return !m_BatchData.elements.empty(); }
    void SetBoundsDirtyUpwards();
    bool GetBoundsDirty() const { return m_BoundsDirty; }
    Matrix4x4f GetWorldToLocalRoot() const;
    const BatchedMeshMap& GetBatchedMeshes() const { return m_BatchedMeshes; }

    // --- Batching (CanvasBatchUpdate.cpp) ---
    // Gathers the elements when the list is dirty, copies the changed renderers' data into them
    // and rebuilds the batched meshes when the batches are dirty; whether any sub-mesh exists.
    bool UpdateBatches();
    // Walks the renderers below the canvas again (only when the element list is dirty).
    void GatherElements();
    // Numbers the renderers' absolute depths of this canvas and its nested canvases from `next`.
    void AssignAbsoluteDepths(int& next);
    // The root's bounds of all batched meshes and nested canvases (a zero box when empty).
    AABB GetBounds();

    // --- Drawing (CanvasDrawing.cpp) ---
    // Updates and draws an overlay canvas now, in window pixels, its nested canvases at their
    // placeholders.
    void DrawOverlay();
    // Updates the canvas and queues one intermediate renderer per sub-mesh for the camera (null:
    // every camera), numbered by the running counter.
    void QueueIntermediateRenderers(Camera* camera, uint16_t& counter);
    Matrix4x4f GetLocalToWorldRoot() const;

    // The canvas message handlers' bodies.
    void OnTransformChanged(int mask);

    static Canvas* FindCanvasOf(const Transform* transform);

private:
    void SortNestedCanvases();
    void LeaveOldPlace();
    void RemoveNested(Canvas& nested);
    void CacheSortingLayerValue();
    void BroadcastToHierarchy(const struct MessageIdentifier& message);
    Transform* GetTransformPtr() const;
    void PlaceInFrontOfCamera(int& changes);
    void AddNestedPlaceholder(Canvas& nested);
    void DrawSubMesh(const BatchedMeshEntry& entry, int subMesh);
    MinMaxAABB ComputeBounds();

    int m_RenderMode;
    PPtr<Camera> m_Camera;
    Matrix4x4f m_OverlayProjection;
    CanvasBatchData m_BatchData;
    BatchedMeshMap m_BatchedMeshes;
    Canvas* m_ParentCanvas;
    float m_NestedIndex;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    float m_PlaneDistance;
    int m_SortingLayerID;
    int16_t m_SortingOrder;
    bool m_OverrideSorting;
    bool m_BoundsDirty;
    MinMaxAABB m_Bounds;
    int16_t m_SortingLayerValue;
    std::vector<Canvas*> m_NestedCanvases;

    friend class CanvasNesting;
};
