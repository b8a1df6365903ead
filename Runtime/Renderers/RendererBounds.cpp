#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
Renderer* FindRenderer(Kavri::GameObject& gameObject)
{
    return static_cast<Renderer*>(gameObject.QueryComponentImplementation(ClassID(Renderer)));
}
} // namespace

bool CalculateWorldAABB(Kavri::GameObject& gameObject, AABB& result)
{
    Renderer* renderer = FindRenderer(gameObject);
    if (renderer == nullptr)
    {
        result = AABB::zero;
        return false;
    }
    renderer->GetWorldAABB(result);
    // Written as "differs from zero" so that a NaN extent counts as bounds.
    const Vector3f& extent = result.GetExtent();
    if (extent.x != 0.0f || extent.y != 0.0f || extent.z != 0.0f)
        return true;
    result = AABB::zero;
    return false;
}

AABB CalculateWorldAABB(Kavri::GameObject& gameObject)
{
    AABB result;
    CalculateWorldAABB(gameObject, result);
    return result;
}

bool CalculateLocalAABB(Kavri::GameObject& gameObject, AABB& result)
{
    Renderer* renderer = FindRenderer(gameObject);
    if (renderer == nullptr)
    {
        result = AABB::zero;
        return false;
    }
    const TransformInfo& info = renderer->GetTransformInfo();
    const Vector3f& extent = info.localAABB.GetExtent();
    if (extent.x == 0.0f && extent.y == 0.0f && extent.z == 0.0f)
    {
        result = AABB::zero;
        return false;
    }
    // World-to-local of the game object times the renderer's local-to-world: the renderer's box
    // in the game object's own space (they differ for renderers that are not placed by the
    // game object's transform, such as skinned or batched ones).
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    if (Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform()))
        worldToLocal = transform->GetWorldToLocalMatrix();
    Matrix4x4f rendererToLocal;
    MultiplyMatrices4x4(worldToLocal, info.worldMatrix, rendererToLocal);
    TransformAABB(info.localAABB, rendererToLocal, result);
    return true;
}
