#pragma once
// Ready-made shapes: a game object with a mesh filter holding a built-in mesh, a collider that
// fits it and a mesh renderer with the default material.
#include "Runtime/ObjectModel/GameObject/GameObject.h"

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5
};

// The game object of the type ("Sphere", "Capsule", ...), active; null for an unknown type
// (nothing is created then).
Kavri::GameObject* CreatePrimitive(int type);

// What primitives need of meshes, materials and 3D physics; those subsystems install it. Every
// entry may be null, and the step it serves is then skipped.
struct PrimitiveServices
{
    // The built-in mesh of the name (null when there is none); the player fills it at start-up
    // from the built-in resources.
    Object* (*getBuiltinMesh)(const char* name);
    // MeshFilter::SetSharedMesh (instance ID 0 for none).
    void (*setSharedMesh)(Kavri::Component* meshFilter, int meshInstanceID);
    // The capsule collider's height, through the 3D physics module.
    void (*setCapsuleColliderHeight)(Kavri::Component* capsuleCollider, float height);
    // Material::GetDefaultDiffuseMaterial (null when there is none).
    Object* (*getDefaultDiffuseMaterial)();
    // Renderer::SetMaterial (instance ID 0 for none).
    void (*setMaterial)(Kavri::Component* renderer, int materialInstanceID, int index);
};
// Installs the services (copied); null removes them.
void SetPrimitiveServices(const PrimitiveServices* services);
