/*
 * Builds one mesh out of chosen sub-meshes in two passes, vertices first and indices second.
 * CombineMeshes filters the instances into a usable list, and both passes walk that list in the
 * same order, so the vertex offsets they count up separately agree. The vertex pass measures the
 * union of the channels, clears and sizes the destination, then copies channel by channel, with a
 * default where an instance lacks one. The index pass shifts the triangles by those offsets. It
 * must come second, because the vertex pass clears the destination and setting indices checks them
 * against the vertex count.
 */
#include "Runtime/Meshes/MeshCombiner.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Compares exactly, with no tolerance: (1, 1, 0, 0) alone counts as leaving the coordinates as
// they are.
bool IsNoScaleOffset(const Vector4f& v) { return v.x == 1 && v.y == 1 && v.z == 0 && v.w == 0; }

// The mesh whose channel an instance contributes.
const Mesh& ChannelSource(const CombineInstance& instance, int channel)
{
    // The additional streams win channel by channel. When neither mesh has the channel the
    // instance's own mesh is returned, so callers still have to test HasChannel or a zero
    // dimension.
    if (instance.additionalVertexStreams != nullptr && instance.additionalVertexStreams->HasChannel(channel))
        return *instance.additionalVertexStreams;
    return *instance.mesh;
}

uint32_t InstanceChannels(const CombineInstance& instance)
{
    uint32_t channels = instance.mesh->GetAvailableChannels();
    if (instance.additionalVertexStreams != nullptr)
        channels |= instance.additionalVertexStreams->GetAvailableChannels();
    return channels;
}

// The vertex counts have to match because the copy functions size their buffers from the mesh but
// may extract from the additional streams instead.
bool IsUsable(const CombineInstance& instance)
{
    const Mesh* mesh = instance.mesh;
    return mesh != nullptr && mesh->HasVertexData() && instance.subMeshIndex >= 0 &&
           size_t(instance.subMeshIndex) < mesh->GetSubMeshCount() &&
           (instance.additionalVertexStreams == nullptr ||
            instance.additionalVertexStreams->GetVertexCount() == mesh->GetVertexCount());
}

void Message(bool error, const char* format, const char* text, long number = 0)
{
    char message[512];
    // A format holding %d takes the number first and the text second; the argument order here has
    // to follow the order in the format string. Without text, the number is the sole argument.
    // Output beyond 512 bytes is cut off.
    if (text != nullptr && strstr(format, "%d") != nullptr)
        snprintf(message, sizeof(message), format, int(number), text);
    else if (text != nullptr)
        snprintf(message, sizeof(message), format, text);
    else
        snprintf(message, sizeof(message), format, number);
    if (error)
        ErrorString(message);
    else
        WarningString(message);
}

// The highest texture-coordinate set at or below k that the source has; -1 for none.
int SourceTexCoordSet(const CombineInstance& instance, int k)
{
    // Walks down from k, so with sets 0 and 1 present a request for set 3 gives 1, and with only
    // set 2 present a request for set 1 gives -1.
    for (int j = k; j >= 0; --j)
        if (ChannelSource(instance, kShaderChannelTexCoord0 + j).HasChannel(kShaderChannelTexCoord0 + j))
            return j;
    return -1;
}
} // namespace

void CombineMeshes(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useTransforms)
{
    if (!destination.CanAccessFromScript())
    {
        Message(true, "Cannot combine into mesh that does not allow access: %s", destination.GetName());
        return;
    }
    // Usable instances are collected before anything is written, so the return further down, on
    // finding the destination among the inputs, leaves the destination untouched.
    CombineInstances usable(kMemTempAlloc);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            Message(false, "Combine mesh instance %lu is null.", nullptr, long(i));
            continue;
        }
        if (mesh == &destination)
        {
            Message(true, "Cannot combine into a mesh that is also in the CombineInstances input: %s",
                    destination.GetName());
            return;
        }
        if (instance.subMeshIndex < 0 || size_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
        {
            Message(false, "Submesh index %d is invalid for mesh %s.", mesh->GetName(), instance.subMeshIndex);
            continue;
        }
        if (!mesh->CanAccessFromScript())
        {
            Message(false, "Cannot combine mesh that does not allow access: %s", mesh->GetName());
            continue;
        }
        // An instance whose mesh has no vertex data is dropped without a message.
        if (!mesh->HasVertexData())
            continue;
        // The earlier tests have covered the rest of IsUsable, so what can still fail here is
        // additional vertex streams whose vertex count differs from the mesh's.
        if (!IsUsable(instance))
        {
            Message(false, "Cannot combine mesh: %s", mesh->GetName());
            continue;
        }
        usable.push_back(instance);
    }
    // Runs even when no instance is usable; the destination then ends up cleared, with no
    // vertices.
    CombineMeshVertices(usable, destination.GetName(), destination, useTransforms);
    // Passing false for the instance offsets makes the index pass count vertices up itself, which
    // matches how the vertex pass has just laid them out.
    CombineMeshIndices(usable, destination, mergeSubMeshes, false);
    destination.RecalculateBounds();
    destination.UpdateVertexFormat();
}

