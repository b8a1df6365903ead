#pragma once
// Mass properties of a dynamic actor computed from its simulation shapes: the centre of mass,
// the principal axes of the inertia tensor and its diagonal, for a given total mass or a density
// (each shape's share follows its volume).
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class RigidDynamic;

// Gives the actor the mass and the centre of mass and inertia of its simulation shapes; an actor
// without any keeps its centre of mass and gets inertia (1, 1, 1) scaled by the mass. False
// (reported) for a mass that is not positive and finite.
bool SetMassAndUpdateInertia(RigidDynamic& actor, float mass);
// The same with the mass the shapes have at the density.
bool UpdateMassAndInertia(RigidDynamic& actor, float density);

// The volume of a geometry and its inertia tensor's diagonal about its centre for unit mass.
float GeometryVolume(const Geometry& geometry);
Vec3 GeometryUnitInertia(const Geometry& geometry);
} // namespace PhysicsKit
