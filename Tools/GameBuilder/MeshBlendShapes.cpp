/*
 * Turns the "blendShapes" array of a mesh into plain records, then packs those records into the
 * engine's blend shape data. Reading does the checking: the delta arrays it accepts are as long as
 * the mesh's vertex list, names differ and weights rise, and the packing step relies on this
 * without checking again. Packing flattens channels, frames and deltas into shared arrays, where a
 * channel points at a run of frames and a frame at a run of deltas. The mesh's vertex count must
 * therefore be known before the shapes are read.
 */
#include "Tools/GameBuilder/MeshBlendShapes.h"
#include <iterator>
#include "Tools/GameBuilder/KeyTables.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/BlendShapes.h"
#include "Runtime/Meshes/Mesh.h"

using namespace DescriptionReading;

namespace
{
// One delta per vertex, or none when the key is absent.
std::vector<std::array<float, 3>> ReadDeltas(const json& frame, const char* key, const Place& place, size_t vertexCount,
                                             bool required)
{
    std::vector<std::array<float, 3>> deltas;
    const json* given = Find(frame, key);
    // An absent optional key gives an empty array, not an array of zeros; FillMeshBlendShapes
    // later takes emptiness to mean that the frame has no normals or no tangents.
    if (given == nullptr)
    {
        if (required)
            place.FailField(key, "must be an array of one [x, y, z] delta per vertex");
        return deltas;
    }
    // The count must match exactly, since a delta belongs to a vertex by its position alone: for a
    // mesh of 4 vertices, 3 or 5 deltas are refused, and an unmoved vertex still needs its [0, 0,
    // 0].
    if (!given->is_array() || given->size() != vertexCount)
        place.FailField(key, "must hold one [x, y, z] delta per vertex (" + std::to_string(vertexCount) + " vertices)");
    for (const json& element : *given)
    {
        std::array<float, 3> delta;
        ReadNumbers(element, key, place, delta.data(), 3);
        deltas.push_back(delta);
    }
    return deltas;
}

// An index past the end gives a zero vector, so the empty normals or tangents of a frame read as
// "no change" and the caller needs no separate case for them.
Vector3f ToVector(const std::vector<std::array<float, 3>>& values, size_t i)
{
    return i < values.size() ? Vector3f(values[i][0], values[i][1], values[i][2]) : Vector3f(0, 0, 0);
}
} // namespace

std::vector<MeshBlendShapeDescription> ReadMeshBlendShapes(const json& given, const Place& place, size_t vertexCount)
{
    std::vector<MeshBlendShapeDescription> shapes;
    const json* list = Find(given, "blendShapes");
    if (list == nullptr)
        return shapes;
    if (!list->is_array())
        place.FailField("blendShapes", "must be an array of blend shapes");
    for (const json& shapeGiven : *list)
    {
        // Shapes are appended only once fully read, so the size plus one is the number, counted
        // from 1, of the shape being read.
        const Place shapePlace = place.Inside("blend shape #" + std::to_string(shapes.size() + 1));
        RequireObject(shapeGiven, shapePlace, "a blend shape");
        CheckKeys(shapeGiven, shapePlace, KeyTables::kBlendShape);
        MeshBlendShapeDescription shape;
        shape.name = ReadString(shapeGiven, "name", shapePlace, true);
        if (shape.name.empty())
            shapePlace.FailField("name", "must name the blend shape");
        // The comparison is exact, so "Smile" and "smile" may stand side by side, while a second
        // "Smile" is refused.
        for (const MeshBlendShapeDescription& other : shapes)
            if (other.name == shape.name)
                shapePlace.FailField("name", "names '" + shape.name + "', which another blend shape has already");
        const json* frames = Find(shapeGiven, "frames");
        // The loop below dereferences frames, so this relies on FailField not returning. Refusing
        // an empty array also means that a channel has at least one frame.
        if (frames == nullptr || !frames->is_array() || frames->empty())
            shapePlace.FailField("frames", "must be a non-empty array of frames");
        for (const json& frameGiven : *frames)
        {
            const Place framePlace = shapePlace.Inside("frame #" + std::to_string(shape.frames.size() + 1));
            RequireObject(frameGiven, framePlace, "a frame");
            CheckKeys(frameGiven, framePlace, KeyTables::kBlendShapeFrame);
            MeshBlendShapeFrameDescription frame;
            frame.weight = ReadFloat(frameGiven, "weight", framePlace, frame.weight, -1e6, 1e6);
            // Weights must rise strictly: 50 then 100 passes, 50 then 50 does not. The first frame
            // has nothing to be compared with, so it may take any weight in the range, even a
            // negative one.
            if (!shape.frames.empty() && frame.weight <= shape.frames.back().weight)
                framePlace.FailField("weight", "must be above the weight of the frame before");
            frame.vertices = ReadDeltas(frameGiven, "vertices", framePlace, vertexCount, true);
            frame.normals = ReadDeltas(frameGiven, "normals", framePlace, vertexCount, false);
            frame.tangents = ReadDeltas(frameGiven, "tangents", framePlace, vertexCount, false);
            shape.frames.push_back(frame);
        }
        shapes.push_back(shape);
    }
    return shapes;
}

