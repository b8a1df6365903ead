// Test-only internal calls of the immediate-mode, rendering-asset and reflection-probe tests: the
// current device's matrices read directly, light-probe and billboard assets made natively (scripts
// cannot make either), and a reflection probe's requests in the probe manager's queue and the
// weight of the cube blend.
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "artifacts/generated/Tests/BindingTestHooks.h"

namespace
{
// Value `index` of the device's world (0), view (1) or projection (2) matrix; 0 without a device.
float Immediate_DeviceMatrixValue(int matrix, int index)
{
    if (!IsGfxDevice())
        return 0.0f;
    const GfxDevice& device = GetGfxDevice();
    const Matrix4x4f& chosen = matrix == 0   ? device.GetWorldMatrix()
                               : matrix == 1 ? device.GetViewMatrix()
                                             : device.GetProjectionMatrix();
    return chosen[index];
}

template<class T> T& ProduceTestAsset(int classID)
{
    T& asset = *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreationDefault));
    asset.Reset();
    return asset;
}

MonoObject* RenderingAssets_MakeLightProbes(int count)
{
    LightProbes& probes = ProduceTestAsset<LightProbes>(ClassID(LightProbes));
    LightProbeData data;
    std::vector<SphericalHarmonicsL2> coefficients(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        data.m_Positions.push_back(Vector3f(float(i), float(2 * i), 0.0f));
        coefficients[size_t(i)].SetZero();
        coefficients[size_t(i)].sh[0] = float(i + 1);
    }
    probes.SetData(data);
    probes.SetBakedCoefficients(coefficients.data(), coefficients.size());
    probes.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(&probes);
}

// Probes at (1, 0, 0), (0, 1, 0), (0, 0, 1) and the origin joined by one cell (a position's
// weights are x, y, z and the rest); only probe 0 has light: red constant 1.
MonoObject* RenderingAssets_MakeCellLightProbes()
{
    LightProbes& probes = ProduceTestAsset<LightProbes>(ClassID(LightProbes));
    LightProbeData data;
    const Vector3f corners[4] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    data.m_Positions.assign(corners, corners + 4);
    Tetrahedron cell;
    for (int i = 0; i < 4; ++i)
        cell.indices[i] = i;
    cell.matrix.e[0][0] = cell.matrix.e[1][1] = cell.matrix.e[2][2] = 1.0f;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    std::vector<SphericalHarmonicsL2> coefficients(4);
    for (SphericalHarmonicsL2& coefficient : coefficients)
        coefficient.SetZero();
    coefficients[0].sh[0] = 1.0f;
    probes.SetData(data);
    probes.SetBakedCoefficients(coefficients.data(), coefficients.size());
    probes.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(&probes);
}

MonoObject* RenderingAssets_MakeBillboard()
{
    BillboardAsset& billboard = ProduceTestAsset<BillboardAsset>(ClassID(BillboardAsset));
    BillboardData& data = billboard.GetWritableData();
    data.width = 2.0f;
    data.height = 3.0f;
    data.bottom = 1.0f;
    for (const Vector2f& corner : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)})
        data.vertices.push_back(corner);
    for (uint16_t index : {0, 1, 2, 0, 2, 3})
        data.indices.push_back(index);
    data.imageTexCoords.push_back(Vector4f(0, 0, 0.5f, 1));
    data.imageTexCoords.push_back(Vector4f(0.5f, 0, 0.5f, 1));
    data.rotated.resize(2, 0);
    billboard.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(&billboard);
}
// "immediate sliced": the probe's requests in the manager's immediate list and time-sliced queue.
// They are then taken away and the probe's render counts as done, as the queue's processing would
// leave it; the probe stays registered.
MonoString* ReflectionProbes_TakeRequests(MonoObject* probeObject)
{
    ReflectionProbe& probe = ScriptingSelf<ReflectionProbe>(probeObject);
    ReflectionProbes& manager = GetReflectionProbes();
    const std::vector<ReflectionProbe*>& probes = manager.GetProbes();
    size_t immediate = 0, sliced = 0;
    if (std::find(probes.begin(), probes.end(), &probe) != probes.end())
    {
        // Taking the probe out drops its requests; the counts say how many there were.
        immediate = manager.GetImmediateRequestCount();
        sliced = manager.GetTimeSlicedRequests().size();
        manager.RemoveProbe(probe);
        immediate -= manager.GetImmediateRequestCount();
        sliced -= manager.GetTimeSlicedRequests().size();
        manager.AddProbe(probe);
    }
    probe.SetRequestPending(false);
    return scripting_string_new((std::to_string(immediate) + " " + std::to_string(sliced)).c_str());
}
// The blend weight of the probes' hidden cube-blend material (made at the first blend); -1 before.
float ReflectionProbes_CubeBlendValue()
{
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID(Material), &materials);
    for (Object* object : materials)
    {
        Kavri::Material& material = *static_cast<Kavri::Material*>(object);
        const Shader* shader = material.GetShader();
        if (material.GetHideFlags() != 0 && shader != nullptr && shader->GetShaderName() == "Hidden/CubeBlend")
            return material.GetFloat(Tintral::FastPropertyName("_value"));
    }
    return -1.0f;
}
} // namespace

void RegisterRenderingExtrasTestHooks()
{
    MonoApi::mono_add_internal_call("KavriBindingTests.ImmediateTests::DeviceMatrixValue",
                                    reinterpret_cast<const void*>(&Immediate_DeviceMatrixValue));
    MonoApi::mono_add_internal_call("KavriBindingTests.RenderingAssetTests::MakeLightProbes",
                                    reinterpret_cast<const void*>(&RenderingAssets_MakeLightProbes));
    MonoApi::mono_add_internal_call("KavriBindingTests.RenderingAssetTests::MakeCellLightProbes",
                                    reinterpret_cast<const void*>(&RenderingAssets_MakeCellLightProbes));
    MonoApi::mono_add_internal_call("KavriBindingTests.RenderingAssetTests::MakeBillboard",
                                    reinterpret_cast<const void*>(&RenderingAssets_MakeBillboard));
    MonoApi::mono_add_internal_call("KavriBindingTests.ReflectionProbeTests::TakeRequests",
                                    reinterpret_cast<const void*>(&ReflectionProbes_TakeRequests));
    MonoApi::mono_add_internal_call("KavriBindingTests.ReflectionProbeTests::CubeBlendValue",
                                    reinterpret_cast<const void*>(&ReflectionProbes_CubeBlendValue));
}
