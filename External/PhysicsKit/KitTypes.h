#pragma once
// Plain value types of the physics kit: vectors, rotations, poses, geometries, filter words and
// the flag enumerations. Nothing here touches the simulation library behind the kit.
#include <cstdint>

namespace PhysicsKit
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

// A rotation as a unit quaternion (x, y, z, w).
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
    Quat() = default;
    Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

// A rigid pose: rotation q, then translation p.
struct Transform
{
    Quat q;
    Vec3 p;
    Transform() = default;
    Transform(const Vec3& position, const Quat& rotation = Quat()) : q(rotation), p(position) {}
};

bool IsFinite(const Vec3& v);
bool IsFinite(const Quat& q);
// Finite, with a rotation of unit length within 1e-3 and a position within kMaxCoordinate.
bool IsValid(const Transform& t);

// The kit's numbering of geometry kinds (triangle meshes and height fields are 5 and 6).
enum class GeometryType : int32_t
{
    kSphere = 0,
    kPlane = 1,
    kCapsule = 2,
    kBox = 3,
    kConvexMesh = 4,
    kTriangleMesh = 5,
    kHeightField = 6,
};

// A shape's geometry. Capsules lie along their local X axis: a cylinder of half length
// halfHeight between two hemispheres of the radius.
class ConvexMesh;
class HeightField;
class TriangleMesh;

// A shape's geometry. Capsules lie along their local X axis: a cylinder of half length
// halfHeight between two hemispheres of the radius. Convex and triangle meshes are scaled by
// `scale` (each component positive) in the shape's frame; a height field's scale is (row scale,
// height scale, column scale).
struct Geometry
{
    GeometryType type = GeometryType::kSphere;
    Vec3 halfExtents;
    float radius = 0;
    float halfHeight = 0;
    Vec3 scale = Vec3(1, 1, 1);
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;
    HeightField* heightField = nullptr;

    static Geometry Box(const Vec3& halfExtents);
    static Geometry Sphere(float radius);
    static Geometry Capsule(float radius, float halfHeight);
    static Geometry Convex(ConvexMesh& mesh, const Vec3& scale = Vec3(1, 1, 1));
    static Geometry Triangles(TriangleMesh& mesh, const Vec3& scale = Vec3(1, 1, 1));
    static Geometry Heights(HeightField& field, float heightScale, float rowScale, float columnScale);
};

// The largest size (half extent, radius, half height) the kit accepts; larger sizes are refused
// as invalid parameters, since they break the broad phase's bounds arithmetic.
constexpr float kMaxGeometrySize = 1.0e6f;
// Sizes positive, finite and not above kMaxGeometrySize; meshes present with such a scale, and
// reaching no farther than kMaxCoordinate from the shape's origin.
bool IsValid(const Geometry& geometry);
// The farthest coordinate, along any axis, of a mesh or height field geometry with its scale
// (KitGeometryReach.cpp); 0 for other kinds.
float MeshGeometryReach(const Geometry& geometry);

// The farthest coordinate of a pose and of a shape's reach the kit accepts, and the fastest
// linear speed of a body. The broadphase sums, subtracts and multiplies bounds (a box's volume
// is the cube of its side), and bounds near 1e13 overflow that arithmetic and corrupt its tree;
// within these limits the farthest bounds stay near 1e8 and every product finite. Poses beyond
// the limit are refused, speeds beyond it clamped, and bodies that travel past it stopped at it,
// each with a report.
constexpr float kMaxCoordinate = 1.0e8f;
constexpr float kMaxLinearSpeed = 1.0e8f;
// What a valid pose is, for the reports that refuse one.
#define KIT_POSE_RULE "finite, a unit rotation and no coordinate beyond 1e+08"
// Coordinates finite and within kMaxCoordinate.
bool IsWithinReach(const Vec3& position);

// Four filter words carried by every shape for simulation and for queries.
struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

enum ShapeFlag : uint32_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};

enum ActorFlag : uint32_t
{
    kActorDisableGravity = 2,
};

enum RigidBodyFlag : uint32_t
{
    kRigidBodyKinematic = 1,
    kRigidBodyEnableCCD = 4,
};

enum class ActorType : int32_t
{
    kRigidStatic = 4,
    kRigidDynamic = 5, // the concrete type that identifies dynamic actors
};

enum class ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

// How the values of two touching materials combine; when the two differ, the larger mode wins.
enum class CombineMode : int32_t
{
    kAverage = 0,
    kMin = 1,
    kMultiply = 2,
    kMax = 3,
};

enum MaterialFlag : uint32_t
{
    kMaterialDisableFriction = 1,
};

// Combines two material values by the mode that wins between a and b.
float CombineMaterialValues(float a, CombineMode modeA, float b, CombineMode modeB);

// Lengths of 1 m, masses of 1000 kg, speeds of 10 m/s: what the kit's default tolerances assume.
struct TolerancesScale
{
    float length = 1;
    float mass = 1000;
    float speed = 10;
};
} // namespace PhysicsKit