namespace
{
// What the combined vertices hold: the union of the instances' channels (texture coordinates 1
// and 2 added where a lightmap scale and offset makes them from set 0), each texture-coordinate
// set as wide as its widest source and no narrower than the set before it, and the bind poses of
// every instance; skin only when some instance is skinned.
struct CombinedVertexLayout
{
    uint32_t vertexCount = 0;
    uint32_t channels = 0;
    int texCoordDimensions[4] = {0, 0, 0, 0};
    size_t bindPoseCount = 0;
    bool skinned = false;
};

// Only measures; nothing is written. A dimension of 0 stands for a texture-coordinate set the
// source does not have.
CombinedVertexLayout MeasureCombinedVertices(const CombineInstances& instances)
{
    CombinedVertexLayout layout;
    int* dimensions = layout.texCoordDimensions;
    for (const CombineInstance& instance : instances)
    {
        // The whole mesh is counted, although an instance names one sub-mesh. Two instances of a
        // 100-vertex mesh with different sub-meshes therefore take 200 vertices.
        layout.vertexCount += instance.mesh->GetVertexCount();
        layout.channels |= InstanceChannels(instance);
        int own[4];
        for (int k = 0; k < 4; ++k)
        {
            const int channel = kShaderChannelTexCoord0 + k;
            own[k] = ChannelSource(instance, channel).GetVertexData().GetChannel(channel).dimension;
        }
        // The set has to be added to the mask here, or the copy loop would skip it and the scale
        // and offset would be lost. Its width is that of set 0.
        if (own[0] != 0 && own[1] == 0 && !IsNoScaleOffset(instance.lightmapScaleOffset))
        {
            own[1] = own[0];
            layout.channels |= 1u << kShaderChannelTexCoord1;
        }
        if (own[0] != 0 && own[2] == 0 && !IsNoScaleOffset(instance.realtimeLightmapScaleOffset))
        {
            own[2] = own[0];
            layout.channels |= 1u << kShaderChannelTexCoord2;
        }
        for (int k = 0; k < 4; ++k)
            dimensions[k] = own[k] > dimensions[k] ? own[k] : dimensions[k];
        // Counted for unskinned instances too, because CopyCombinedSkin copies the poses of every
        // instance once the result is skinned. Both sums have to agree, or poses would be written
        // past the array.
        layout.bindPoseCount += instance.mesh->GetBindposeCount();
        layout.skinned |= instance.mesh->GetBoneWeights() != nullptr && instance.mesh->GetBindposeCount() > 0;
    }
    // A set may be filled from a lower one, so it has to be wide enough to hold it: widths {3, 2,
    // 0, 0} become {3, 3, 3, 3}. Sets that no instance has get a width as well, but stay out of
    // the channel mask and so are not created.
    for (int k = 1; k < 4; ++k)
        dimensions[k] = dimensions[k] < dimensions[k - 1] ? dimensions[k - 1] : dimensions[k];
    return layout;
}

// Empties the destination and sizes it for the layout, its texture coordinates as floats.
void PrepareCombinedMesh(const CombinedVertexLayout& layout, const char* name, Mesh& destination)
{
    VertexChannelFormats formats = GetDefaultChannelFormats();
    for (int k = 0; k < 4; ++k)
        if (layout.texCoordDimensions[k] != 0)
            formats.channels[kShaderChannelTexCoord0 + k] = {kChannelFormatFloat,
                                                             uint8_t(layout.texCoordDimensions[k])};
    // Clear may replace shared geometry with a private copy, so the geometry reference is taken
    // after it. Clear also empties the skin, which is why the skin is sized below and not before.
    destination.Clear(true);
    MeshGeometry& geometry = destination.GetGeometry();
    if (layout.skinned)
    {
        geometry.skin.assign(layout.vertexCount, BoneInfluence());
        geometry.bindPose.assign(layout.bindPoseCount, Matrix4x4f::identity);
        destination.GetBoneNameHashes().assign(layout.bindPoseCount, 0u);
    }
    // The mask is passed a second time as the extra channels because Clear(true) keeps the old
    // channels. Without that, a channel already present would not be added again and would keep
    // its old format.
    destination.ResizeVertices(layout.vertexCount, layout.channels, layout.channels, formats,
                               destination.CalculateStreamsLayout());
    destination.SetName(name);
    // Colours are copied in with this flag off; CombineMeshVertices asks for the swizzle once all
    // of them are written.
    destination.SetVertexColorsSwizzledInternal(false);
}

// How an instance's transform carries directions: normals by the inverse transpose under
// non-uniform scale, else by the transform with its uniform scale divided out, as tangents are;
// under non-uniform scale both come out normalised again.
struct CombineDirectionTransform
{
    Matrix3x3f normalMatrix;
    Matrix3x3f tangentMatrix;
    bool nonUniform = false;

