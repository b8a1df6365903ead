#include "Runtime/RenderLoops/DeferredRenderLoops.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Settings/GraphicsSettings.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Lighting/DeferredLightSetup.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/LightShadows.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

LightLayerStencilMap::LightLayerStencilMap(uint32_t layers) : mask(layers), count(0)
{
    std::fill(std::begin(bit), std::end(bit), -1);
    int next = 3;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((layers & (1u << layer)) == 0)
            continue;
        ++count;
        if (next >= 0)
            bit[layer] = next--;
    }
}

uint32_t CalculateLightExcludedLayers() { return CalculateExcludedLayersOfLights(); }

uint32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LightLayerStencilMap& map)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && map.bit[layer] != -1)
            bits |= 1u << map.bit[layer];
    return bits;
}

uint32_t GetObjectStencilValue(bool bakedOrProbeLit, bool beyondShadowDistance, int layer,
                               const LightLayerStencilMap& map)
{
    uint32_t value = kStencilObjectDrawn;
    if (!bakedOrProbeLit)
        value |= kStencilNotBaked;
    if (beyondShadowDistance)
        value |= kStencilBeyondShadowDistance;
    if (layer >= 0 && layer < 32 && map.bit[layer] != -1)
        value |= 1u << map.bit[layer];
    return value;
}

namespace
{
// The light materials of the two paths, made once and kept (held by instance ID, so a material
// destroyed elsewhere is made again).
int s_PrePassLightMaterial = 0;
int s_DeferredLightMaterial = 0;
int s_CombineDepthNormalsMaterial = 0;
// The light volume meshes, looked up once among the built-in resources.
int s_LightVolumeMeshes[3] = {};
bool s_LightVolumeMeshesLoaded = false;

enum LightVolumeMesh
{
    kVolumeIcosahedron,
    kVolumeIcosphere,
    kVolumePyramid
};

Kavri::Material* LightMaterial(const BuiltinShaderSettings& settings, int& slotID)
{
    Kavri::Material* slot = dynamic_pptr_cast<Kavri::Material>(Object::IDToPointer(slotID));
    settings.GetOrCreateMaterial(slot, 2);
    slotID = slot != nullptr ? slot->GetInstanceID() : 0;
    return slot;
}

void DestroyMaterialByID(int& id)
{
    if (Object* object = Object::IDToPointer(id))
        DestroySingleObject(object);
    id = 0;
}

void CleanupDeferredRenderLoops()
{
    ReleaseDeferredLightMaterials();
    s_LightVolumeMeshesLoaded = false;
    std::fill(std::begin(s_LightVolumeMeshes), std::end(s_LightVolumeMeshes), 0);
}
RegisterRuntimeInitializeAndCleanup s_DeferredRenderLoopCallbacks(nullptr, &CleanupDeferredRenderLoops, 0);

void LoadLightVolumeMeshes()
{
    if (s_LightVolumeMeshesLoaded)
        return;
    s_LightVolumeMeshesLoaded = true;
    static const char* const kNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    for (int i = 0; i < 3; ++i)
        if (resources.FindResourceByName(ClassID(Mesh), kNames[i]) != 0)
            if (Mesh* mesh = resources.GetResource<Mesh>(kNames[i]))
                s_LightVolumeMeshes[i] = mesh->GetInstanceID();
}

Mesh* LightVolume(LightVolumeMesh which)
{
    return dynamic_pptr_cast<Mesh>(Object::IDToPointer(s_LightVolumeMeshes[which]));
}

// The camera's target: its render texture (created), else the screen's surfaces.
struct CameraTarget
{
    RenderTexture* texture = nullptr;
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    int width = 0;
    int height = 0;
    float texelX = 0.0f, texelY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
};

CameraTarget GetCameraTarget(const RenderLoop& loop, GfxDevice& device)
{
    CameraTarget target;
    target.texture = RenderTexture::GetCreatedRenderTexture(loop.m_Camera.GetCurrentTargetTexture());
    if (target.texture != nullptr)
    {
        target.color = target.texture->GetColorSurfaceHandle();
        target.depth = target.texture->GetDepthSurfaceHandle();
        target.width = target.texture->GetWidth();
        target.height = target.texture->GetHeight();
        target.texelX = target.texture->GetTexelSizeX();
        target.texelY = target.texture->GetTexelSizeY();
        target.scaleX = target.texture->GetUVScaleX();
        target.scaleY = target.texture->GetUVScaleY();
    }
    else
    {
        target.color = device.GetBackBufferColorSurface();
        target.depth = device.GetBackBufferDepthSurface();
        const Rectf window = GetRenderManager().GetWindowRect();
        target.width = int(window.width);
        target.height = int(window.height);
        target.texelX = target.width > 0 ? 1.0f / float(target.width) : 0.0f;
        target.texelY = target.height > 0 ? 1.0f / float(target.height) : 0.0f;
    }
    return target;
}

void ActivateCameraTarget(const CameraTarget& target, uint32_t flags = 0)
{
    RenderTexture::SetActive(1, &target.color, target.depth, target.texture, 0, -1, flags);
}

// A screen-sized (or given-size) target from the temporary pool, point-filtered and created.
RenderTexture* GetTempTarget(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                             const char* name)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags, readWrite, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(TextureSettings::kFilterPoint);
    texture->Create();
    return texture;
}

Tintral::PropertySheet* GlobalSheet() { return GetDefaultPassContext().properties; }

void SetGlobalTexture(const char* name, RenderTexture* texture)
{
    if (texture != nullptr)
        texture->SetGlobalProperty(Tintral::FastPropertyName(name));
}

void SetGlobalTextureRaw(const char* name, Texture* texture)
{
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetTextureWithScaleOffset(Tintral::FastPropertyName(name), texture, 1.0f, 1.0f, 0.0f, 0.0f);
}

void SetGlobalVector(const char* name, const Vector4f& value)
{
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetVector(Tintral::FastPropertyName(name), value);
}

void SetGlobalFloat(const char* name, float value)
{
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetFloat(Tintral::FastPropertyName(name), value);
}

// "_CameraDepthTexture" from a raw depth texture identifier with the camera target's size.
void BindCameraDepthTexture(TextureID depthID, const CameraTarget& target)
{
    if (!GetGraphicsCaps().hasNativeDepthTexture)
        return;
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetTextureWithTexel(Tintral::FastPropertyName("_CameraDepthTexture"), depthID, target.width,
                                   target.height, target.texelX, target.texelY, target.scaleX, target.scaleY);
}

