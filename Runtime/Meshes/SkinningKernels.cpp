/*
 * Deforms vertex streams by blend shapes and weighted bone matrices. SkinMeshDriver is the entry:
 * it waits for the job group, applies active blend shapes into a scratch buffer, then passes that
 * buffer, or the input itself, to the bone step. There SkinVerticesSSE is tried first, and
 * SkinVerticesScalar does the work when it returns false. Both turn bone count and channels into
 * template arguments once per call, which keeps those choices out of the per-vertex loops. For
 * each vertex the bone matrices are blended into one, which then transforms the position and the
 * chosen directions.
 */
#include "Runtime/Meshes/SkinningKernels.h"
#include <emmintrin.h>
#include <cstring>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Meshes/BlendShapes.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// --- Scalar kernels ---

template<int kBones> void BlendMatrix(const Matrix4x4f* matrices, const uint8_t* influence, float out[16])
{
    if constexpr (kBones == 1)
    {
        // A one-bone record is a bare index with an implied weight of 1, so the matrix is copied
        // unblended.
        int32_t index;
        memcpy(&index, influence, 4);
        memcpy(out, matrices[index].GetPtr(), 64);
    }
    else
    {
        // The weights come before the indices in the record. They are used as given, without
        // normalizing, so they must add up to 1 for an unscaled result: elements 4 and 8 with
        // weights 0.75 and 0.25 give 3 + 2 = 5.
        float weights[kBones];
        int32_t indices[kBones];
        memcpy(weights, influence, sizeof(weights));
        memcpy(indices, influence + sizeof(weights), sizeof(indices));
        const float* first = matrices[indices[0]].GetPtr();
        for (int e = 0; e < 16; ++e)
            out[e] = first[e] * weights[0];
        for (int b = 1; b < kBones; ++b)
        {
            const float* m = matrices[indices[b]].GetPtr();
            for (int e = 0; e < 16; ++e)
                out[e] += m[e] * weights[b];
        }
    }
}

// Uses only the upper 3x3 part, so a translation does not shift a direction. The result is not
// renormalized: a matrix that scales by 2 doubles the length.
void TransformDirection(const float m[16], const uint8_t* in, uint8_t* out)
{
    float v[3];
    memcpy(v, in, 12);
    const float r[3] = {m[0] * v[0] + m[4] * v[1] + m[8] * v[2], m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
                        m[2] * v[0] + m[6] * v[1] + m[10] * v[2]};
    memcpy(out, r, 12);
}