    // Both matrices start as the 3x3 part of the transform, so translation does not reach
    // directions. With no scale found they stay as they are.
    explicit CombineDirectionTransform(const Matrix4x4f& transform) : normalMatrix(transform), tangentMatrix(transform)
    {
        // The classification allows a tolerance of 0.00001, so rounding errors in a pure rotation
        // do not count as scale.
        const TransformType scale = ClassifyMatrixScale(transform, 0.00001f);
        nonUniform = (scale & kScaleNonUniform) != 0;
        const bool uniform = (scale & kScaleUniform) != 0;
        float inverseScale = 1.0f;
        // Scaling x by 2 shows why the inverse transpose is needed: the normal (0.707, 0.707, 0)
        // becomes (0.354, 0.707, 0), and Apply normalises it to (0.447, 0.894, 0), which is again
        // perpendicular to the stretched surface.
        if (nonUniform)
            normalMatrix.InvertTranspose();
        else if (uniform)
        {
            // Under uniform scale the three axes are equally long, so the x axis gives the scale:
            // a length of 2 gives a factor of 0.5. A zero length keeps the factor at 1 and avoids
            // dividing by zero.
            const float length = Magnitude(transform.GetAxisX());
            inverseScale = length > 0.0f ? 1.0f / length : 1.0f;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    normalMatrix.Get(r, c) *= inverseScale;
        }
        if (uniform && !nonUniform)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    tangentMatrix.Get(r, c) *= inverseScale;
    }