TextureID DepthTextureID(const CameraTarget& target)
{
    return target.depth.IsValid() ? target.depth.object->textureID : TextureID(0);
}

// Shadow distance, fade centre and fade vector of the camera (strength 1).
void ComputeDeferredShadowFade(const Camera& camera, Vector4f& centreAndType, Vector4f& fade)
{
    const float distance = camera.CalculateShadowDistance();
    float fadeDistance = distance;
    const Vector3f position = camera.GetPosition();
    centreAndType = Vector4f(position.x, position.y, position.z, 0.0f);
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && quality->GetCurrent().shadowProjection != 0)
    {
        const float f =
            camera.GetOrthographic() ? 0.4f : 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
        const Vector3f centre = camera.GetCameraToWorldMatrix().MultiplyPoint3(Vector3f(0.0f, 0.0f, -f * distance));
        centreAndType = Vector4f(centre.x, centre.y, centre.z, 1.0f);
        fadeDistance = (1.0f - f) * distance;
    }
    fade.x = 0.0f; // 1 - strength
    if (fadeDistance > 0.0f)
    {
        fade.y = camera.GetFar() / distance;
        const float fadeStart = fadeDistance - 0.2f * distance;
        fade.z = 1.0f / (fadeDistance - fadeStart);
        fade.w = -fadeStart * fade.z;
    }
    else
    {
        fade.y = INFINITY;
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
}

