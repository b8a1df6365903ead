// KavriEngine.BillboardAsset and KavriEngine.BillboardRenderer: the billboard's size and material,
// the meshes scripts build from its outline (one the billboard shader places on the screen, one
// two-sided preview in the card's plane), the batch manager's per-camera values, and the asset a
// renderer draws.
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Shaders/Material.h"
#include "artifacts/generated/ScriptingPropertyBlock.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
BillboardData& BillboardSelf(MonoObject* self) { return ScriptingSelf<BillboardAsset>(self).GetWritableData(); }

// A value is stored only when it differs; NaN never equals, so it is always stored.
void StoreBillboardValue(float& field, float value)
{
    if (!(double(field) == double(value)))
        field = value;
}

float BillboardAsset_Get_Custom_PropWidth(MonoObject* self) { return BillboardSelf(self).width; }
void BillboardAsset_Set_Custom_PropWidth(MonoObject* self, float value)
{
    StoreBillboardValue(BillboardSelf(self).width, value);
}
float BillboardAsset_Get_Custom_PropHeight(MonoObject* self) { return BillboardSelf(self).height; }
void BillboardAsset_Set_Custom_PropHeight(MonoObject* self, float value)
{
    StoreBillboardValue(BillboardSelf(self).height, value);
}
float BillboardAsset_Get_Custom_PropBottom(MonoObject* self) { return BillboardSelf(self).bottom; }
void BillboardAsset_Set_Custom_PropBottom(MonoObject* self, float value)
{
    StoreBillboardValue(BillboardSelf(self).bottom, value);
}
int BillboardAsset_Get_Custom_PropImageCount(MonoObject* self) { return BillboardSelf(self).GetViewCount(); }
int BillboardAsset_Get_Custom_PropVertexCount(MonoObject* self) { return int(BillboardSelf(self).vertices.size()); }
int BillboardAsset_Get_Custom_PropIndexCount(MonoObject* self) { return int(BillboardSelf(self).indices.size()); }

MonoObject* BillboardAsset_Get_Custom_PropMaterial(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Kavri::Material*>(BillboardSelf(self).material));
}
// Nothing when the reference already names the material; a null or destroyed one clears it.
void BillboardAsset_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    BillboardData& data = BillboardSelf(self);
    Kavri::Material* native = ScriptingObjectArgument<Kavri::Material>(material);
    if (native == static_cast<Kavri::Material*>(data.material))
        return;
    data.material = PPtr<Kavri::Material>(native);
}

// Every vertex at the origin and fully transparent: the billboard shader places the card from
// the outline in texture channel 0.
void BillboardAsset_CUSTOM_MakeRenderMesh(MonoObject* self, MonoObject* meshObject)
{
    const BillboardData& data = BillboardSelf(self);
    const size_t count = data.vertices.size();
    Mesh* mesh = ScriptingObjectArgument<Mesh>(meshObject);
    if (mesh == nullptr)
        Scripting::RaiseNullExceptionObject(meshObject);
    const std::vector<Vector3f> positions(count, Vector3f(0, 0, 0));
    const std::vector<ColorRGBA32> colors(count, ColorRGBA32(0, 0, 0, 0));
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors(colors.data(), count);
    mesh->SetUv(0, data.vertices.data(), count);
    mesh->SetIndices(data.indices.data(), data.indices.size(), 0, kPrimitiveTriangles);
}

// The card's outline in its own plane, twice: facing +z with the asset's triangles, and facing
// -z with each triangle reversed onto the second copy of the vertices.
void BillboardAsset_CUSTOM_MakePreviewMesh(MonoObject* self, MonoObject* meshObject)
{
    const BillboardData& data = BillboardSelf(self);
    const size_t count = data.vertices.size();
    std::vector<Vector3f> positions(count * 2);
    std::vector<Vector3f> normals(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2f& outline = data.vertices[i];
        positions[i] = positions[count + i] =
            Vector3f((outline.x - 0.5f) * data.width, outline.y * data.height + data.bottom, 0.0f);
        normals[i] = Vector3f(0, 0, 1);
        normals[count + i] = Vector3f(0, 0, -1);
    }
    Mesh* mesh = ScriptingObjectArgument<Mesh>(meshObject);
    if (mesh == nullptr)
        Scripting::RaiseNullExceptionObject(meshObject);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    const size_t indexCount = data.indices.size() / 3 * 3;
    std::vector<uint16_t> indices(indexCount * 2);
    for (size_t i = 0; i < indexCount; i += 3)
    {
        indices[i] = data.indices[i];
        indices[i + 1] = data.indices[i + 1];
        indices[i + 2] = data.indices[i + 2];
        indices[indexCount + i] = uint16_t(data.indices[i + 2] + count);
        indices[indexCount + i + 1] = uint16_t(data.indices[i + 1] + count);
        indices[indexCount + i + 2] = uint16_t(data.indices[i] + count);
    }
    mesh->SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
}

// The camera first (empty-message exception), then the block ("GetRef"); the asset goes by its
// instance ID unchecked (0 for a null self).
void BillboardAsset_CUSTOM_MakeMaterialProperties(MonoObject* self, MonoObject* properties, MonoObject* cameraObject,
                                                  float x, float y, float z)
{
    Camera& camera = ScriptingSelf<Camera>(cameraObject);
    ScriptingPropertyBlock* block =
        properties != nullptr ? static_cast<ScriptingPropertyBlock*>(GetWrappedNativeValue(properties)) : nullptr;
    if (block == nullptr)
        Scripting::RaiseNullException("GetRef");
    GetBillboardBatchManager().MakeMaterialProperties(block->block, camera, GetInstanceIDFromScriptingWrapper(self), x,
                                                      y, z, 0.0f);
}

// --- BillboardRenderer ---
MonoObject* BillboardRenderer_Get_Custom_PropBillboard(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(
        static_cast<BillboardAsset*>(ScriptingSelf<BillboardRenderer>(self).GetBillboard()));
}
void BillboardRenderer_Set_Custom_PropBillboard(MonoObject* self, MonoObject* billboard)
{
    ScriptingSelf<BillboardRenderer>(self).SetBillboard(
        PPtr<BillboardAsset>(GetInstanceIDFromScriptingWrapper(billboard)));
}
} // namespace
