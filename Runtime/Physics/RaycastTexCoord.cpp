/*
 * Finds the texture coordinate at a ray hit, asking the installed terrain hook first and otherwise
 * blending the coordinates of the hit mesh triangle's corners. The hook is one global pointer, and
 * null switches that step off.
 */
#include "Runtime/Physics/RaycastTexCoord.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"

namespace
{
TerrainHitTexCoordHook gTerrainHitTexCoordHook = nullptr;
} // namespace

void SetTerrainHitTexCoordHook(TerrainHitTexCoordHook hook) { gTerrainHitTexCoordHook = hook; }

Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  int faceIndex, int texCoordSet)
{
    const Vector2f none(0, 0);
    Vector2f terrainCoordinate;
    if (collider != nullptr && gTerrainHitTexCoordHook != nullptr &&
        gTerrainHitTexCoordHook(*collider, point, terrainCoordinate))
        return terrainCoordinate;
    if (collider == nullptr || faceIndex < 0 || !collider->IsDerivedFrom(ClassID(MeshCollider)))
        return none;
    const Mesh* mesh = static_cast<const MeshCollider*>(collider)->GetSharedMesh();
    uint32_t corners[3];
    if (mesh == nullptr || !mesh->ExtractTriangle(static_cast<uint32_t>(faceIndex), corners))
        return none;
    // Set 1 is used when asked for and present; other requests, such as 2, fall back to set 0.
    int set;
    if (texCoordSet == 1 && mesh->HasChannel(kShaderChannelTexCoord0 + 1))
        set = 1;
    else if (mesh->HasChannel(kShaderChannelTexCoord0))
        set = 0;
    else
        return none;
    const uint32_t vertexCount = mesh->GetVertexCount();
    // The corners index uvs below, so a triangle that points past the vertex count gives (0, 0)
    // instead.
    for (uint32_t corner : corners)
        if (corner >= vertexCount)
            return none;
    dynamic_array<Vector2f> uvs(kMemTempAlloc);
    uvs.resize_uninitialized(vertexCount);
    mesh->ExtractUvArray(set, reinterpret_cast<float*>(uvs.data()), 2);
    const float u = barycentric.x, v = barycentric.y;
    // With u = 0.25 and v = 0.5 the corners weigh 0.25, 0.25 and 0.5.
    return uvs[corners[0]] * (1.0f - (u + v)) + uvs[corners[1]] * u + uvs[corners[2]] * v;
}