// The loops' shared frame values: shadow fade, ambient.
void SetupDeferredFrameValues(const RenderLoop& loop, GfxDevice& device, bool linear, Vector4f& fade)
{
    static const BuiltinName kCenterAndType("kavri_ShadowFadeCenterAndType"), kLightmapFade("kavri_LightmapFade"),
        kAmbient("kavri_Ambient");
    Vector4f centreAndType;
    ComputeDeferredShadowFade(loop.m_Camera, centreAndType, fade);
    SetBuiltinVector(device, kCenterAndType, centreAndType);
    SetBuiltinVector(device, kLightmapFade, fade);
    ColorRGBAf ambient(0, 0, 0, 0);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambient = settings->GetAmbientSkyColor();
    if (linear)
        ambient = GammaToLinearSpaceColor(ambient);
    SetBuiltinVector(device, kAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

void SetLightmapFade(GfxDevice& device, const Vector4f& value)
{
    static const BuiltinName kLightmapFade("kavri_LightmapFade");
    SetBuiltinVector(device, kLightmapFade, value);
}

// Pre-pass order: sorting key, queue, lightmaps, static batch (descending), material, then
// (pre-pass only) distance priority among equal distances, then far to near.
bool DeferredObjectBefore(const RenderObjectData& a, const RenderObjectData& b, bool usePriority)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    const int materialA = a.material != nullptr ? a.material->GetInstanceID() : 0;
    const int materialB = b.material != nullptr ? b.material->GetInstanceID() : 0;
    if (materialA != materialB)
        return materialA < materialB;
    if (usePriority && a.sortDistance == b.sortDistance && a.distanceSortPriority != b.distanceSortPriority)
        return a.distanceSortPriority > b.distanceSortPriority;
    return a.sortDistance > b.sortDistance;
}

// The sub-shader of the object for a path (light-mode group 3 pre-pass, 4 deferred), or -1.
int PathSubShader(const RenderObjectData& object, int group)
{
    const int chosen = object.subShaderIndex & 0x7FFF;
    if (chosen != kSubShaderNotChosen)
        return chosen < int(object.shader->subShaders.size()) ? chosen : -1;
    return object.shader->pathSubShaders[group];
}

const DeviceStencilState* MakeStencilState(GfxDevice& device, bool enable, uint8_t readMask, uint8_t writeMask,
                                           uint8_t func, uint8_t pass, uint8_t fail, uint8_t depthFail)
{
    GfxStencilState state;
    state.stencilEnable = enable;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = func;
    state.stencilPassOpFront = state.stencilPassOpBack = pass;
    state.stencilFailOpFront = state.stencilFailOpBack = fail;
    state.stencilZFailOpFront = state.stencilZFailOpBack = depthFail;
    return device.CreateStencilState(state);
}

const DeviceStencilState* BaseStencilState(GfxDevice& device)
{
    return MakeStencilState(device, true, 0xFF, 0xEF, kFuncAlways, kStencilOpReplace, kStencilOpKeep, kStencilOpKeep);
}

const DeviceStencilState* StencilOffState(GfxDevice& device)
{
    return MakeStencilState(device, false, 0xFF, 0xFF, kFuncAlways, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
}

// A pass of a material's shader in its active sub-shader (the light, combine and default
// materials); the channels to draw with, or null.
const ChannelAssigns* SetMaterialPass(Kavri::Material& material, int pass)
{
    const RuntimeShader* shader = GetMaterialRuntimeShader(material);
    if (shader == nullptr)
        return nullptr;
    return SetPassWithShader(material, pass, *shader, GetDefaultPassContext(), shader->activeSubShader);
}

// One pass of the material over the whole active target (texture coordinates 0 to 1): the
// blit without a source, which keeps the target, its viewport and the device's matrices.
void DrawFullScreenPass(Kavri::Material& material, int pass)
{
    BlitWithMaterial(nullptr, RenderTexture::GetActive(), material, pass, false, -1);
}

bool DisablesBatchingForFade(const RuntimeShader& shader, float lodFade)
{
    return shader.batchingMode == 1 || (shader.batchingMode == 2 && lodFade != 0.0f);
}

// The batch key of the object walks: an object that agrees draws without setting its pass up.
struct DeferredBatchKey
{
    const Kavri::Material* material = nullptr;
    const RuntimeShader* shader = nullptr;
    int subShader = -2;
    uint32_t propertyHash = 0;
    int mirrored = -1;
    float lodFade = -1.0f;
    uint32_t lightmapIndices = 0;

    bool Equals(const DeferredBatchKey& o) const
    {
        return material == o.material && shader == o.shader && subShader == o.subShader &&
               propertyHash == o.propertyHash && mirrored == o.mirrored && LODFadeEqual(lodFade, o.lodFade) &&
               lightmapIndices == o.lightmapIndices;
    }
};

DeferredBatchKey MakeBatchKey(const RenderObjectData& object, int subShader)
{
    const BaseRenderer& renderer = *object.visibleNode->renderer;
    DeferredBatchKey key;
    key.material = object.material;
    key.shader = object.shader;
    key.subShader = subShader;
    key.propertyHash = renderer.GetCustomProperties() != nullptr ? renderer.GetCustomPropertiesHash() : 0;
    key.mirrored = object.subShaderIndex >> 15;
    key.lodFade = object.visibleNode->lodFade;
    key.lightmapIndices = object.lightmapIndices;
    return key;
}

// Whether an object lies entirely beyond the shadow distance.
bool BeyondShadowDistance(const RenderObjectData& object, const Matrix4x4f& view, float shadowDistance)
{
    if (object.cameraDepth <= shadowDistance)
        return false;
    const Vector3f& e = object.visibleNode->transform.worldAABB.GetExtent();
    const float extent =
        std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
    return object.cameraDepth - extent > shadowDistance;
}

void EncapsulateNode(MinMaxAABB& bounds, const VisibleNode& node)
{
    const AABB& box = node.transform.worldAABB;
    bounds.Encapsulate(box.GetCenter() - box.GetExtent());
    bounds.Encapsulate(box.GetCenter() + box.GetExtent());
}

// The object walk of the pre-pass base pass and the G-buffer pass: objects without a sub-shader
// for the path go to the forward list; each pass of the light mode is drawn with the base
// stencil state and the object's stencil value.
void RenderObjectsWithStencil(RenderLoop& loop, std::vector<RenderObjectData>& objects, int group, int lightMode,
                              const LightLayerStencilMap& map, std::vector<RenderObjectData>& forward,
                              bool& forwardReceivers, MinMaxAABB& receiverBounds, bool perObjectProperties)
{
    GfxDevice& device = GetGfxDevice();
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    const float shadowDistance = loop.m_CullResults != nullptr && loop.m_CullResults->shadowCullData != nullptr
                                     ? loop.m_CullResults->shadowCullData->shadowDistance
                                     : loop.m_Camera.CalculateShadowDistance();
    const DeviceStencilState* baseStencil = BaseStencilState(device);
    BatchRenderer batch;
    batch.SetDevice(device);
    PerObjectSHCache shCache(batch);
    PerObjectLightmapSTCache lightmapCache(batch);
    PerObjectReflectionProbeCache probeCache(batch);
    const ReflectionProbeBlendData defaultProbes = probeCache.GetCurrent();
    ReflectionProbeBlendData objectProbes;
    const RenderSettings* settings = GetRenderSettingsPtr();
    SphericalHarmonicsL2 ambientSH;
    ambientSH.SetZero();
    if (settings != nullptr)
        ambientSH = settings->GetFinalAmbientProbe();
    forward.reserve(objects.size() / 16);
    forwardReceivers = false;

    DeferredBatchKey key;
    int lastPass = -1;
    uint32_t lastStencil = 0;
    const ChannelAssigns* channels = nullptr;
    for (RenderObjectData& object : objects)
    {
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const bool beyond = BeyondShadowDistance(object, loop.m_WorldToCamera, shadowDistance);
        const bool receives = !beyond && renderer.GetReceiveShadows();
        const int subShader = PathSubShader(object, group);
        if (subShader < 0)
        {
            if (receives)
            {
                EncapsulateNode(receiverBounds, node);
                forwardReceivers = true;
            }
            forward.push_back(object);
            continue;
        }
        const DeferredBatchKey next = MakeBatchKey(object, subShader);
        bool stateChanged = false;
        if (!next.Equals(key))
        {
            batch.Flush();
            key = next;
            stateChanged = true;
            SetupLODFadeKeywords(device, context, node.lodFade);
        }
        else if (perObjectProperties && DisablesBatchingForFade(*object.shader, node.lodFade))
            batch.Flush();
        if (perObjectProperties)
        {
            lightmapCache.Apply(renderer, object.staticBatchIndex);
            shCache.Apply(ambientSH);
        }
        // Each object's reflection probes (the manager's choice for its bounds), bound when they
        // differ from the last object's.
        GetRendererReflectionProbes(renderer, node.transform.worldAABB, defaultProbes, objectProbes);
        probeCache.Apply(objectProbes);
        // The pre-pass reads the renderer's static lightmap index, the G-buffer pass the record's.
        const bool lightmapped = perObjectProperties ? (object.lightmapIndices & 0xFFFF) < 0xFFFE
                                                     : (renderer.GetLightmapIndices().GetPacked() & 0xFFFE) != 0xFFFE;
        const bool probeLit = RendererUsesLightProbes(renderer, false, false);
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        for (size_t j = 0; j < sub.passes.size(); ++j)
        {
            if (sub.passes[j]->lightMode != lightMode)
                continue;
            const uint32_t stencil = GetObjectStencilValue(lightmapped || probeLit, beyond, renderer.GetLayer(), map);
            bool setUp = stateChanged;
            if (int(j) != lastPass || stencil != lastStencil)
            {
                batch.Flush();
                stateChanged = setUp = true;
            }
            if (setUp)
            {
                channels = SetPassWithShader(*object.material, int(j), *object.shader, context, subShader);
                device.SetStencilState(baseStencil, int(uint32_t(device.GetInactiveStencilRef()) | stencil));
                lastPass = int(j);
                lastStencil = stencil;
            }
            if (receives)
                EncapsulateNode(receiverBounds, node);
            if (channels != nullptr)
                batch.Add(renderer, node, object.subsetIndex, *channels);
        }
    }
    batch.Flush();
}

// The depth of the forward objects (all, or only the shadow receivers) into the given surfaces.
void RenderForwardObjectsIntoDepth(std::vector<RenderObjectData>& forward, RenderSurfaceHandle color,
                                   RenderSurfaceHandle depth, bool includeAll)
{
    if (forward.empty())
        return;
    std::vector<const RenderObjectData*> drawn;
    for (const RenderObjectData& object : forward)
        if (includeAll || (object.visibleNode->renderer->GetReceiveShadows() && object.shader->pathSubShaders[2] >= 0))
            drawn.push_back(&object);
    if (drawn.empty())
        return;
    RenderTexture::SetActive(1, &color, depth, nullptr, 0, -1, 0);
    // The depth passes of the objects (shadow-caster passes) are drawn by the depth-texture
    // object pass, which is not built yet; the surfaces are bound as that pass expects them.
    GetGfxDevice().SetGlobalDepthBias(0.0f, 0.0f);
}

// Copies the active depth buffer into "Deferred Depth" where the device can.
void ResolveDepthTexture(RenderLoop& loop, const CameraTarget& target, DeferredLoopResult& result, TextureID& depthID)
{
    GfxDevice& device = GetGfxDevice();
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool canResolve =
        renderer == kGfxRendererOpenGL || renderer == kGfxRendererD3D11 || renderer == kGfxRendererOpenGLES30;
    if (!canResolve)
        return;
    const int depthBits = target.texture != nullptr ? target.texture->GetDepthFormat() : kDepthFormat24;
    RenderTexture* depth =
        GetTempTarget(-1, -1, depthBits, kRTFormatDepth, kTempBufferSampleOnlyDepth, 1, "Deferred Depth");
    if (depth == nullptr)
        return;
    loop.SetTempTexture(kBuiltinRTDeferredDepth, depth);
    device.ResolveDepthIntoTexture(depth->GetColorSurfaceHandle(), depth->GetDepthSurfaceHandle());
    result.depthSource = depth;
    depthID = depth->GetTextureID();
    result.depthTextureProduced = true;
}

RenderTexture* CombineDepthNormals(RenderLoop& loop)
{
    Kavri::Material* material = dynamic_pptr_cast<Kavri::Material>(Object::IDToPointer(s_CombineDepthNormalsMaterial));
    if (material == nullptr)
    {
        Shader* shader = FindShaderByName("Hidden/Internal-CombineDepthNormals");
        if (shader == nullptr)
            return nullptr;
        material = Kavri::Material::CreateMaterial(*shader, 61);
        s_CombineDepthNormalsMaterial = material != nullptr ? material->GetInstanceID() : 0;
        if (material == nullptr)
            return nullptr;
    }
    RenderTexture* texture = GetTempTarget(-1, -1, kDepthFormatNone, kRTFormatUNorm8x4, 0, 1, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    DrawFullScreenPass(*material, 0);
    loop.SetTempTexture(kBuiltinRTDepthNormals, texture);
    SetGlobalTexture("_CameraDepthNormalsTexture", texture);
    return texture;
}

// --- One light ---

struct LightStageState
{
    RenderLoop* loop = nullptr;
    CameraTarget target;
    Kavri::Material* lightMaterial = nullptr;
    const LightLayerStencilMap* map = nullptr;
    const DeviceStencilState* stencilOff = nullptr;
    Vector4f fade;
    bool prePass = true;
    bool hdr = false;
    RenderTexture* lightTarget = nullptr; // pre-pass: the light buffer once made; G-buffer: the fourth target
    // Shadows: the cull's shadow view (null when the cull did not cull lights), the quality
    // level's shadows setting and the bounds of the objects that receive shadows.
    const ShadowCullData* shadowView = nullptr;
    int qualityShadows = 0;
    MinMaxAABB receiverBounds;
};

// The light's target again after its shadow map took the device elsewhere: the light buffer
// (pre-pass) or the light target (G-buffer), with the camera target's depth.
void ActivateLightTarget(const LightStageState& stage)
{
    if (RenderTexture::GetActive() == stage.lightTarget)
        return;
    RenderSurfaceHandle color =
        stage.lightTarget != nullptr ? stage.lightTarget->GetColorSurfaceHandle() : stage.target.color;
    RenderTexture::SetActive(1, &color, stage.target.depth,
                             stage.lightTarget != nullptr ? stage.lightTarget : stage.target.texture, 0, -1, 0);
}

// The light's shadow, set up before its volume is drawn. A light that casts shadows into this
// view (the rule the cull makes shadow records by) gets them when the quality level has shadows,
// something receives them and shadows are on: its map comes from the camera's
// shadow-map cache or is rendered anew (a directional one collected in screen space where the
// device does that), then the receiver values and keywords of its type, and "_ShadowMapTexture"
// on the light material. The map's rendering leaves the device on the map with the light's
// matrices: the light's target, the view and projection, the frustum planes and the back-face
// mode come back afterwards. Every other light, and a light whose map cannot be made, has the
// no-shadow keywords and is drawn unshadowed.
void SetupDeferredLightShadow(LightStageState& stage, const ActiveLight& light, int lightType)
{
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    const bool shadowed = light.castsShadows && light.shadowRelevant && stage.shadowView != nullptr &&
                          stage.qualityShadows != 0 && stage.receiverBounds.IsValid() && ShadowsEnabledForLoops();
    if (!shadowed)
    {
        SetNoShadowKeywords(context);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Camera& camera = stage.loop->m_Camera;
    RenderTexture* map = nullptr;
    Matrix4x4f matrix;
    {
        DeviceViewProjectionMatrices saved(device);
        device.SetViewMatrix(stage.loop->m_WorldToCamera);
        device.SetStencilState(stage.stencilOff, 0);
        map = RenderLightShadowMap(camera, *stage.shadowView, light, stage.receiverBounds, context, matrix);
        ActivateLightTarget(stage);
    }
    RecalculateDeviceFrustumPlanes(device);
    device.SetUserBackfaceMode(false);
    if (map == nullptr)
    {
        SetNoShadowKeywords(context);
        return;
    }
    const bool screenSpace = lightType == 1 && GetGraphicsCaps().hasScreenSpaceShadows;
    SetupShadowReceiver(camera, light, map, matrix, screenSpace, context);
    stage.lightMaterial->SetTexture(Tintral::FastPropertyName("_ShadowMapTexture"), map);
}

// A full-screen quad over the light's screen rectangle whose normals carry the camera-space
// points at the near plane.
void DrawLightQuad(const RenderLoop& loop, const ActiveLight& light, bool directional, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const Camera& camera = loop.m_Camera;
    DeviceMVPMatrices saved(device);
    const Rectf r = directional ? Rectf(0, 0, 1, 1) : light.screenRect;
    const float depth = camera.GetNear() * 1.001f;
    const float corners[4][2] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), false, device);
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    for (const auto& corner : corners)
    {
        const Vector3f point = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], depth));
        device.ImmediateNormal(point.x, point.y, point.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

void DrawLightShape(const RenderLoop& loop, const ActiveLight& light, const DeferredLightValues& values, bool asQuad,
                    const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = values.localToWorld.GetPosition();
    if (!asQuad && (values.type == 2 || values.type == 0))
    {
        Mesh* mesh = nullptr;
        Matrix4x4f matrix;
        if (values.type == 2)
        {
            mesh = LightVolume(light.screenRect.height > 0.25f ? kVolumeIcosphere : kVolumeIcosahedron);
            matrix.SetScale(Vector3f(values.range, values.range, values.range));
            matrix.SetPosition(position);
        }
        else
        {
            mesh = LightVolume(kVolumePyramid);
            const float side = values.cotanHalfSpotAngle != 0.0f ? values.range / values.cotanHalfSpotAngle : 0.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(side, side, values.range));
            MultiplyMatrices4x4(values.localToWorld, scale, matrix);
        }
        // A light volume the built-in resources lack is not drawn (its light is skipped).
        if (mesh == nullptr)
            return;
        ChannelAssigns positionAndNormal;
        for (int slot = 0; slot < ChannelAssigns::kInputSlotCount; ++slot)
        {
            const ShaderChannel source = channels.GetSourceForTarget(slot);
            if (source == kShaderChannelVertex || source == kShaderChannelNormal)
                positionAndNormal.Bind(source, slot);
        }
        device.SetWorldMatrix(matrix);
        for (int subMesh = 0; subMesh < int(mesh->GetSubMeshCount()); ++subMesh)
            DrawMeshSubMesh(device, positionAndNormal, *mesh, subMesh, nullptr);
        device.SetWorldMatrix(Matrix4x4f::identity);
        return;
    }
    DrawLightQuad(loop, light, values.type == 1, channels);
}

Matrix4x4f DeferredLightMatrix(const DeferredLightValues& values)
{
    Matrix4x4f result = values.worldToLight;
    if (values.type == 0)
    {
        Matrix4x4f translate, perspective, scale, temp, temp2;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        perspective.SetPerspectiveCotan(values.cotanHalfSpotAngle, 0.0f, values.range);
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        MultiplyMatrices4x4(translate, perspective, temp);
        MultiplyMatrices4x4(temp, scale, temp2);
        MultiplyMatrices4x4(temp2, values.worldToLight, result);
    }
    else if (values.type == 1)
    {
        Matrix4x4f translate, scale, temp;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        const float inverse = values.cookieSize != 0.0f ? 1.0f / values.cookieSize : 0.0f;
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        MultiplyMatrices4x4(translate, scale, temp);
        MultiplyMatrices4x4(temp, values.worldToLight, result);
    }
    return result;
}

void SetupLightCookie(const DeferredLightValues& values, Kavri::Material& material)
{
    Texture* cookie = values.cookie;
    if (cookie == nullptr)
    {
        if (values.type != 0)
            return;
        static int s_DefaultSpotCookie = 0;
        cookie = dynamic_pptr_cast<Texture>(Object::IDToPointer(s_DefaultSpotCookie));
        if (cookie == nullptr)
            if (const RenderSettings* settings = GetRenderSettingsPtr())
                if (Texture2D* spot = settings->GetDefaultSpotCookie())
                {
                    cookie = spot;
                    s_DefaultSpotCookie = spot->GetInstanceID();
                }
    }
    material.SetTexture(Tintral::FastPropertyName("_LightTexture0"), cookie);
}

void RenderDeferredLight(LightStageState& stage, const ActiveLight& light)
{
    GfxDevice& device = GetGfxDevice();
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    if (light.light == nullptr)
        return;
    DeferredLightValues values;
    SetupDeferredLight(light, context, values);
    const int bake = values.bakeClass;

    if (stage.prePass && stage.lightTarget == nullptr)
    {
        const int format = stage.hdr ? device.GetDefaultHDRRTFormat() : int(kRTFormatUNorm8x4);
        stage.lightTarget = GetTempTarget(-1, -1, kDepthFormatNone, format, 0, 1, "Light Buffer");
        if (stage.lightTarget == nullptr)
            return;
        const RenderSurfaceHandle color = stage.lightTarget->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, stage.target.depth, stage.lightTarget, 0, -1, kRTActivateDiscardColor);
        const ColorRGBAf clear = stage.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1);
        device.Clear(kGfxClearColor, clear, 1.0f, 0);
    }

    static const BuiltinName kLightMatrix("_LightMatrix0"), kLightShadowData("_LightShadowData");
    SetBuiltinMatrix(device, kLightMatrix, DeferredLightMatrix(values));
    SetupLightCookie(values, *stage.lightMaterial);
    const bool asQuad = (light.crossesNear && light.crossesFar) || values.type == 1;
    SetGlobalFloat("_LightAsQuad", asQuad ? 1.0f : 0.0f);
    const Vector3f position = values.localToWorld.GetPosition();
    const Vector3f direction = values.localToWorld.GetAxisZ();
    const float inverseRangeSquared = values.range > 0.0f ? 1.0f / (values.range * values.range) : 0.0f;
    SetGlobalVector("_LightPos", Vector4f(position.x, position.y, position.z, inverseRangeSquared));
    SetGlobalVector("_LightDir", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetGlobalVector("_LightColor", Vector4f(values.color.r, values.color.g, values.color.b, values.color.a));
    stage.lightMaterial->SetTexture(Tintral::FastPropertyName("_LightTextureB0"), GetAttenuationTexture());

    SetupDeferredLightShadow(stage, light, values.type);
    if (!stage.prePass)
        ActivateLightTarget(stage);

    const uint32_t referenceBase = bake == 1 ? 0x40u : 0u;
    const bool localLight = values.type == 0 || values.type == 2;
    const bool volumeStencil = !light.crossesNear && !light.crossesFar && bake == 0 && localLight;
    const uint32_t exclude = GetLightStencilExcludeBits(values.cullingMask, *stage.map);

    if (volumeStencil)
    {
        Kavri::Material* defaultMaterial = Kavri::Material::GetDefault();
        const ChannelAssigns* channels = defaultMaterial != nullptr ? SetMaterialPass(*defaultMaterial, 0) : nullptr;
        GfxBlendState blend;
        blend.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = kFuncLEqual;
        device.SetDepthState(device.CreateDepthState(depth));
        const DeviceStencilState* volume =
            MakeStencilState(device, true, 0xFF, kStencilLightVolume, exclude != 0 ? kFuncNotEqual : kFuncAlways,
                             kStencilOpKeep, kStencilOpKeep, kStencilOpInvert);
        device.SetStencilState(volume, int(exclude | 0xC0u));
        if (channels != nullptr)
            DrawLightShape(*stage.loop, light, values, asQuad, *channels);
        blend.renderTargetWriteMask = 0xF;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    }

    SetLightmapFade(device, Vector4f(stage.fade.x, stage.fade.y, 0.0f, 0.0f));
    SetBuiltinVector(device, kLightShadowData,
                     Vector4f(1.0f - values.shadowStrength, stage.fade.y, stage.fade.z, stage.fade.w));
    int pass = 0;
    if (stage.prePass)
        pass = stage.hdr ? 1 : 0;
    else
    {
        stage.lightMaterial->SetFloat(Tintral::FastPropertyName("_SrcBlend"), stage.hdr ? 1.0f : 2.0f);
        stage.lightMaterial->SetFloat(Tintral::FastPropertyName("_DstBlend"), stage.hdr ? 1.0f : 0.0f);
    }
    const ChannelAssigns* channels = SetMaterialPass(*stage.lightMaterial, pass);

    uint32_t readMask = (bake == 1 ? 0xC0u : 0x80u) | exclude;
    uint32_t reference = 0x80u + referenceBase;
    uint32_t writeMask = 0xFF;
    uint8_t operation = kStencilOpKeep;
    if (volumeStencil)
    {
        readMask |= kStencilLightVolume;
        reference |= kStencilLightVolume;
        writeMask = kStencilLightVolume;
        operation = kStencilOpZero;
    }
    device.SetStencilState(MakeStencilState(device, true, uint8_t(readMask), uint8_t(writeMask), kFuncEqual, operation,
                                            operation, operation),
                           int(reference));
    const bool insideVolume = light.crossesNear && !light.crossesFar && localLight;
    GfxRasterState raster;
    raster.cullMode = insideVolume ? kCullFront : kCullBack;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = insideVolume ? kFuncGreater : kFuncLEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    if (channels != nullptr)
        DrawLightShape(*stage.loop, light, values, asQuad, *channels);
}

