#pragma once
// The built-in primitive meshes, made by the engine itself: a cube of side 1, a sphere of
// radius 0.5, a capsule and a cylinder of radius 0.5 and height 2, a plane of 10 x 10 units
// facing up (y) and a quad of 1 x 1 facing -z, each centred on the origin, with positions,
// normals, one texture-coordinate set and tangents, triangles whose face normal (cross product
// of the two edges from their first vertex) points outward, and bounds.
class Mesh;
class Object;

enum PrimitiveMeshShape
{
    kPrimitiveMeshCube,
    kPrimitiveMeshSphere,
    kPrimitiveMeshCapsule,
    kPrimitiveMeshCylinder,
    kPrimitiveMeshPlane,
    kPrimitiveMeshQuad,
    // The light volumes of the deferred render paths: a coarse and a finer sphere whose faces
    // lie outside the unit sphere (so scaled by a light's range they hold its whole reach), and
    // a closed pyramid with its apex at the origin opening along +z to a base of half-size 1 at
    // z = 1 (a spot light's cone scaled by range / cotangent across and range along).
    kPrimitiveMeshIcosahedron,
    kPrimitiveMeshIcosphere,
    kPrimitiveMeshPyramid,
    kPrimitiveMeshShapeCount
};

// The shape a built-in resource name stands for ("Cube.fbx", "New-Sphere.fbx", ...) or a plain
// shape name ("Cube", "Sphere", ..., any case); -1 for none.
int FindPrimitiveMeshShape(const char* name);
// Replaces the mesh's geometry by the shape's.
void BuildPrimitiveMesh(Mesh& mesh, PrimitiveMeshShape shape);
// Hands the built-in resources the primitive meshes (the player's start-up calls this).
void InstallBuiltinPrimitiveMeshes();
// The built-in resources' maker: the primitive of the name as a mesh under the instance ID.
Object* MakeBuiltinPrimitiveMesh(int classID, const char* name, int instanceID);