    // Without non-uniform scale the length is left alone, so an input that is not of unit length
    // stays so. With it, a result no longer than 0.00001 becomes zero instead of being divided by
    // a tiny length.
    Vector3f Apply(const Matrix3x3f& m, const Vector3f& v) const
    {
        Vector3f r = m.MultiplyVector3(v);
        if (nonUniform)
        {
            const float length = Magnitude(r);
            r = length > 0.00001f ? r / length : Vector3f(0, 0, 0);
        }
        return r;
    }
};

// Where one instance's vertices go in the combined mesh, and how they are carried there.
struct CombineTarget
{
    // Refers into the destination's geometry, so it holds only while that geometry is neither
    // unshared nor replaced during the copying.
    VertexData& out;
    uint32_t offset; // the instance's first vertex
    uint32_t count;  // its vertex count
    bool useTransforms;
    // One buffer reused for all instances and channels to save allocations. Its contents do not
    // outlive a copy function, and each function that uses it sizes it first.
    dynamic_array<float>& scratch;
};

// Extracts the positions tightly packed, transforms them if asked, and writes each one a stride
// apart, since other channels may lie between them in the destination.
void CopyCombinedPositions(const CombineInstance& instance, const CombineTarget& target)
{
    const uint32_t n = target.count;
    dynamic_array<float>& scratch = target.scratch;
    scratch.resize_uninitialized(size_t(n) * 3);
    ChannelSource(instance, kShaderChannelVertex).ExtractVertexArray(reinterpret_cast<Vector3f*>(scratch.data()));
    uint8_t* dst = target.out.GetChannelPointer(kShaderChannelVertex, target.offset);
    const uint32_t stride = target.out.GetChannelStride(kShaderChannelVertex);
    for (uint32_t v = 0; v < n; ++v)
    {
        Vector3f p(scratch[v * 3], scratch[v * 3 + 1], scratch[v * 3 + 2]);
        if (target.useTransforms)
            p = instance.transform.MultiplyPoint3(p);
        // Twelve bytes are the three floats of a position.
        memcpy(dst + size_t(v) * stride, &p, 12);
    }
}

// An instance without normals contributes (0, 1, 0), untransformed.
void CopyCombinedNormals(const CombineInstance& instance, const CombineDirectionTransform& directions,
                         const CombineTarget& target)
{
    const uint32_t n = target.count;
    dynamic_array<float>& scratch = target.scratch;
    const Mesh& source = ChannelSource(instance, kShaderChannelNormal);
    scratch.resize_uninitialized(size_t(n) * 3);
    uint8_t* dst = target.out.GetChannelPointer(kShaderChannelNormal, target.offset);
    const uint32_t stride = target.out.GetChannelStride(kShaderChannelNormal);
    const bool has = source.HasChannel(kShaderChannelNormal);
    if (has)
        source.ExtractNormalArray(reinterpret_cast<Vector3f*>(scratch.data()));
    // The loop runs even without source normals, because the destination has the channel as soon
    // as one instance does, and each vertex needs a value.
    for (uint32_t v = 0; v < n; ++v)
    {
        Vector3f normal = has ? Vector3f(scratch[v * 3], scratch[v * 3 + 1], scratch[v * 3 + 2]) : Vector3f(0, 1, 0);
        if (has && target.useTransforms)
            normal = directions.Apply(directions.normalMatrix, normal);
        memcpy(dst + size_t(v) * stride, &normal, 12);
    }
}

// An instance without tangents contributes (1, 0, 0, 1), untransformed; w is never transformed.
void CopyCombinedTangents(const CombineInstance& instance, const CombineDirectionTransform& directions,
                          const CombineTarget& target)
{
    const uint32_t n = target.count;
    dynamic_array<float>& scratch = target.scratch;
    const Mesh& source = ChannelSource(instance, kShaderChannelTangent);
    scratch.resize_uninitialized(size_t(n) * 4);
    uint8_t* dst = target.out.GetChannelPointer(kShaderChannelTangent, target.offset);
    const uint32_t stride = target.out.GetChannelStride(kShaderChannelTangent);
    const bool has = source.HasChannel(kShaderChannelTangent);
    if (has)
        source.ExtractTangentArray(reinterpret_cast<Vector4f*>(scratch.data()));
    for (uint32_t v = 0; v < n; ++v)
    {
        // Four packed floats per vertex: vertex 2 is read from scratch[8] to scratch[11].
        Vector4f tangent = has ? Vector4f(&scratch[v * 4]) : Vector4f(1, 0, 0, 1);
        if (has && target.useTransforms)
            tangent = Vector4f(directions.Apply(directions.tangentMatrix, Vector3f(tangent.x, tangent.y, tangent.z)),
                               tangent.w);
        memcpy(dst + size_t(v) * stride, &tangent, 16);
    }
}

// Texture-coordinate set k, `dimension` floats wide: the instance's own set k, else the highest
// set below it that it has (zeros without one), cut or padded with zeros to the width; sets 1 and
// 2 of two floats then take the lightmap scale and offset.
void CopyCombinedTexCoords(const CombineInstance& instance, int k, int dimension, const CombineTarget& target)
{
    const uint32_t n = target.count;
    const int d = dimension;
    dynamic_array<float>& scratch = target.scratch;
    const int channel = kShaderChannelTexCoord0 + k;
    uint8_t* dst = target.out.GetChannelPointer(channel, target.offset);
    const uint32_t stride = target.out.GetChannelStride(channel);
    const int set = SourceTexCoordSet(instance, k);
    // Filling with zeros first covers both an instance without a source set and the components
    // that a narrower source does not supply.
    scratch.assign(size_t(n) * d, 0.0f);
    if (set >= 0)
    {
        const Mesh& source = ChannelSource(instance, kShaderChannelTexCoord0 + set);
        const int sourceDimension = source.GetVertexData().GetChannel(kShaderChannelTexCoord0 + set).dimension;
        dynamic_array<float> values(size_t(n) * sourceDimension, kMemTempAlloc);
        source.ExtractUvArray(set, values.data(), sourceDimension);
        // Going from width 2 to width 3, the source floats 10 and 11 of vertex 5 land at 15 and
        // 16, and 17 keeps its zero. Going the other way, the surplus components are dropped.
        const int copied = sourceDimension < d ? sourceDimension : d;
        for (uint32_t v = 0; v < n; ++v)
            for (int c = 0; c < copied; ++c)
                scratch[size_t(v) * d + c] = values[size_t(v) * sourceDimension + c];
    }
    // For sets 0 and 3 this picks the realtime value too, but the test on k below keeps it from
    // being used.
    const Vector4f& st = k == 1 ? instance.lightmapScaleOffset : instance.realtimeLightmapScaleOffset;
    if (d == 2 && (k == 1 || k == 2) && !IsNoScaleOffset(st))
        for (uint32_t v = 0; v < n; ++v)
        {
            // With scale 0.25 and offset 0.5, a coordinate of 0.5 becomes 0.625. This works on the
            // scratch copy, so the source mesh is not changed.
            scratch[v * 2] = scratch[v * 2] * st.x + st.z;
            scratch[v * 2 + 1] = scratch[v * 2 + 1] * st.y + st.w;
        }
    for (uint32_t v = 0; v < n; ++v)
        memcpy(dst + size_t(v) * stride, &scratch[size_t(v) * d], size_t(d) * 4);
}

// An instance without colours contributes white.
void CopyCombinedColors(const CombineInstance& instance, const CombineTarget& target)
{
    const uint32_t n = target.count;
    const Mesh& source = ChannelSource(instance, kShaderChannelColor);
    // The array starts out white and is overwritten as a whole when the source has colours, so the
    // copy loop needs no separate case.
    dynamic_array<ColorRGBA32> colors(n, ColorRGBA32(255, 255, 255, 255), kMemTempAlloc);
    if (source.HasChannel(kShaderChannelColor))
        source.ExtractColorArray(colors.data());
    uint8_t* dst = target.out.GetChannelPointer(kShaderChannelColor, target.offset);
    const uint32_t stride = target.out.GetChannelStride(kShaderChannelColor);
    for (uint32_t v = 0; v < n; ++v)
        memcpy(dst + size_t(v) * stride, &colors[v], 4);
}

// The instance's bone weights with their bone indices moved past the bind poses of the instances
// before it (no influence where its weights do not match its vertices), then its bind poses and
// bone name hashes. Answers its bind pose count.
size_t CopyCombinedSkin(const CombineInstance& instance, uint32_t offset, size_t boneOffset, Mesh& destination)
{
    const Mesh& mesh = *instance.mesh;
    const uint32_t n = mesh.GetVertexCount();
    MeshGeometry& geometry = destination.GetGeometry();
    const BoneInfluence* weights = mesh.GetBoneWeights();
    // The weights are read by vertex index below, so their number has to equal the vertex count.
    // Skin is taken from the mesh itself, not from the additional streams.
    const bool matching = weights != nullptr && mesh.GetGeometry().skin.size() == n;
    for (uint32_t v = 0; v < n; ++v)
    {
        BoneInfluence influence;
        if (matching)
        {
            influence = weights[v];
            // If the instances before this one brought 20 bind poses, bone 3 of this one becomes
            // bone 23. The stored influence is a copy, so the source weights stay as they were.
            for (int b = 0; b < 4; ++b)
                influence.boneIndex[b] += int32_t(boneOffset);
        }
        geometry.skin[offset + v] = influence;
    }
    const size_t poses = mesh.GetBindposeCount();
    const dynamic_array<uint32_t>& hashes = const_cast<Mesh&>(mesh).GetBoneNameHashes();
    for (size_t b = 0; b < poses; ++b)
    {
        geometry.bindPose[boneOffset + b] = mesh.GetBindposes()[b];
        // Hashes are used only when there is one per pose; otherwise the entries are 0, so the
        // hash array stays parallel to the bind poses.
        destination.GetBoneNameHashes()[boneOffset + b] = hashes.size() == poses ? hashes[b] : 0;
    }
    return poses;
}
} // namespace

