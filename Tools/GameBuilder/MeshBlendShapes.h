#pragma once
// Blend shapes of a mesh in a game description: named channels of one or more frames, each frame
// a weight and, per vertex, a position delta with optional normal and tangent deltas:
//
//   "blendShapes": [{"name": "Smile", "frames": [{"weight": 100, "vertices": [[0, 0.1, 0], ...],
//                    "normals": [[0, 0, 0], ...]}]}]
//
// Frame weights rise within a channel; channel names differ. Stored with the mesh (only the
// vertices a frame moves), so a skinned mesh renderer's weights deform it.
#include <array>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/MeshRecords.h"

class Mesh;

// Reads "blendShapes" (a fault names the mesh, the channel, the frame and the field).
std::vector<MeshBlendShapeDescription> ReadMeshBlendShapes(const DescriptionReading::json& given,
                                                           const DescriptionReading::Place& place, size_t vertexCount);
// Hands the channels to the mesh.
void FillMeshBlendShapes(const std::vector<MeshBlendShapeDescription>& shapes, Mesh& mesh);
