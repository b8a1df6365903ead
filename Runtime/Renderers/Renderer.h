#pragma once
// Renderer (class 25, abstract): the component every renderer derives from. It joins the
// component side (its game object, layer and messages) to the BaseRenderer view that culling and
// the render loops use.
//
// A renderer's transform information goes out of date when its transform changes
// ("OnTransformChanged") or when its local bounds change; it is refreshed on the next query.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

class Renderer : public Kavri::Component, public BaseRenderer
{
    REGISTER_ABSTRACT_CLASS(Renderer, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Renderer)

public:
    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnTransformChanged" handler that marks the information out of date.
    static void InitializeClass();
    static void CleanupClass() {}

    // The game object's layer; the visibility calls send "OnBecameVisible" and
    // "OnBecameInvisible" to the game object.
    int GetLayer() const override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Kavri::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }

    // Local bounds of the renderer (mesh renderers take their mesh's); marks the bounds dirty.
    void SetLocalAABB(const AABB& bounds);

protected:
    // The world matrix of the game object's transform (identity without one), the world
    // bounds from the local bounds.
    void UpdateTransformInfo() override;

    dynamic_array<PPtr<Kavri::Material>> m_Materials;
};

// Hands the renderer family to the core class registration (the player calls it before the
// classes are registered; without it the object model's stand-ins are used).
void RegisterRenderersCoreClasses();
