#pragma once
// MeshFilter (class 33): says which mesh its game object shows and hands that mesh to the
// game object's MeshRenderer whenever the reference is set, the filter awakes or a component is
// added ("OnDidAddComponent"). The filter does not own the mesh.
#include "Runtime/ObjectModel/GameObject/Component.h"

class Mesh;

class MeshFilter : public Kavri::Component
{
    REGISTER_CLASS(MeshFilter, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(MeshFilter)

public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnDidAddComponent" handler (AssignMeshToRenderer). Old data naming the
    // field "m_LodMesh" is read into the mesh through the serialization's name conversions.
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Stores the reference and hands it to the mesh renderer unconditionally.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetInstantiatedMesh(Mesh* mesh);
    // The filter's own copy of its mesh (made on first use; see Mesh::GetInstantiatedMesh); the
    // renderer is given the copy.
    Mesh* GetInstantiatedMesh();
    // Hands the mesh to a MeshRenderer of exactly that class on the game object, when the
    // renderer's reference differs.
    void AssignMeshToRenderer();

private:
    void PushMeshToRenderer(bool onlyWhenDifferent);

    PPtr<Mesh> m_Mesh;
};
