#pragma once
// What the skinning tests of both GL devices skin: seven vertices with position, normal and
// tangent, five bones that rotate, move and scale differently, and influence records of the CPU
// kernels' layout for one, two and four bones per vertex, every vertex on other bones.
#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace GLSkinningTesting
{
constexpr int kSkinTestVertices = 7;
constexpr int kSkinTestBones = 5;

struct SkinTestVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

// Bones that rotate, translate and scale differently, so that every blend shows.
inline std::vector<Matrix4x4f> SkinTestBones()
{
    std::vector<Matrix4x4f> bones(kSkinTestBones);
    for (int i = 0; i < kSkinTestBones; ++i)
    {
        const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(1.0f, float(i), 0.5f)), 0.4f * float(i));
        bones[size_t(i)].SetTRS(Vector3f(0.1f * float(i), -0.2f * float(i), 0.3f), rotation,
                                Vector3f(1.0f + 0.1f * float(i), 1.0f, 1.0f - 0.05f * float(i)));
    }
    return bones;
}

inline std::vector<SkinTestVertex> SkinTestSource()
{
    std::vector<SkinTestVertex> vertices(kSkinTestVertices);
    for (int i = 0; i < kSkinTestVertices; ++i)
    {
        const float t = float(i);
        const Vector3f normal = Normalize(Vector3f(0.3f * t - 1.0f, 1.0f, 0.2f * t));
        const Vector3f tangent = Normalize(Cross(normal, Vector3f(0.0f, 0.0f, 1.0f)));
        vertices[size_t(i)] = {{t * 0.5f - 1.0f, 0.25f * t, 1.0f - 0.1f * t},
                               {normal.x, normal.y, normal.z},
                               {tangent.x, tangent.y, tangent.z, i % 2 ? -1.0f : 1.0f}};
    }
    return vertices;
}

// Influence records of the CPU kernels for the bone count: every vertex uses other bones.
inline std::vector<uint8_t> SkinTestInfluences(int bonesPerVertex)
{
    std::vector<uint8_t> bytes;
    for (int v = 0; v < kSkinTestVertices; ++v)
    {
        const int32_t first = v % kSkinTestBones;
        if (bonesPerVertex == 1)
        {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&first);
            bytes.insert(bytes.end(), p, p + 4);
        }
        else if (bonesPerVertex == 2)
        {
            const float weights[2] = {0.7f, 0.3f};
            const int32_t indices[2] = {first, (first + 2) % kSkinTestBones};
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(weights),
                         reinterpret_cast<const uint8_t*>(weights) + 8);
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(indices),
                         reinterpret_cast<const uint8_t*>(indices) + 8);
        }
        else
        {
            const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            const int32_t indices[4] = {first, (first + 1) % kSkinTestBones, (first + 3) % kSkinTestBones,
                                        (first + 4) % kSkinTestBones};
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(weights),
                         reinterpret_cast<const uint8_t*>(weights) + 16);
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(indices),
                         reinterpret_cast<const uint8_t*>(indices) + 16);
        }
    }
    return bytes;
}

// The source stream packed as the channel mask says: position, then normal, then tangent.
inline std::vector<float> PackSkinTestStream(const std::vector<SkinTestVertex>& vertices, uint32_t mask)
{
    std::vector<float> packed;
    for (const SkinTestVertex& v : vertices)
    {
        packed.insert(packed.end(), v.position, v.position + 3);
        if (mask & 2u)
            packed.insert(packed.end(), v.normal, v.normal + 3);
        if (mask & 0x80u)
            packed.insert(packed.end(), v.tangent, v.tangent + 4);
    }
    return packed;
}

inline void NormalizeSkinTestDirection(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}
} // namespace GLSkinningTesting
