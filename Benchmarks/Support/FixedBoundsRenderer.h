#pragma once
// A renderer that only has bounds: the culling, occlusion and light-selection benchmarks place
// many of them without meshes, materials or transforms. Its world matrix is the box's centre.
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Meshes/BaseRenderer.h"

class FixedBoundsRenderer : public BaseRenderer
{
public:
    explicit FixedBoundsRenderer(const AABB& box)
    {
        m_TransformInfo.worldAABB = box;
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), box.GetExtent());
        m_TransformInfo.worldMatrix.SetTranslate(box.GetCenter());
        m_TransformInfo.transformType = kScaleNone;
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavri::Material> GetMaterial(int) const override { return PPtr<Kavri::Material>(); }

protected:
    void UpdateTransformInfo() override {}
};
