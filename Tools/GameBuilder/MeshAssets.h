#pragma once
// Meshes of a game description, placed among the game's resources beside its text assets
// ("resources.assets", loaded by scripts with Resources.Load(path)):
//
//   "meshes": [
//     {"path": "Shapes/Ball", "primitive": "Sphere", "compression": "medium"},
//     {"path": "Shapes/Roof", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
//      "normals": [[0, 0, -1], ...], "uv": [[0, 0], ...], "colors": [[1, 0, 0, 1], ...],
//      "subMeshes": [{"topology": "triangles", "indices": [0, 1, 2]}]}
//   ]
//
// A mesh is a built-in primitive by name ("Cube", "Sphere", "Capsule", "Cylinder", "Plane",
// "Quad") or its own vertices (at most 65535, 16-bit indices) with optional normals, tangents
// ([x, y, z, w], w 1 or -1), texture coordinates ("uv", and sets 2 to 4 as "uv2" .. "uv4"),
// colours (one per vertex), blend shapes (MeshBlendShapes.h) and sub-meshes ("triangles": [...] is one sub-mesh of
// triangles); "compression" ("off", "low", "medium", "high") stores it quantised as the mesh
// asset does. Unlike the other objects the builder writes (shaders aside), a mesh is written through the
// engine's own mesh class, whose stored form (and compressed encoding) it is.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "Tools/GameBuilder/SkinAndSpriteRecords.h"
#include "Tools/GameBuilder/MeshRecords.h"

struct GameDescription;
class SerializedFileWriter;
class Vector3f;

// Reads the "meshes" array into the game (resource paths must differ from each other and from
// the text assets'); a fault names the mesh and the field.
void ReadMeshDescriptions(const nlohmann::ordered_json& meshes, GameDescription& game);

// The meshes at their path IDs.
void WriteMeshAssets(const GameDescription& game, SerializedFileWriter& file);
// One mesh (named after the path's last part) at the path ID, through the engine's mesh class;
// false when that class is not the one registered.
bool WriteMeshObject(const MeshDescription& description, int64_t pathID, SerializedFileWriter& file);

// The triangles of a mesh as renderers and colliders name it (a built-in primitive's name or a
// game mesh's path): its positions and three vertex indices a triangle, of its triangle
// sub-meshes only; false when the name is neither.
bool MeshTriangles(const GameDescription& game, const std::string& name, std::vector<Vector3f>& vertices,
                   std::vector<uint32_t>& indices);