template<int kBones, bool kNormals, bool kTangents> void SkinScalar(const CpuSkinningInfo& info)
{
    // Bytes per influence record: one 4-byte index, or a 4-byte weight and a 4-byte index for each
    // bone, so 2 x 8 = 16 and 4 x 8 = 32. This must agree with what BlendMatrix reads.
    constexpr size_t kRecord = kBones == 1 ? 4 : (kBones == 2 ? 16 : 32);
    const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
    uint8_t* out = static_cast<uint8_t*>(info.outVertices);
    const uint8_t* influence = static_cast<const uint8_t*>(info.influences);
    for (uint32_t v = 0; v < info.vertexCount; ++v)
    {
        float m[16];
        BlendMatrix<kBones>(info.matrices, influence + v * kRecord, m);
        const uint8_t* vertexIn = in + size_t(v) * info.inStride;
        uint8_t* vertexOut = out + size_t(v) * info.outStride;
        float p[3];
        // Going through memcpy puts no alignment demand on the stream, whatever its stride and
        // offsets.
        memcpy(p, vertexIn, 12);
        const float r[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        memcpy(vertexOut, r, 12);
        if constexpr (kNormals)
            TransformDirection(m, vertexIn + info.normalOffset, vertexOut + info.normalOffset);
        if constexpr (kTangents)
        {
            TransformDirection(m, vertexIn + info.tangentOffset, vertexOut + info.tangentOffset);
            // The tangent's fourth float is not part of the direction and passes through
            // unchanged.
            memcpy(vertexOut + info.tangentOffset + 12, vertexIn + info.tangentOffset + 12, 4);
        }
    }
}

// Tangents are skinned only together with normals; a stream with tangents alone takes the position
// kernel.
template<int kBones> void SkinScalarChannels(const CpuSkinningInfo& info)
{
    if (info.hasNormals && info.hasTangents)
        SkinScalar<kBones, true, true>(info);
    else if (info.hasNormals)
        SkinScalar<kBones, true, false>(info);
    else
        SkinScalar<kBones, false, false>(info);
}

// --- Vector kernels ---

// The stream layout the vector kernels rely on: normal at 12, tangent at 24.
const uint32_t kVectorNormalOffset = 12;
const uint32_t kVectorTangentOffset = 24;

// The blended matrix by columns, c3 being the translation. The fourth lane of each is computed
// along but never reaches the output.
struct BlendedColumns
{
    __m128 c0, c1, c2, c3;
};

// Vector counterpart of BlendMatrix that reads the same records, so a change to the record layout
// has to be made in both.
template<int kBones> BlendedColumns BlendColumns(const Matrix4x4f* matrices, const uint8_t* influence)
{
    BlendedColumns m;
    if constexpr (kBones == 1)
    {
        int32_t index;
        memcpy(&index, influence, 4);
        const float* a = matrices[index].GetPtr();
        m.c0 = _mm_loadu_ps(a);
        m.c1 = _mm_loadu_ps(a + 4);
        m.c2 = _mm_loadu_ps(a + 8);
        m.c3 = _mm_loadu_ps(a + 12);
    }
    else
    {
        float weights[kBones];
        int32_t indices[kBones];
        memcpy(weights, influence, sizeof(weights));
        memcpy(indices, influence + sizeof(weights), sizeof(indices));
        const float* a = matrices[indices[0]].GetPtr();
        const __m128 w0 = _mm_set1_ps(weights[0]);
        m.c0 = _mm_mul_ps(_mm_loadu_ps(a), w0);
        m.c1 = _mm_mul_ps(_mm_loadu_ps(a + 4), w0);
        m.c2 = _mm_mul_ps(_mm_loadu_ps(a + 8), w0);
        m.c3 = _mm_mul_ps(_mm_loadu_ps(a + 12), w0);
        for (int b = 1; b < kBones; ++b)
        {
            const float* n = matrices[indices[b]].GetPtr();
            const __m128 w = _mm_set1_ps(weights[b]);
            m.c0 = _mm_add_ps(m.c0, _mm_mul_ps(_mm_loadu_ps(n), w));
            m.c1 = _mm_add_ps(m.c1, _mm_mul_ps(_mm_loadu_ps(n + 4), w));
            m.c2 = _mm_add_ps(m.c2, _mm_mul_ps(_mm_loadu_ps(n + 8), w));
            m.c3 = _mm_add_ps(m.c3, _mm_mul_ps(_mm_loadu_ps(n + 12), w));
        }
    }
    return m;
}

// Writes the first 12 bytes of the register and leaves the fourth float of the output alone.
void StoreXYZ(uint8_t* out, __m128 value)
{
    // The arguments run from the highest lane down, so the leading 0 shields the fourth float,
    // where the next channel or vertex may begin.
    const __m128i mask = _mm_set_epi32(0, -1, -1, -1);
    _mm_maskmoveu_si128(_mm_castps_si128(value), mask, reinterpret_cast<char*>(out));
}

// Loads 16 bytes for each 12-byte position or normal, so it reads 4 bytes beyond the channel. The
// caller must make sure those bytes exist, also for the last vertex of a run.
template<int kBones, bool kNormals, bool kTangents>
void SkinVector(const uint8_t* in, uint8_t* out, uint32_t count, const Matrix4x4f* matrices, const uint8_t* influence,
                uint32_t inStride, uint32_t outStride)
{
    constexpr size_t kRecord = kBones == 1 ? 4 : (kBones == 2 ? 16 : 32);
    for (uint32_t v = 0; v < count; ++v, in += inStride, out += outStride, influence += kRecord)
    {
        // Prefetches are only hints and do not fault, so running past the end of either stream
        // here is harmless.
        _mm_prefetch(reinterpret_cast<const char*>(in + 64), _MM_HINT_NTA);
        _mm_prefetch(reinterpret_cast<const char*>(influence + kRecord), _MM_HINT_NTA);
        const BlendedColumns m = BlendColumns<kBones>(matrices, influence);
        const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(in));
        // The shuffles 0x00, 0x55 and 0xAA spread x, y and z over all lanes. The fourth loaded
        // float belongs to whatever follows the position and is not used; adding c3 unscaled
        // stands for a w of 1.
        __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, _mm_shuffle_ps(p, p, 0x00)), m.c3);
        r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_shuffle_ps(p, p, 0x55)));
        r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_shuffle_ps(p, p, 0xAA)));
        StoreXYZ(out, r);
        if constexpr (kNormals)
        {
            const __m128 n = _mm_loadu_ps(reinterpret_cast<const float*>(in + kVectorNormalOffset));
            // c3 is left out, as directions take no translation.
            __m128 s = _mm_mul_ps(m.c0, _mm_shuffle_ps(n, n, 0x00));
            s = _mm_add_ps(s, _mm_mul_ps(m.c1, _mm_shuffle_ps(n, n, 0x55)));
            s = _mm_add_ps(s, _mm_mul_ps(m.c2, _mm_shuffle_ps(n, n, 0xAA)));
            StoreXYZ(out + kVectorNormalOffset, s);
        }
        if constexpr (kTangents)
        {
            const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(in + kVectorTangentOffset));
            __m128 s = _mm_mul_ps(m.c0, _mm_shuffle_ps(t, t, 0x00));
            s = _mm_add_ps(s, _mm_mul_ps(m.c1, _mm_shuffle_ps(t, t, 0x55)));
            s = _mm_add_ps(s, _mm_mul_ps(m.c2, _mm_shuffle_ps(t, t, 0xAA)));
            float result[4];
            _mm_storeu_ps(result, s);
            memcpy(&result[3], in + kVectorTangentOffset + 12, 4); // w bit for bit
            memcpy(out + kVectorTangentOffset, result, 16);
        }
    }
}