void FillMeshBlendShapes(const std::vector<MeshBlendShapeDescription>& shapes, Mesh& mesh)
{
    if (shapes.empty())
        return;
    BlendShapeData data;
    for (const MeshBlendShapeDescription& shape : shapes)
    {
        MeshBlendShapeChannel channel;
        channel.name.AssignText(shape.name.c_str(), kMemVertexData);
        channel.nameHash = ComputeCRC32(shape.name.c_str());
        // Taken before this channel's frames are appended, so it is the index of its first frame.
        // With a channel of two frames followed by one of a single frame, the channels hold index
        // 0, count 2 and index 2, count 1.
        channel.frameIndex = int32_t(data.shapes.size());
        channel.frameCount = int32_t(shape.frames.size());
        data.channels.push_back(channel);
        for (const MeshBlendShapeFrameDescription& frame : shape.frames)
        {
            MeshBlendShape stored;
            // Marks where this frame's run of deltas begins in the array shared by all frames; it
            // must be read before the loop appends to it.
            stored.firstVertex = uint32_t(data.vertices.size());
            stored.hasNormals = !frame.normals.empty();
            stored.hasTangents = !frame.tangents.empty();
            for (size_t i = 0; i < frame.vertices.size(); ++i)
            {
                BlendShapeVertex delta;
                delta.vertex = ToVector(frame.vertices, i);
                delta.normal = ToVector(frame.normals, i);
                delta.tangent = ToVector(frame.tangents, i);
                // Skipped vertices leave gaps, so each delta carries its own vertex number. If a
                // frame moves only vertices 1 and 3 of 4, two deltas are stored, with index 1 and
                // 3.
                delta.index = uint32_t(i);
                // Only the vertices the frame moves are stored.
                if (delta.vertex == Vector3f(0, 0, 0) && delta.normal == Vector3f(0, 0, 0) &&
                    delta.tangent == Vector3f(0, 0, 0))
                    continue;
                data.vertices.push_back(delta);
            }
            // Counts what was really appended, not the mesh's vertices. A frame that moves nothing
            // gets a count of 0 but is still stored, which keeps the channels' frame indices
            // right.
            stored.vertexCount = uint32_t(data.vertices.size()) - stored.firstVertex;
            data.shapes.push_back(stored);
            // Runs parallel to data.shapes, one weight per stored frame, so both must be appended
            // together.
            data.fullWeights.push_back(frame.weight);
        }
    }
    mesh.SwapBlendShapeData(data);
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// Keep this list and the one below in step with the keys that ReadMeshBlendShapes looks up, as
// CheckKeys is handed the tables made from them.
constexpr KeyInfo kBlendShapeList[] = {
    {"name", "string", "the shape's name"},
    {"frames", "array", "its frames"},
};
constexpr KeyInfo kBlendShapeFrameList[] = {
    {"weight", "number", "weight at which the frame applies"},
    {"vertices", "array of [x, y, z]", "position deltas"},
    {"normals", "array of [x, y, z]", "normal deltas"},
    {"tangents", "array of [x, y, z]", "tangent deltas"},
};
} // namespace
const KeyTable KeyTables::kBlendShape = {"blend shape", "an entry of \"blendShapes\"", kBlendShapeList,
                                         std::size(kBlendShapeList)};
const KeyTable KeyTables::kBlendShapeFrame = {"blend shape frame", "an entry of \"frames\"", kBlendShapeFrameList,
                                              std::size(kBlendShapeFrameList)};
