/*
 * Spreads a dynamic actor's mass over its simulation shapes by their volumes and poses. A density
 * is first turned into a total mass, which then takes the same path as a mass given directly. One
 * pass over the shapes sums volume and volume-weighted position to find the centre of mass; a
 * second pass needs that centre to add up the shapes' inertia about it. The summed tensor is then
 * diagonalized, and the actor receives the mass, the principal moments and a mass frame turned to
 * the principal axes.
 */
#include "External/PhysicsKit/KitMassProperties.h"
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitMesh.h"
#include "External/PhysicsKit/KitShape.h"

namespace PhysicsKit
{
namespace
{
constexpr float kPi = 3.14159265358979f;

struct CapsuleParts
{
    float cylinder; // volume shares
    float caps;
};

// Splits a capsule into a cylinder of length 2 * halfHeight and two caps that together make one
// sphere. Radius 1 and halfHeight 1 give about 6.28 and 4.19.
CapsuleParts CapsuleVolumes(const Geometry& g)
{
    float r = g.radius;
    return {kPi * r * r * 2.0f * g.halfHeight, 4.0f / 3.0f * kPi * r * r * r};
}
} // namespace

// A convex mesh counts as the box of its scaled vertices' bounds.
Geometry ConvexBoundsBox(const Geometry& g)
{
    btVector3 low(0, 0, 0), high(0, 0, 0);
    const Vec3* vertices = g.convexMesh->getVertices();
    for (uint32_t i = 0; i < g.convexMesh->getNbVertices(); ++i)
    {
        btVector3 v = ToLibrary(vertices[i]) * ToLibrary(g.scale);
        // The first vertex seeds both corners; otherwise the bounds would take in the origin even
        // when all vertices lie to one side of it.
        low = i == 0 ? v : low, high = i == 0 ? v : high;
        low.setMin(v), high.setMax(v);
    }
    btVector3 half = (high - low) * 0.5f;
    return Geometry::Box(Vec3(half.x(), half.y(), half.z()));
}

float GeometryVolume(const Geometry& g)
{
    if (g.type == GeometryType::kConvexMesh)
        return GeometryVolume(ConvexBoundsBox(g));
    switch (g.type)
    {
        case GeometryType::kBox: return 8.0f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
        case GeometryType::kSphere: return 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
        case GeometryType::kCapsule:
        {
            CapsuleParts parts = CapsuleVolumes(g);
            return parts.cylinder + parts.caps;
        }
        // A kind without a case counts as volume 0, so it gets no share of the mass.
        default: return 0;
    }
}

Vec3 GeometryUnitInertia(const Geometry& g)
{
    if (g.type == GeometryType::kConvexMesh)
        return GeometryUnitInertia(ConvexBoundsBox(g));
    switch (g.type)
    {
        case GeometryType::kBox:
        {
            // Half extents turn the usual (a^2 + b^2) / 12 over full edges into (a^2 + b^2) / 3;
            // half extents 1, 2, 3 give 13/3, 10/3, 5/3.
            float x2 = g.halfExtents.x * g.halfExtents.x, y2 = g.halfExtents.y * g.halfExtents.y,
                  z2 = g.halfExtents.z * g.halfExtents.z;
            return Vec3((y2 + z2) / 3.0f, (x2 + z2) / 3.0f, (x2 + y2) / 3.0f);
        }
        case GeometryType::kSphere:
        {
            float i = 0.4f * g.radius * g.radius;
            return Vec3(i, i, i);
        }
        case GeometryType::kCapsule:
        {
            // A cylinder along X with two hemispherical caps; mass shares follow the volumes.
            CapsuleParts parts = CapsuleVolumes(g);
            float total = parts.cylinder + parts.caps;
            float mc = parts.cylinder / total, ms = parts.caps / total;
            float r2 = g.radius * g.radius, h = 2.0f * g.halfHeight;
            float axial = mc * r2 * 0.5f + ms * 0.4f * r2;
            // A cap's centroid lies 3r/8 beyond the cylinder's end; shifting its inertia out there
            // yields the h^2/4 and 3hr/8 terms. With halfHeight 0 both axial and lateral come down
            // to a sphere's 0.4 r^2.
            float lateral =
                mc * (r2 / 4.0f + h * h / 12.0f) + ms * (0.4f * r2 + h * h / 4.0f + 3.0f * h * g.radius / 8.0f);
            return Vec3(axial, lateral, lateral);
        }
        default: return Vec3();
    }
}

bool SetMassAndUpdateInertia(RigidDynamic& actor, float mass)
{
    if (!std::isfinite(mass) || mass <= 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "SetMassAndUpdateInertia: invalid mass %f", mass);
        return false;
    }
    Shape* shapes[64];
    float totalVolume = 0;
    btVector3 weightedCentre(0, 0, 0);
    uint32_t count = actor.getNbShapes();
    for (uint32_t start = 0; start < count; start += 64)
    {
        uint32_t got = actor.getShapes(shapes, 64, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            // Must match the same test in the second pass, or the mass shares would no longer add
            // up to the total.
            if ((shapes[i]->getFlags() & kShapeSimulation) == 0)
                continue;
            float volume = GeometryVolume(shapes[i]->getGeometry());
            totalVolume += volume;
            weightedCentre += ToLibrary(shapes[i]->getLocalPose().p) * volume;
        }
    }
    // Written as a negated comparison so that a NaN volume also ends here, before the division by
    // it.
    if (!(totalVolume > 0) || !std::isfinite(totalVolume))
    {
        actor.setMass(mass);
        actor.setMassSpaceInertiaTensor(Vec3(mass, mass, mass));
        return true;
    }
    btVector3 centre = weightedCentre / totalVolume;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (uint32_t start = 0; start < count; start += 64)
    {
        uint32_t got = actor.getShapes(shapes, 64, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            if ((shapes[i]->getFlags() & kShapeSimulation) == 0)
                continue;
            const Geometry& g = shapes[i]->getGeometry();
            // Volumes 1 and 3 with a mass of 8 give shares of 2 and 6.
            float shapeMass = mass * GeometryVolume(g) / totalVolume;
            Vec3 unit = GeometryUnitInertia(g);
            btMatrix3x3 rotation(ToLibrary(shapes[i]->getLocalPose().q));
            btMatrix3x3 local = btMatrix3x3::getIdentity().scaled(ToLibrary(unit) * shapeMass);
            // Turns the shape's diagonal tensor from its own axes into the actor's, where tensors
            // of differently turned shapes can be added.
            btMatrix3x3 rotated = rotation * local * rotation.transpose();
            // Parallel axes: m (|d|^2 E - d d^T).
            btVector3 d = ToLibrary(shapes[i]->getLocalPose().p) - centre;
            // For d = (1, 0, 0) this is diag(0, 1, 1): moving mass along X adds nothing about X.
            btMatrix3x3 offset(d.y() * d.y() + d.z() * d.z(), -d.x() * d.y(), -d.x() * d.z(), -d.x() * d.y(),
                               d.x() * d.x() + d.z() * d.z(), -d.y() * d.z(), -d.x() * d.z(), -d.y() * d.z(),
                               d.x() * d.x() + d.y() * d.y());
            for (int row = 0; row < 3; ++row)
                tensor[row] += rotated[row] + offset[row] * shapeMass;
        }
    }
    // Principal axes: tensor = axes * diagonal * axes^T.
    btMatrix3x3 axes;
    // Leaves the principal moments on the tensor's diagonal and the matching axes in the columns
    // of axes.
    tensor.diagonalize(axes, 1e-6f, 32);
    // A quaternion can't hold a mirrored frame. Negating the first column makes the frame
    // right-handed, and the moments stay valid because an axis's sign does not affect its moment.
    if (axes.determinant() < 0)
        axes.setValue(-axes[0][0], axes[0][1], axes[0][2], -axes[1][0], axes[1][1], axes[1][2], -axes[2][0], axes[2][1],
                      axes[2][2]);
    btQuaternion rotation;
    axes.getRotation(rotation);
    rotation.normalize();
    actor.setMass(mass);
    actor.setMassSpaceInertiaTensor(Vec3(tensor[0][0], tensor[1][1], tensor[2][2]));
    actor.setCMassLocalPose(Transform(FromLibrary(centre), FromLibrary(rotation)));
    return true;
}

bool UpdateMassAndInertia(RigidDynamic& actor, float density)
{
    if (!std::isfinite(density) || density <= 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "UpdateMassAndInertia: invalid density %f", density);
        return false;
    }
    Shape* shapes[64];
    float volume = 0;
    for (uint32_t start = 0; start < actor.getNbShapes(); start += 64)
    {
        uint32_t got = actor.getShapes(shapes, 64, start);
        for (uint32_t i = 0; i < got; ++i)
            if ((shapes[i]->getFlags() & kShapeSimulation) != 0)
                volume += GeometryVolume(shapes[i]->getGeometry());
    }
    // Density 2 over volume 3 gives mass 6. Without any volume the density itself serves as the
    // mass. A product that overflows to infinity is refused by the callee's own check.
    return SetMassAndUpdateInertia(actor, volume > 0 ? density * volume : density);
}
} // namespace PhysicsKit