// One signature for all instantiations, so that the choice of kernel can be held in a plain
// pointer.
typedef void (*VectorKernel)(const uint8_t*, uint8_t*, uint32_t, const Matrix4x4f*, const uint8_t*, uint32_t, uint32_t);

// Returns null for tangents without normals, which SkinVerticesSSE reports as false.
template<int kBones> VectorKernel ChooseVectorKernel(bool normals, bool tangents)
{
    if (!normals && !tangents)
        return &SkinVector<kBones, false, false>;
    if (normals && tangents)
        return &SkinVector<kBones, true, true>;
    if (normals)
        return &SkinVector<kBones, true, false>;
    return nullptr;
}
} // namespace

// Takes channels at any offset, unlike the vector path. A bone count other than 1, 2 or 4 leaves
// the output untouched.
void SkinVerticesScalar(const CpuSkinningInfo& info)
{
    switch (info.bonesPerVertex)
    {
        case 1: SkinScalarChannels<1>(info); break;
        case 2: SkinScalarChannels<2>(info); break;
        case 4: SkinScalarChannels<4>(info); break;
        default: break;
    }
}

// Returns false only before anything is written, so the caller can run the scalar path over the
// same stream from the start.
bool SkinVerticesSSE(const CpuSkinningInfo& info)
{
    // Every x86-64 processor has SSE2. The kernels read the channels at their fixed places.
    if ((info.hasNormals && info.normalOffset != kVectorNormalOffset) ||
        (info.hasTangents && info.tangentOffset != kVectorTangentOffset))
        return false;
    VectorKernel kernel = nullptr;
    size_t record = 0;
    switch (info.bonesPerVertex)
    {
        case 1:
            kernel = ChooseVectorKernel<1>(info.hasNormals, info.hasTangents);
            record = 4;
            break;
        case 2:
            kernel = ChooseVectorKernel<2>(info.hasNormals, info.hasTangents);
            record = 16;
            break;
        case 4:
            kernel = ChooseVectorKernel<4>(info.hasNormals, info.hasTangents);
            record = 32;
            break;
        default: return false;
    }
    if (kernel == nullptr)
        return false;
    // Has to come before the subtraction below, where an unsigned count of 0 would wrap around.
    if (info.vertexCount == 0)
        return true;
    const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
    uint8_t* out = static_cast<uint8_t*>(info.outVertices);
    const uint8_t* influences = static_cast<const uint8_t*>(info.influences);
    // Of 100 vertices, 99 are skinned in place and the last one goes through the local buffers.
    const uint32_t last = info.vertexCount - 1;
    if (last > 0)
        kernel(in, out, last, info.matrices, influences, info.inStride, info.outStride);
    // The kernels load 16 bytes at each channel and store the tangent as 16 bytes, which may
    // reach past the end of a stream: the last vertex goes through local copies.
    alignas(16) uint8_t localIn[64] = {};
    // The furthest channel, the tangent, ends at byte 24 + 16 = 40, so the 48 bytes copied at most
    // cover every access, and longer strides lose nothing.
    alignas(16) uint8_t localOut[64] = {};
    const uint32_t inBytes = info.inStride < 48 ? info.inStride : 48;
    const uint32_t outBytes = info.outStride < 48 ? info.outStride : 48;
    memcpy(localIn, in + size_t(last) * info.inStride, inBytes);
    // The output's present bytes are fetched first, so those the kernel does not write survive the
    // copy back.
    memcpy(localOut, out + size_t(last) * info.outStride, outBytes);
    kernel(localIn, localOut, 1, info.matrices, influences + last * record, info.inStride, info.outStride);
    memcpy(out + size_t(last) * info.outStride, localOut, outBytes);
    return true;
}

