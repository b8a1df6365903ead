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
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},      {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},          {"Quad", "MeshCollider", "Quad.fbx"},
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
    GameObject& gameObject =
        CreateGameObject(description.name, "MeshFilter", description.colliderClass, "MeshRenderer", nullptr);

    // Meshes: give the mesh filter the shape's built-in mesh, or none when it is missing (the
    // mesh subsystem, once built). The look-up loads the mesh; the resource table logs a
    // missing one.
    if (s_Services.getBuiltinMesh != nullptr)
        s_Services.getBuiltinMesh(description.meshName);

    // Physics: the capsule collider of a capsule or cylinder is 2 units high (the 3D physics
    // subsystem, once built). The sphere collider's defaults already fit its mesh; the box and
    // mesh colliders fit the mesh just set.
    if (type != kPrimitiveSphere && type != kPrimitiveCapsule && type != kPrimitiveCylinder)
    {
        if (Component* collider = gameObject.QueryComponentImplementation(ClassID(Collider)))
            SmartResetObject(*collider);
    }

    // Materials: give the renderer the default diffuse material (the material subsystem, once
    // built).
    return &gameObject;
}