void CombineMeshVertices(const CombineInstances& instances, const char* name, Mesh& destination, bool useTransforms)
{
    const CombinedVertexLayout layout = MeasureCombinedVertices(instances);
    PrepareCombinedMesh(layout, name, destination);
    const uint32_t channels = layout.channels;
    // Taken after PrepareCombinedMesh, which may replace the geometry and resizes the vertex data.
    VertexData& out = destination.GetGeometry().vertexData;

    uint32_t offset = 0;
    size_t boneOffset = 0;
    dynamic_array<float> scratch(kMemTempAlloc);
    for (const CombineInstance& instance : instances)
    {
        CombineTarget target{out, offset, instance.mesh->GetVertexCount(), useTransforms, scratch};
        const CombineDirectionTransform directions(instance.transform);
        // The tests use the union mask, not the instance's own, so an instance lacking a channel
        // still gets to write its defaults over its range.
        if (channels & (1u << kShaderChannelVertex))
            CopyCombinedPositions(instance, target);
        if (channels & (1u << kShaderChannelNormal))
            CopyCombinedNormals(instance, directions, target);
        if (channels & (1u << kShaderChannelTangent))
            CopyCombinedTangents(instance, directions, target);
        for (int k = 0; k < 4; ++k)
            if (channels & (1u << (kShaderChannelTexCoord0 + k)))
                CopyCombinedTexCoords(instance, k, layout.texCoordDimensions[k], target);
        if (channels & (1u << kShaderChannelColor))
            CopyCombinedColors(instance, target);
        // Asks whether the result is skinned, not this instance: an unskinned instance also has to
        // write its entries, and its bind poses move the offset for those after it.
        if (layout.skinned)
            boneOffset += CopyCombinedSkin(instance, offset, boneOffset, destination);
        // Advances last, since the copies above use it as the instance's first vertex. The index
        // pass adds up the same counts.
        offset += target.count;
    }
    // The combined mesh has room for one root bone, and the first instance supplies it.
    if (layout.skinned && !instances.empty())
        destination.SetRootBoneNameHash(instances[0].mesh->GetRootBoneNameHash());
    destination.SwizzleVertexColorsIfNeeded(true);
}

