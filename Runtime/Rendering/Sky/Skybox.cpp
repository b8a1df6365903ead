/*
 * Covers a camera's own sky material, projectors that redraw visible renderers with their
 * material, and the drawing of the sky itself. A projector registers a callback with the render
 * manager; when it runs, the matrices are built once and then combined with the world matrix of
 * each renderer that passes the culling. For the sky, ClearWithSkybox sets the camera's view and
 * projection, and DrawSkybox puts in the sky's own world and projection matrices and the sun.
 * DrawSkyboxMesh then chooses between cube faces and a sphere, and sets no matrices or light, so
 * its callers must do that first.
 */
#include "Runtime/Rendering/Sky/Skybox.h"

#include <cmath>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/DerivedNameConversions.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/ReflectionProbes/ProbeRenderingDepth.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Sky/SkyboxMeshes.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"

// --- Skybox ---

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Kavri::Material* Skybox::GetMaterial() const
{
    // An instance ID of 0 means no material was assigned, which is settled before the reference is
    // converted to a pointer.
    return m_CustomSkybox.GetInstanceID() != 0 ? static_cast<Kavri::Material*>(m_CustomSkybox) : nullptr;
}

void Skybox::SetMaterial(Kavri::Material* material) { m_CustomSkybox = material; }

template<class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

IMPLEMENT_REGISTER_CLASS(Skybox)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)

Kavri::Material* GetCameraSkyboxMaterial(const Camera& camera)
{
    // The camera's own sky wins only when the component exists, is enabled and has a material. If
    // one of these is missing, the scene's render settings decide.
    if (const Kavri::GameObject* gameObject = camera.GetGameObjectPtr())
        if (const Skybox* skybox = gameObject->QueryComponent<Skybox>())
            if (skybox->GetEnabled())
                if (Kavri::Material* material = skybox->GetMaterial())
                    return material;
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// --- Projector ---

Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_NearClipPlane(0.1f), m_FarClipPlane(100.0f), m_FieldOfView(60.0f), m_AspectRatio(1.0f),
      m_Orthographic(false), m_OrthographicSize(10.0f), m_IgnoreLayers(0)
{
}

void Projector::InitializeClass()
{
    // Lets serialized data that spells these fields the first way load into the fields named
    // second.
    RegisterAllowNameConversionInDerivedTypes("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversionInDerivedTypes("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

// Repeats the constructor's defaults, so the two lists must be kept in step. The material is not
// changed.
void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_OrthographicSize = 10.0f;
    m_Orthographic = false;
    m_IgnoreLayers = 0;
}

namespace
{
// At least 1e-8 in magnitude, keeping the sign (+ for 0).
float AwayFromZero(float value)
{
    if (std::fabs(value) >= 1e-8f)
        return value;
    return value < 0.0f ? -1e-8f : 1e-8f;
}
} // namespace

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic range may start behind the projector or run backwards; only a gap of at
        // least 0.01 is enforced, keeping its sign. Near 5 and far 4.995 give a far plane of 4.99.
        // The gap keeps 1 / (far - near) finite in SetupProjectorRenderData.
        const float span = m_FarClipPlane - m_NearClipPlane;
        if (std::fabs(span) < 0.01f)
            m_FarClipPlane = m_NearClipPlane + (span < 0.0f ? -0.01f : 0.01f);
    }
    else
    {
        // Near is settled first because the far limit is measured from it: near 0 and far 0 become
        // 0.01 and 0.02.
        if (m_NearClipPlane < 0.01f)
            m_NearClipPlane = 0.01f;
        if (m_NearClipPlane + 0.01f > m_FarClipPlane)
            m_FarClipPlane = m_NearClipPlane + 0.01f;
    }
    // Negative values are kept; only those close to zero are moved, since they would collapse the
    // projection.
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

Kavri::Material* Projector::GetMaterial() const
{
    return m_Material.GetInstanceID() != 0 ? static_cast<Kavri::Material*>(m_Material) : nullptr;
}

void Projector::SetMaterial(Kavri::Material* material) { m_Material = material; }

// A missing material and a material queue of exactly 2000 both give 2501; other queues, such as
// 2001, pass through unchanged.
int Projector::GetRenderQueue() const
{
    Kavri::Material* material = GetMaterial();
    const int queue = material != nullptr ? material->GetActualRenderQueue() : 2501;
    return queue == 2000 ? 2501 : queue;
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    // Removing first means a repeated call leaves one registration, made with the queue the
    // material has now.
    manager.RemoveCameraRenderable(this);
    manager.AddCameraRenderable(this, &Projector::RenderCallback, GetRenderQueue());
}

void Projector::RemoveFromManager() { GetRenderManager().RemoveCameraRenderable(this); }

// The four matrices start from world space. RenderOnRenderer multiplies the first three by an
// object's world matrix, while the frustum matrix is used as it is for culling.
void Projector::SetupProjectorRenderData(ProjectorRenderData& data) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
        projection.SetOrtho(-m_AspectRatio * m_OrthographicSize, m_AspectRatio * m_OrthographicSize,
                            -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane, m_FarClipPlane);
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    // The projector looks along its local +z and the projection expects -z, hence the flip.
    // Without a transform, local space is world space.
    Matrix4x4f flip, worldToLocal = Matrix4x4f::identity;
    flip.SetScale(Vector3f(1, 1, -1));
    if (const Kavri::GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->QueryComponent<Transform>())
            transform->GetWorldToLocalMatrixNoScale(worldToLocal);

    Matrix4x4f translate, halfScale, temp, temp2;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    halfScale.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    // Read right to left: world to local, x and y halved, z flipped, projected, then shifted by
    // 0.5. The shift is multiplied by w, so it still counts as 0.5 after the divide: an edge at -1
    // becomes -0.5 and lands on 0, and the edge at 1 lands on 1, giving texture coordinates.
    MultiplyMatrices4x4(halfScale, worldToLocal, temp);
    MultiplyMatrices4x4(flip, temp, temp2);
    MultiplyMatrices4x4(projection, temp2, temp);
    MultiplyMatrices4x4(translate, temp, data.projectorMatrix);

    // Row 0 of this matrix picks z, so the first output coordinate becomes a depth along the
    // projector. With far at 100, a point 25 units ahead gives 0.25 in the distance matrix.
    Matrix4x4f depthRow = Matrix4x4f::identity;
    depthRow.Get(0, 0) = 0.0f;
    depthRow.Get(0, 2) = 1.0f;
    Matrix4x4f scale;
    const float inverseFar = 1.0f / m_FarClipPlane;
    scale.SetScale(Vector3f(inverseFar, inverseFar, inverseFar));
    MultiplyMatrices4x4(scale, worldToLocal, temp);
    MultiplyMatrices4x4(depthRow, temp, data.distanceMatrix);

    // The same row gives (z - near) / (far - near) here: with near 0.1 and far 100, a depth of
    // 50.05 gives 49.95 / 99.9 = 0.5.
    const float s = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    scale.SetScale(Vector3f(s, s, s));
    MultiplyMatrices4x4(shift, worldToLocal, temp);
    MultiplyMatrices4x4(scale, temp, temp2);
    MultiplyMatrices4x4(depthRow, temp2, data.clipMatrix);

    // Culling needs the plain clip volume, so the halving and the shift are left out.
    MultiplyMatrices4x4(flip, worldToLocal, temp);
    MultiplyMatrices4x4(projection, temp, data.frustumMatrix);

    data.material = GetMaterial();
    data.shader = data.material != nullptr ? GetMaterialRuntimeShader(*data.material) : nullptr;
    data.subShaderIndex = 0;
    // The count is 0 without a shader or sub-shader. The pass loop in RenderOnRenderer relies on
    // this, as it dereferences the material and shader without checking them.
    data.passCount =
        data.shader != nullptr && !data.shader->subShaders.empty() ? int(data.shader->subShaders[0].passes.size()) : 0;
}