// The shadow inputs of the light stage: the cull's shadow view, the quality level's shadows
// setting and the receivers' bounds.
void SetupLightStageShadows(LightStageState& stage, const MinMaxAABB& receiverBounds)
{
    const RenderLoop& loop = *stage.loop;
    stage.shadowView = loop.m_CullResults != nullptr ? loop.m_CullResults->shadowCullData : nullptr;
    const QualitySettings* quality = GetQualitySettingsPtr();
    stage.qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    stage.receiverBounds = receiverBounds;
}

// After the lights: the no-shadow keywords again.
void ResetLightStageShadows() { SetNoShadowKeywords(GetDefaultPassContext()); }

// Every on-screen light but the main one in array order, then the main light.
void RenderLights(LightStageState& stage, const ActiveLights& lights)
{
    const int count = int(lights.lights.size());
    for (int i = lights.hasMainLight ? 1 : 0; i < count; ++i)
        if (lights.lights[size_t(i)].onScreen)
            RenderDeferredLight(stage, lights.lights[size_t(i)]);
    if (lights.hasMainLight && count > 0)
        RenderDeferredLight(stage, lights.lights[0]);
}

// Around the light stage: wireframe off, matrices saved, stencil off, event 6 ... event 7.
class LightStageScope
{
public:
    LightStageScope(RenderLoop& loop, GfxDevice& device)
        : m_Loop(loop), m_Device(device), m_Wireframe(device.GetWireframe()), m_Matrices(device)
    {
        device.SetWireframe(false);
        device.SetUserBackfaceMode(false);
        device.SetWorldMatrix(Matrix4x4f::identity);
        InvokeCameraEvent(loop.m_Camera, kCameraEventBeforeLighting);
    }
    ~LightStageScope() { m_Device.SetWireframe(m_Wireframe); }
    LightStageScope(const LightStageScope&) = delete;
    LightStageScope& operator=(const LightStageScope&) = delete;

