#include "Runtime/ObjectModel/GameObject/Primitives.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"

using Kavri::Component;
using Kavri::GameObject;

namespace
{
struct PrimitiveDescription
{
    const char* name;
    const char* colliderClass;
    const char* meshName;
};

const PrimitiveDescription kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"},
    {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},
    {"Quad", "MeshCollider", "Quad.fbx"},
};

PrimitiveServices s_Services = {};
} // namespace

void SetPrimitiveServices(const PrimitiveServices* services)
{
    s_Services = services != nullptr ? *services : PrimitiveServices{};
}

GameObject* CreatePrimitive(int type)
{
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    const PrimitiveDescription& description = kPrimitives[type];
    GameObject& gameObject = CreateGameObject(description.name, "MeshFilter", description.colliderClass, "MeshRenderer", nullptr);

    // A missing mesh leaves the filter empty (the resource table logs it).
    Object* mesh = s_Services.getBuiltinMesh != nullptr ? s_Services.getBuiltinMesh(description.meshName) : nullptr;
    Component* meshFilter = gameObject.QueryComponentImplementation(ClassID(MeshFilter));
    if (meshFilter != nullptr && s_Services.setSharedMesh != nullptr)
        s_Services.setSharedMesh(meshFilter, mesh != nullptr ? mesh->GetInstanceID() : 0);

    if (type == kPrimitiveCapsule || type == kPrimitiveCylinder)
    {
        Component* capsule = gameObject.QueryComponentExactTypeImplementation(ClassID(CapsuleCollider));
        if (capsule != nullptr && s_Services.setCapsuleColliderHeight != nullptr)
            s_Services.setCapsuleColliderHeight(capsule, 2.0f);
    }
    else if (type != kPrimitiveSphere)
    {
        // The sphere collider's defaults already fit its mesh; the others fit the mesh just set.
        if (Component* collider = gameObject.QueryComponentImplementation(ClassID(Collider)))
            SmartResetObject(*collider);
    }

    Component* renderer = gameObject.QueryComponentImplementation(ClassID(Renderer));
    if (renderer != nullptr && s_Services.setMaterial != nullptr)
    {
        Object* material = s_Services.getDefaultDiffuseMaterial != nullptr ? s_Services.getDefaultDiffuseMaterial() : nullptr;
        s_Services.setMaterial(renderer, material != nullptr ? material->GetInstanceID() : 0, 0);
    }
    return &gameObject;
}