// Collects an index list per instance first and writes to the destination afterwards, either
// joined into one sub-mesh or one by one.
void CombineMeshIndices(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes,
                        bool useInstanceVertexOffsets)
{
    dynamic_array<uint32_t> all(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    dynamic_array<dynamic_array<uint32_t>> perInstance(kMemTempAlloc);
    uint32_t running = 0;
    for (const CombineInstance& instance : instances)
    {
        // A list is added even for an instance that is then skipped, so perInstance[i] continues
        // to belong to instances[i].
        perInstance.push_back(dynamic_array<uint32_t>(kMemTempAlloc));
        const Mesh* mesh = instance.mesh;
        if (mesh == nullptr || instance.subMeshIndex < 0 || size_t(instance.subMeshIndex) >= mesh->GetSubMeshCount())
            continue;
        // Either the vertices are already placed and the instance says where, or they follow one
        // another in list order: after meshes of 100 and 50 vertices the third starts at 150.
        const uint32_t base = useInstanceVertexOffsets ? uint32_t(instance.vertexOffset) : running;
        running += mesh->GetVertexCount();
        mesh->GetTriangles(triangles, size_t(instance.subMeshIndex));
        dynamic_array<uint32_t>& out = perInstance.back();
        // A negative determinant means the transform mirrors, which would turn the faces inside
        // out. Reading the list backwards turns 0 1 2 3 4 5 into 5 4 3 2 1 0: the same triangles
        // in reverse order, each with its winding flipped.
        const bool mirrored = Matrix3x3f(instance.transform).GetDeterminant() < 0.0f;
        for (size_t k = 0; k < triangles.size(); ++k)
            out.push_back(base + triangles[mirrored ? triangles.size() - 1 - k : k]);
    }
    if (mergeSubMeshes)
    {
        destination.SetSubMeshCount(1, true);
        for (const dynamic_array<uint32_t>& indices : perInstance)
            all.insert(all.end(), indices.begin(), indices.end());
        // The indices are passed on with kMeshIndices16Bit, so they have to be laid out as 16-bit
        // values.
        dynamic_array<uint16_t> narrow(all.size(), kMemTempAlloc);
        for (size_t k = 0; k < all.size(); ++k)
            narrow[k] = uint16_t(all[k]);
        destination.SetIndicesComplex(narrow.data(), narrow.size(), 0, kPrimitiveTriangles, kMeshIndices16Bit);
        return;
    }
    // Sub-mesh i belongs to instance i. With no instances the count is 0, which removes all
    // sub-meshes and indices.
    destination.SetSubMeshCount(instances.size(), true);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        // The sub-mesh of a null instance stays in place but empty, so the numbering of those
        // after it does not shift.
        if (instances[i].mesh == nullptr)
            continue;
        const dynamic_array<uint32_t>& indices = perInstance[i];
        dynamic_array<uint16_t> narrow(indices.size(), kMemTempAlloc);
        for (size_t k = 0; k < indices.size(); ++k)
            narrow[k] = uint16_t(indices[k]);
        destination.SetIndicesComplex(narrow.data(), narrow.size(), i, kPrimitiveTriangles, kMeshIndices16Bit);
    }
}