    // The stencil off with reference 0, event 7.
    void Finish(const DeviceStencilState* stencilOff)
    {
        m_Device.SetStencilState(stencilOff, 0);
        InvokeCameraEvent(m_Loop.m_Camera, kCameraEventAfterLighting);
    }

private:
    RenderLoop& m_Loop;
    GfxDevice& m_Device;
    bool m_Wireframe;
    DeviceMVPMatrices m_Matrices;
};

// The frame's start of both loops; false when the loop draws nothing.
void SortDeferredObjects(std::vector<RenderObjectData>& objects, bool usePriority)
{
    std::sort(objects.begin(), objects.end(), [usePriority](const RenderObjectData& a, const RenderObjectData& b) {
        return DeferredObjectBefore(a, b, usePriority);
    });
}

// Clears that the base pass and the G-buffer pass make: colour only for a camera that does not
// clear, else everything.
void ChooseBaseClear(const Camera& camera, uint32_t& clearFlags, uint32_t& activationFlags)
{
    if (camera.GetClearFlags() == Camera::kDontClear)
    {
        clearFlags = kGfxClearColor;
        activationFlags = kRTActivateDiscardColor;
    }
    else
    {
        clearFlags = kGfxClearAll;
        activationFlags = kRTActivateDiscardColor | kRTActivateDiscardDepth;
    }
}

