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

// What primitives need of the layers above: the player installs it at start-up.
struct PrimitiveServices
{
    // The built-in mesh of the name (null when there is none), from the built-in resources;
    // null skips the look-up.
    Object* (*getBuiltinMesh)(const char* name);
};
// Installs the services (copied); null removes them.
void SetPrimitiveServices(const PrimitiveServices* services);