void Projector::RenderCallback(void* projector, const CullResults& results)
{
    static_cast<Projector*>(projector)->Render(results);
}

void Projector::Render(const CullResults& results)
{
    // A cull made with a replacement shader gets no projectors.
    if (GetMaterial() == nullptr || results.replacementShaderID != 0 || !IsGfxDevice())
        return;
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    const int layer = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetLayer() : 0;
    // With no current camera the layer test is skipped; a projector without a game object counts
    // as layer 0.
    if (camera != nullptr && (camera->GetCullingMask() & (1u << layer)) == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Drawing sets a world matrix for each renderer, so the device's matrices are saved here and
    // put back after the loop.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    ProjectorRenderData data;
    SetupProjectorRenderData(data);
    Plane planes[kPlaneFrustumNum];
    // The matrix goes from world space to clip space, so the planes can be tested directly against
    // world-space boxes.
    ExtractProjectionPlanes(data.frustumMatrix, planes);
    for (const VisibleNode& node : results.visibleNodes)
    {
        if (node.renderer == nullptr || !IntersectAABBFrustum(node.transform.worldAABB, planes))
            continue;
        // Each bit stands for one layer: a renderer on layer 8 is skipped when bit 256 is set.
        if (m_IgnoreLayers & (1u << node.renderer->GetLayer()))
            continue;
        RenderOnRenderer(*node.renderer, data);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void Projector::RenderOnRenderer(BaseRenderer& renderer, const ProjectorRenderData& data)
{
    // The world matrix read below may be stale until this refresh has run.
    renderer.RefreshTransformInfoIfDirty();
    const TransformInfo& info = renderer.GetTransformInfo();
    GfxDevice& device = GetGfxDevice();
    static const BuiltinName kProjector("_Projector"), kProjectorDistance("_ProjectorDistance"),
        kProjectorClip("_ProjectorClip");
    Matrix4x4f product;
    // Including the world matrix lets the shader go straight from object-space vertices to
    // projector space. The three products do not depend on the pass, so they are set once, ahead
    // of the loop.
    MultiplyMatrices4x4(data.projectorMatrix, info.worldMatrix, product);
    SetBuiltinMatrix(device, kProjector, product);
    MultiplyMatrices4x4(data.distanceMatrix, info.worldMatrix, product);
    SetBuiltinMatrix(device, kProjectorDistance, product);
    MultiplyMatrices4x4(data.clipMatrix, info.worldMatrix, product);
    SetBuiltinMatrix(device, kProjectorClip, product);
    ApplyObjectWorldMatrix(device, info.worldMatrix, int(info.transformType));
    for (int pass = 0; pass < data.passCount; ++pass)
    {
        const ChannelAssigns* channels =
            SetPassWithShader(*data.material, pass, *data.shader, GetDefaultPassContext(), data.subShaderIndex);
        // Null channels mean the pass could not be set, so only this pass is dropped.
        if (channels == nullptr)
            continue;
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            // Sub-meshes whose own shader refuses projectors get none.
            Kavri::Material* material = renderer.GetMaterial(slot);
            const RuntimeShader* shader = material != nullptr ? GetMaterialRuntimeShader(*material) : nullptr;
            // A slot with no material or no shader is not excluded, and is drawn with the
            // projector's pass.
            if (shader != nullptr && shader->ignoreProjector)
                continue;
            renderer.Render(renderer.GetSubsetIndex(slot), *channels);
        }
    }
}

template<class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // Pads after the single bool so that the next float starts on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    // The mask travels through a local BitField: loading fills the local and the last line stores
    // it, while saving just copies back the same bits.
    BitField ignoreLayers(m_IgnoreLayers);
    transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    m_IgnoreLayers = ignoreLayers.m_Bits;
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Projector)
IMPLEMENT_OBJECT_SERIALIZE(Projector)

// --- Sky drawing ---

namespace
{
void SetupSkyboxMatrices(const Camera& camera, GfxDevice& device)
{
    const float nearPlane = 0.01f * camera.GetNear();
    Matrix4x4f projection = Matrix4x4f::identity;
    // An orthographic camera keeps the identity here, and the -1 written to the w row below still
    // gives its sky perspective.
    if (!camera.GetOrthographic())
        camera.GetSkyboxProjectionMatrix(nearPlane, projection);
    // These terms stand for a far plane at infinity. For a perspective camera, a point at distance
    // d gets depth 0.999999 - 1.999999 * near / d: -1 at the near plane, and just under 1 however
    // far away. The sky thus stays behind the scene without being clipped, despite its huge scale.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
    Matrix4x4f world;
    const float size = 10.0f * camera.GetFar();
    // SetScale writes the whole matrix, so the position has to follow it. Centring the mesh on the
    // camera cancels the camera's movement, and the sky seems infinitely far.
    world.SetScale(Vector3f(size, size, size));
    const Vector3f position = camera.GetPosition();
    world.Get(0, 3) = position.x;
    world.Get(1, 3) = position.y;
    world.Get(2, 3) = position.z;
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
}

// The sky is lit by the scene's sun: its final colour (none while a reflection probe renders its
// cube) and the direction it shines in; every fixed-function light and the per-object harmonics
// are off.
void SetupSkyboxSunLight(GfxDevice& device)
{
    static const BuiltinName kLightColor0("_LightColor0"), kLightPos0("_WorldSpaceLightPos0");
    const RenderSettings* settings = GetRenderSettingsPtr();
    const SunLight sun = settings != nullptr ? settings->GetSunLight() : SunLight();
    const ColorRGBAf color = GetReflectionProbeRenderingDepth() == 0 ? sun.color : ColorRGBAf(0, 0, 0, 0);
    SetBuiltinVector(device, kLightColor0, Vector4f(color.r, color.g, color.b, color.a));
    // A w of 0 marks the vector as a direction and not a position.
    SetBuiltinVector(device, kLightPos0, Vector4f(sun.direction.x, sun.direction.y, sun.direction.z, 0));
    device.DisableLights(0);
    BatchRenderer properties;
    properties.SetDevice(device);
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    // Zeros are written explicitly so that harmonics left by an object drawn earlier do not light
    // the sky.
    SetupPerObjectSHProperties(properties, zero);
    if (properties.HasProperties())
        properties.ApplyAndClearProperties();
}

void DrawSkyboxFacePass(GfxDevice& device, Kavri::Material& material, const RuntimeShader& shader, int pass)
{
    // Neither index is checked here: DrawSkyboxMesh has already made sure that the sub-shader is
    // in range and has six passes.
    const int subShader = shader.activeSubShader;
    const RuntimeSubShader& sub = shader.subShaders[size_t(subShader)];
    if (sub.passes[size_t(pass)]->kind != kRuntimePassNormal)
        return;
    const ChannelAssigns* channels = SetPassWithShader(material, pass, shader, GetDefaultPassContext(), subShader);
    if (channels == nullptr)
        return;
    VertexStreamSource stream;
    stream.buffer = GetSkyboxCubeBuffer(device);
    stream.stride = sizeof(SkyboxCubeVertex);
    DrawBuffersRange range;
    // The cube buffer keeps six vertices, two triangles, for each face in pass order, so pass 2
    // draws vertices 12 to 17.
    range.firstVertex = uint32_t(6 * pass);
    range.vertexCount = 6;
    // The vertex layout depends on the channels this pass reads, so it can be fetched only after
    // the pass is set.
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, GetSkyboxCubeLayout(device, channels->GetSourceMap()),
                       *channels);
}

void DrawSkyboxAllPasses(GfxDevice& device, Kavri::Material& material, const RuntimeShader& shader)
{
    const int subShader = shader.activeSubShader;
    const RuntimeSubShader& sub = shader.subShaders[size_t(subShader)];
    VertexStreamSource stream;
    stream.buffer = GetSkyboxSphereBuffer(device);
    stream.stride = sizeof(SkyboxSphereVertex);
    DrawBuffersRange range;
    range.vertexCount = uint32_t(GetSkyboxSphereVertexCount(device));
    for (size_t pass = 0; pass < sub.passes.size(); ++pass)
    {
        const RuntimePass& runtimePass = *sub.passes[pass];
        const int mode = runtimePass.lightMode;
        // Only ordinary passes in these three light modes are drawn, each over the whole sphere;
        // the rest are passed over.
        if (runtimePass.kind != kRuntimePassNormal ||
            (mode != kLightModeAlways && mode != kLightModeVertex && mode != kLightModeForwardBase))
            continue;
        const ChannelAssigns* channels =
            SetPassWithShader(material, int(pass), shader, GetDefaultPassContext(), subShader);
        if (channels != nullptr)
            device.DrawBuffers(nullptr, &stream, 1, &range, 1, GetSkyboxSphereLayout(device, channels->GetSourceMap()),
                               *channels);
    }
}
} // namespace