void SkinMeshDriver(CpuSkinningInfo& info)
{
    // The wait precedes the null check, so even a call without an output returns only once the job
    // group is done.
    if (info.job.IsValid())
        GetJobQueue().WaitForJobGroup(info.job);
    if (info.outVertices == nullptr)
        return;
    const bool hasWeights = info.blendShapeWeightCount > 0 && info.blendShapes != nullptr;
    if (!hasWeights && info.boneCount == 0)
    {
        // The block copy keeps the input's stride, so this path relies on both strides being
        // equal. It must precede the transform, or it would overwrite the new positions.
        memcpy(info.outVertices, info.inVertices, size_t(info.vertexCount) * info.inStride);
        if (info.matrices != nullptr)
            TransformPoints3x3(info.matrices[0], static_cast<const Vector3f*>(info.inVertices), info.inStride,
                               static_cast<Vector3f*>(info.outVertices), info.outStride, info.vertexCount);
        return;
    }
    void* scratch = nullptr;
    const void* input = info.inVertices;
    if (hasWeights)
    {
        scratch = KAVRI_MALLOC_ALIGNED(kMemTempAlloc, size_t(info.vertexCount) * info.inStride + 16, 16);
        BlendShapeApplyInput apply;
        apply.inVertices = info.inVertices;
        apply.inStride = info.inStride;
        apply.normalOffset = info.normalOffset;
        apply.tangentOffset = info.tangentOffset;
        apply.hasNormals = info.hasNormals;
        apply.hasTangents = info.hasTangents;
        apply.vertexCount = info.vertexCount;
        apply.weights = info.blendShapeWeights;
        apply.weightCount = info.blendShapeWeightCount;
        apply.data = info.blendShapes;
        ApplyBlendShapes(apply, scratch);
        // With bones to follow, the blended vertices are only an intermediate input; without them
        // they are already the result.
        if (info.boneCount > 0)
            input = scratch;
        else
            memcpy(info.outVertices, scratch, size_t(info.vertexCount) * info.inStride);
    }
    if (info.boneCount > 0)
    {
        // Works on a copy so that the caller's inVertices never points to the scratch buffer,
        // which is freed below.
        CpuSkinningInfo bones = info;
        bones.inVertices = input;
        if (!SkinVerticesSSE(bones))
            SkinVerticesScalar(bones);
    }
    // Freed only after the bone step, which may still be reading from it.
    if (scratch != nullptr)
        KAVRI_FREE(kMemTempAlloc, scratch);
}