void PrePassFinalPass(RenderLoop& loop, std::vector<RenderObjectData>& objects, const CameraTarget& target,
                      RenderTexture* lightBuffer, bool hdr, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    device.SetUserBackfaceMode(false);
    ActivateCameraTarget(target);
    device.SetSRGBWrite(!hdr && linear && (target.texture == nullptr || target.texture->GetSRGBReadWrite()));
    ClearCameraNoSkybox(loop.m_Camera, true);
    if (lightBuffer != nullptr)
        SetGlobalTexture("_LightBuffer", lightBuffer);
    else
        SetGlobalTextureRaw("_LightBuffer", hdr ? static_cast<Texture*>(GetBlackTexture()) : GetWhiteTexture());
    InvokeCameraEvent(loop.m_Camera, kCameraEventBeforeFinalPass);

    BatchRenderer batch;
    batch.SetDevice(device);
    PerObjectSHCache shCache(batch);
    PerObjectLightmapSTCache lightmapCache(batch);
    SphericalHarmonicsL2 ambientSH;
    ambientSH.SetZero();
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambientSH = settings->GetFinalAmbientProbe();
    DeferredBatchKey key;
    int lastPass = -1;
    const ChannelAssigns* channels = nullptr;
    for (RenderObjectData& object : objects)
    {
        const int subShader = PathSubShader(object, 3);
        if (subShader < 0)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const DeferredBatchKey next = MakeBatchKey(object, subShader);
        bool stateChanged = false;
        if (!next.Equals(key))
        {
            batch.Flush();
            key = next;
            stateChanged = true;
            SetupLODFadeKeywords(device, context, node.lodFade);
        }
        lightmapCache.Apply(renderer, object.staticBatchIndex);
        shCache.Apply(ambientSH);
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        for (size_t j = 0; j < sub.passes.size(); ++j)
        {
            if (sub.passes[j]->lightMode != kLightModePrepassFinal)
                continue;
            bool setUp = stateChanged;
            if (int(j) != lastPass)
            {
                batch.Flush();
                stateChanged = setUp = true;
                lastPass = int(j);
            }
            if (setUp)
                channels = SetPassWithShader(*object.material, int(j), *object.shader, context, subShader);
            if (channels != nullptr)
                batch.Add(renderer, node, object.subsetIndex, *channels);
        }
    }
    batch.Flush();
    InvokeCameraEvent(loop.m_Camera, kCameraEventAfterFinalPass);
    device.SetSRGBWrite(false);
}
} // namespace

