#pragma once
// The least of the renderer classes that bounds queries need. BaseRenderer holds a renderer's
// cached transform information (its local-to-world matrix and its bounds in local and world
// space) with the two flags that say it is out of date; Renderer (class 25, abstract) is the
// component every renderer derives from.
//
// A renderer's transform information goes out of date when its transform changes
// ("OnTransformChanged") or when its local bounds change; it is refreshed on the next query.
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

// A renderer's cached transform information.
struct TransformInfo
{
    Matrix4x4f worldMatrix;      // local-to-world matrix of the renderer's transform
    AABB worldAABB;              // the local bounds moved into world space
    AABB localAABB;              // bounds in the renderer's own space
    TransformType transformType; // the kind of worldMatrix

    TransformInfo() : worldMatrix(Matrix4x4f::identity), transformType(kScaleNone) {}
};

class BaseRenderer
{
public:
    BaseRenderer();
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // The world-space bounds, refreshed first when out of date.
    void GetWorldAABB(AABB& result);
    // The transform information, refreshed first when out of date.
    const TransformInfo& GetTransformInfo();
    // The transform information as it is (possibly out of date).
    const TransformInfo& GetTransformInfoNoUpdate() const { return m_TransformInfo; }

    // Runs UpdateTransformInfo and clears both flags when either is set.
    void RefreshTransformInfoIfDirty();
    bool IsTransformInfoDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    void SetTransformDirty() { m_TransformDirty = true; }
    void SetBoundsDirty() { m_BoundsDirty = true; }

    // Local bounds of the renderer (mesh renderers take their mesh's); marks the bounds dirty.
    void SetLocalAABB(const AABB& bounds);

    // The renderer's side of the renderer scene (rendering layer): its layer, the handle of its
    // node there (-1 while it has none; the scene tells it when the node moves) and the calls
    // the scene makes when the first camera sees it after a frame in which none did, and at the
    // end of the first frame in which no camera saw it.
    virtual int GetLayer() const { return 0; }
    virtual void RendererBecameVisible() {}
    virtual void RendererBecameInvisible() {}
    int GetSceneHandle() const { return m_SceneHandle; }
    void NotifySceneHandleChange(int handle) { m_SceneHandle = handle; }

protected:
    // Recomputes the world matrix, the bounds and the type from the renderer's transform.
    virtual void UpdateTransformInfo() = 0;

    TransformInfo m_TransformInfo;
    bool m_TransformDirty; // the transform moved since the information was computed
    bool m_BoundsDirty;    // the local bounds changed since then
    int m_SceneHandle = -1;
};

class Renderer : public Kavri::Component, public BaseRenderer
{
    REGISTER_ABSTRACT_CLASS(Renderer, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Renderer)

public:
    Renderer(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnTransformChanged" handler that marks the information out of date.
    static void InitializeClass();
    static void CleanupClass() {}

    // The game object's layer; the visibility calls send "OnBecameVisible" and
    // "OnBecameInvisible" to the game object.
    int GetLayer() const override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

protected:
    // The world matrix of the game object's transform (identity without one), the world
    // bounds from the local bounds.
    void UpdateTransformInfo() override;
};