void DrawSkybox(Kavri::Material* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Holds the caller's matrices while the sky's world and projection replace them. The view
    // matrix is not set here, so the caller must have it in place.
    DeviceMVPMatrices saved(device);
    SetupSkyboxMatrices(camera, device);
    SetupSkyboxSunLight(device);
    DrawSkyboxMesh(*material, -1);
}

void DrawSkyboxMesh(Kavri::Material& material, int skyFace)
{
    if (!IsGfxDevice())
        return;
    const RuntimeShader* shader = GetMaterialRuntimeShader(material);
    // The face and sphere helpers index subShaders without a check, so this range test has to come
    // first.
    if (shader == nullptr || shader->activeSubShader < 0 || shader->activeSubShader >= int(shader->subShaders.size()))
        return;
    GfxDevice& device = GetGfxDevice();
    // Exactly six passes mean one pass for each cube face, and skyFace picks one, or all six when
    // outside 0 to 5, as with -1. A sky with another pass count ignores skyFace and draws the full
    // sphere, even when only one cube face is being rendered.
    if (shader->subShaders[size_t(shader->activeSubShader)].passes.size() != 6)
        DrawSkyboxAllPasses(device, material, *shader);
    else if (skyFace >= 0 && skyFace < 6)
        DrawSkyboxFacePass(device, material, *shader, skyFace);
    else
        for (int pass = 0; pass < 6; ++pass)
            DrawSkyboxFacePass(device, material, *shader, pass);
}

void ClearWithSkybox(bool clearDepth, const Camera* camera)
{
    if (camera == nullptr || !IsGfxDevice())
        return;
    Kavri::Material* material = GetCameraSkyboxMaterial(*camera);
    // With no sky material nothing is done, not even the depth clear asked for by clearDepth.
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    camera->GetSkyboxProjectionMatrix(camera->GetNear(), projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    // Must follow both matrix calls, because the frustum planes come from the view and the
    // projection together.
    RecalculateDeviceFrustumPlanes(device);
    // Colour is left out of the flags, as the sky is about to be drawn over it. The clear has to
    // come before the sky, whose depth lies just under the cleared value of 1.
    if (clearDepth)
        ClearWithViewportCheck(device, kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0,
                               &GetDefaultPassContext());
    // The sky draws with its own nearer near plane; the camera's projection and view set above
    // stay on the device for what is drawn next.
    DrawSkybox(material, *camera);
}