void ReleaseDeferredLightMaterials()
{
    DestroyMaterialByID(s_PrePassLightMaterial);
    DestroyMaterialByID(s_DeferredLightMaterial);
    DestroyMaterialByID(s_CombineDepthNormalsMaterial);
}

void DoPrePassRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, const ActiveLights& lights,
                         bool linearColorSpace, DeferredLoopResult& result)
{
    result = DeferredLoopResult();
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.m_Camera;
    SortDeferredObjects(objects, true);
    Vector4f fade;
    SetupDeferredFrameValues(loop, device, linearColorSpace, fade);
    const CameraTarget target = GetCameraTarget(loop, device);
    const LightLayerStencilMap map(CalculateLightExcludedLayers());
    const bool hdr = camera.GetUsingHDR();

    SetShaderStencilSwitch(false);
    MinMaxAABB receiverBounds;

    // Base pass: normals and specular into "Deferred NormalsSpec", depth into the camera target.
    device.SetUserBackfaceMode(false);
    RenderTexture* normals = GetTempTarget(-1, -1, kDepthFormatNone, kRTFormatUNorm8x4, 0, 1, "Deferred NormalsSpec");
    loop.SetTempTexture(kBuiltinRTNormalsSpec, normals);
    uint32_t clearFlags = 0, activationFlags = 0;
    ChooseBaseClear(camera, clearFlags, activationFlags);
    if (normals != nullptr)
    {
        const RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &color, target.depth, normals, 0, -1, activationFlags);
    }
    CameraClearRect(device, clearFlags, camera.GetCameraRect(true), ColorRGBAf(0, 0, 0, 0),
                    int(GetRenderManager().GetWindowRect().height));
    device.SetViewMatrix(loop.m_WorldToCamera);
    InvokeCameraEvent(camera, kCameraEventBeforeGBuffer);
    bool forwardReceivers = false;
    RenderObjectsWithStencil(loop, objects, 3, kLightModePrepassBase, map, result.forwardObjects, forwardReceivers,
                             receiverBounds, false);
    InvokeCameraEvent(camera, kCameraEventAfterGBuffer);

    // Depth.
    result.depthSource = normals;
    TextureID depthID = DepthTextureID(target);
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1) != 0;
    const bool mainShadowed =
        lights.hasMainLight && !lights.lights.empty() && lights.lights[0].type == 1 && lights.lights[0].castsShadows;
    if (GetGraphicsCaps().hasNativeDepthTexture && (mainShadowed || wantsDepth) && normals != nullptr)
        RenderForwardObjectsIntoDepth(result.forwardObjects, normals->GetColorSurfaceHandle(), target.depth,
                                      wantsDepth);
    // (OpenGL ES 2.0 would draw the base passes once more into a depth texture of their own
    // instead; no device of this system is that renderer.)
    ResolveDepthTexture(loop, target, result, depthID);

    // Lighting into the light buffer.
    RenderTexture* lightBuffer = nullptr;
    Kavri::Material* lightMaterial = nullptr;
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        lightMaterial = LightMaterial(settings->GetLegacyDeferred(), s_PrePassLightMaterial);
    if (lightMaterial != nullptr)
    {
        LoadLightVolumeMeshes();
        BindCameraDepthTexture(depthID, target);
        SetGlobalTexture("_CameraNormalsTexture", normals);
        LightStageScope scope(loop, device);
        LightStageState stage;
        stage.loop = &loop;
        stage.target = target;
        stage.lightMaterial = lightMaterial;
        stage.map = &map;
        stage.stencilOff = StencilOffState(device);
        stage.fade = fade;
        stage.prePass = true;
        stage.hdr = hdr;
        SetupLightStageShadows(stage, receiverBounds);
        RenderLights(stage, lights);
        ResetLightStageShadows();
        SetLightmapFade(device, Vector4f(fade.x, fade.y, 1.0f, 1.0f));
        device.SetStencilState(stage.stencilOff, 0);
        lightBuffer = stage.lightTarget;
        if (lightBuffer == nullptr)
        {
            lightBuffer = GetTempTarget(16, 16, kDepthFormatNone, kRTFormatUNorm8x4, 0, 1, "Fake Light Buffer");
            if (lightBuffer != nullptr)
            {
                RenderTexture::SetActive(lightBuffer);
                device.Clear(kGfxClearColor, hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
            }
        }
        loop.SetTempTexture(kBuiltinRTLightBuffer, lightBuffer);
        InvokeCameraEvent(camera, kCameraEventAfterLighting);
    }

    SetShaderStencilSwitch(true);
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    PrePassFinalPass(loop, objects, target, lightBuffer, hdr, linearColorSpace);
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        result.depthNormals = CombineDepthNormals(loop);
        ActivateCameraTarget(target);
    }
    device.SetViewMatrix(loop.m_WorldToCamera);
    device.SetUserBackfaceMode(false);
}

void DoDeferredRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, const ActiveLights& lights,
                          bool linearColorSpace, DeferredLoopResult& result)
{
    result = DeferredLoopResult();
    if (!IsGfxDevice())
        return;
    Kavri::Material* lightMaterial = nullptr;
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        lightMaterial = LightMaterial(settings->GetDeferred(), s_DeferredLightMaterial);
    if (lightMaterial == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.m_Camera;
    SortDeferredObjects(objects, false);
    Vector4f fade;
    SetupDeferredFrameValues(loop, device, linearColorSpace, fade);
    const CameraTarget target = GetCameraTarget(loop, device);
    const LightLayerStencilMap map(CalculateLightExcludedLayers());
    const bool hdr = camera.GetUsingHDR();
    SetShaderStencilSwitch(false);
    SetLightmapFade(device, Vector4f(fade.x, fade.y, 1.0f, 1.0f));
    MinMaxAABB receiverBounds;

    // The G-buffer: targets 0 and 1 as the passes write them, 2 the normals, 3 the light
    // accumulation (the camera target in HDR).
    device.SetUserBackfaceMode(false);
    const bool wide = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatPacked1010102];
    const int wideFormat = wide ? int(kRTFormatPacked1010102) : int(kRTFormatUNorm8x4);
    struct TargetSpec
    {
        int format;
        int readWrite;
    };
    const TargetSpec specs[4] = {{kRTFormatUNorm8x4, 0}, {kRTFormatUNorm8x4, 0}, {wideFormat, 1}, {wideFormat, 1}};
    RenderTexture* gbuffer[4] = {};
    RenderSurfaceHandle colors[4];
    const int created = hdr ? 3 : 4;
    for (int i = 0; i < created; ++i)
    {
        gbuffer[i] =
            GetTempTarget(-1, -1, kDepthFormatNone, specs[i].format, 0, specs[i].readWrite, "Deferred GBuffer");
        loop.SetTempTexture(kBuiltinRTGBuffer0 + i, gbuffer[i]);
        if (gbuffer[i] != nullptr)
            colors[i] = gbuffer[i]->GetColorSurfaceHandle();
    }
    if (hdr)
    {
        colors[3] = target.color;
        ActivateCameraTarget(target, kRTActivateKeepViewport);
        ClearCameraNoSkybox(camera, true);
    }
    uint32_t clearFlags = 0, activationFlags = 0;
    ChooseBaseClear(camera, clearFlags, activationFlags);
    if (hdr)
        activationFlags |= kRTActivateKeepViewport;
    RenderTexture::SetActive(created, colors, target.depth, gbuffer[0], 0, -1, activationFlags);
    CameraClearRect(device, clearFlags, camera.GetCameraRect(true), ColorRGBAf(0, 0, 0, 0),
                    int(GetRenderManager().GetWindowRect().height));
    if (hdr)
        RenderTexture::SetActive(4, colors, target.depth, gbuffer[0], 0, -1, kRTActivateKeepViewport);
    device.SetSRGBWrite(linearColorSpace);
    device.SetViewMatrix(loop.m_WorldToCamera);
    InvokeCameraEvent(camera, kCameraEventBeforeGBuffer);
    bool forwardReceivers = false;
    RenderObjectsWithStencil(loop, objects, 4, kLightModeDeferred, map, result.forwardObjects, forwardReceivers,
                             receiverBounds, true);
    InvokeCameraEvent(camera, kCameraEventAfterGBuffer);
    device.SetSRGBWrite(false);

    result.depthSource = gbuffer[0];
    TextureID depthID = DepthTextureID(target);
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1) != 0;
    const bool mainShadowed =
        lights.hasMainLight && !lights.lights.empty() && lights.lights[0].type == 1 && lights.lights[0].castsShadows;
    if (GetGraphicsCaps().hasNativeDepthTexture && (mainShadowed || wantsDepth) && gbuffer[0] != nullptr)
    {
        RenderForwardObjectsIntoDepth(result.forwardObjects, gbuffer[0]->GetColorSurfaceHandle(), target.depth,
                                      wantsDepth);
        if (hdr)
            ActivateCameraTarget(target);
    }
    ResolveDepthTexture(loop, target, result, depthID);

    // Lighting into the fourth target.
    SetLightmapFade(device, fade);
    LoadLightVolumeMeshes();
    BindCameraDepthTexture(depthID, target);
    for (int i = 0; i < created; ++i)
        if (gbuffer[i] != nullptr)
        {
            const char name[] = {'_', 'C', 'a', 'm', 'e', 'r', 'a', 'G', 'B', 'u',           'f', 'f',
                                 'e', 'r', 'T', 'e', 'x', 't', 'u', 'r', 'e', char('0' + i), '\0'};
            SetGlobalTexture(name, gbuffer[i]);
        }
    SetGlobalTexture("_CameraNormalsTexture", gbuffer[2]);
    {
        LightStageScope scope(loop, device);
        LightStageState stage;
        stage.loop = &loop;
        stage.target = target;
        stage.lightMaterial = lightMaterial;
        stage.map = &map;
        stage.stencilOff = StencilOffState(device);
        stage.fade = fade;
        stage.prePass = false;
        stage.hdr = hdr;
        stage.lightTarget = hdr ? target.texture : gbuffer[3];
        SetupLightStageShadows(stage, receiverBounds);
        RenderLights(stage, lights);
        ResetLightStageShadows();
        scope.Finish(stage.stencilOff);
    }
    SetShaderStencilSwitch(true);

    if (!hdr)
    {
        // The light accumulation into the camera target with the light material's second pass.
        device.SetUserBackfaceMode(false);
        ActivateCameraTarget(target);
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        SetGlobalFloat("_StencilNonBackground", 128.0f);
        device.SetSRGBWrite(linearColorSpace && (target.texture == nullptr || target.texture->GetSRGBReadWrite()));
        ClearCameraNoSkybox(camera, true);
        if (gbuffer[3] != nullptr)
            SetGlobalTexture("_LightBuffer", gbuffer[3]);
        else
            SetGlobalTextureRaw("_LightBuffer", GetWhiteTexture());
        InvokeCameraEvent(camera, kCameraEventBeforeFinalPass);
        DrawFullScreenPass(*lightMaterial, 1);
        InvokeCameraEvent(camera, kCameraEventAfterFinalPass);
        device.SetSRGBWrite(false);
        device.SetWireframe(wireframe);
    }
    else
    {
        InvokeCameraEvent(camera, kCameraEventBeforeFinalPass);
        InvokeCameraEvent(camera, kCameraEventAfterFinalPass);
    }
    if ((camera.GetDepthTextureMode() & 2) != 0)
        result.depthNormals = CombineDepthNormals(loop);
    ActivateCameraTarget(target);
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(loop.m_WorldToCamera);
    device.SetUserBackfaceMode(false);
}
