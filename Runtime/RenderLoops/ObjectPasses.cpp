/*
 * Turns visible nodes or render objects into a flat list of items, at most one per material slot,
 * then sorts and draws the list. Sub-shader choice and rejection happen while collecting, so the
 * draw functions receive items that already have a usable sub-shader index. The depth path groups
 * equal state and hands objects to a batch renderer; the replacement path sets up each pass again
 * for each item. Items borrow pointers to nodes, materials and shaders, so the cull results must
 * stay alive and unmoved until the entry point returns.
 */
#include "Runtime/RenderLoops/ObjectPasses.h"

#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

ReplacementShader GetCullReplacement(const CullResults& results)
{
    // Starts as "no replacement"; the tag is copied just when the shader resolves, so a tag is not
    // returned beside a null shader.
    ReplacementShader replacement;
    if (results.replacementShaderID != 0)
    {
        replacement.shader = dynamic_pptr_cast<Shader>(Object::IDToPointer(results.replacementShaderID));
        if (replacement.shader != nullptr)
            replacement.tag = results.replacementTag;
    }
    return replacement;
}

int GetReplacementSubShaderIndex(const RuntimeShader& shader, const RuntimeShader* replacement, int tag)
{
    // The active index is passed on unchecked. It may be negative, and both item builders drop a
    // negative index.
    if (replacement == nullptr)
        return shader.activeSubShader;
    if (tag < 0)
        return 0;
    // The value is read from the object's own active sub-shader, so the range check must come
    // before the array access.
    const int active = shader.activeSubShader;
    if (active < 0 || size_t(active) >= shader.subShaders.size())
        return -1;
    const ShaderTagMap& tags = shader.subShaders[size_t(active)].tags;
    const auto value = tags.find(tag);
    if (value == tags.end())
        return -1;
    // The first match wins: if the object's value is 7 and the replacement's sub-shaders carry 3,
    // 7 and 7, the result is 1. A sub-shader without the tag is passed over.
    for (size_t i = 0; i < replacement->subShaders.size(); ++i)
    {
        const ShaderTagMap& candidate = replacement->subShaders[i].tags;
        const auto found = candidate.find(tag);
        if (found != candidate.end() && found->second == value->second)
            return int(i);
    }
    return -1;
}

uint32_t MakeObjectPassKey(int subShader, int staticBatchIndex, float depth, int materialInstanceID)
{
    // The float's bits are copied, not converted, so the depth orders by sign, exponent and first
    // mantissa bit. Depth -5 gives 770 and -10 gives 772, so among negative depths the one nearer
    // zero comes first; negative depths follow positive ones. Values from -8 to just before -12
    // all give 772 and tie.
    uint32_t depthWord;
    std::memcpy(&depthWord, &depth, sizeof(depthWord));
    // Each field is masked to its width, so large values wrap: static batch 256 packs like 0, and
    // material IDs 2 and 66 both pack as 1. Two different states can therefore share a key, which
    // is why drawing compares the real fields and uses the key for order alone.
    return (uint32_t(subShader) & 0x1Fu) << 27 | (uint32_t(staticBatchIndex) & 0xFFu) << 19 | (depthWord >> 22) << 9 |
           ((uint32_t(materialInstanceID) >> 1) & 0x1Fu) << 4;
}

namespace
{
// One material slot waiting to be drawn. The pointers are borrowed and the item is valid just for
// the pass that collected it.
struct ObjectPassItem
{
    uint32_t key;
    int32_t subShader;
    // The object's own material, or the default one in a replacement pass. It sets up the pass
    // even when the shader below is a replacement.
    Kavri::Material* material;
    const VisibleNode* node;
    Shader* shader; // whose passes are drawn
    int32_t materialIndex;
    // Compared before the packed key by the replacement sort; the depth sort goes by the packed
    // key alone.
    uint32_t sortingKey;
    uint16_t distanceSortPriority;
};

typedef std::vector<ObjectPassItem> ObjectPassItems;

// Multiplies the third row of the view matrix with the centre of the world bounds. The result is
// view-space z, signed as the matrix gives it, not the distance to the camera: two objects side by
// side at the same z get the same value.
float ViewDepth(const Matrix4x4f& view, const VisibleNode& node)
{
    const Vector3f c = node.transform.worldAABB.GetCenter();
    return view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
}

// A null shader stays null here, which GetReplacementSubShaderIndex reads as "use the object's own
// active sub-shader".
const RuntimeShader* RuntimeOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetRuntimeShader() : nullptr;
}

// Adds one item or none. Each test needs the result of the one before: the material gives the
// runtime shader, that gives the sub-shader index, and the index selects the caster pass to look
// for.
void AddDepthCasterItem(ObjectPassItems& items, Kavri::Material* material, const ReplacementShader& replacement,
                        const VisibleNode& node, float depth, int materialIndex, int staticBatchIndex,
                        uint32_t sortingKey)
{
    if (material == nullptr || material->GetActualRenderQueue() > kQueueOpaqueLast)
        return;
    const RuntimeShader* own = material->GetRuntimeShader();
    if (own == nullptr)
        return;
    const int subShader = GetReplacementSubShaderIndex(*own, RuntimeOf(replacement.shader), replacement.tag);
    if (subShader < 0)
        return;
    Shader* shader = replacement.shader != nullptr ? replacement.shader : material->GetShader();
    if (shader == nullptr)
        return;
    // The lookup serves as a yes or no here; the pass itself is fetched again when the item's
    // state is set up, so its index is not kept.
    int passIndex = 0;
    if (shader->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
        return;
    items.push_back(ObjectPassItem{MakeObjectPassKey(subShader, staticBatchIndex, depth, material->GetInstanceID()),
                                   subShader, material, &node, shader, materialIndex, sortingKey, 0});
}

// Unlike the depth variant this has no queue test, so transparent materials are collected too, and
// no shadow-caster pass is required.
void AddReplacementItem(ObjectPassItems& items, Kavri::Material* material, Shader& replacement, int tag,
                        const VisibleNode& node, float depth, int materialIndex, int staticBatchIndex,
                        uint32_t sortingKey, uint16_t distanceSortPriority)
{
    // The default material is put in before the tag lookup, so an object without a material is
    // matched by the default material's own tag value.
    if (material == nullptr)
        material = Kavri::Material::GetDefault();
    const RuntimeShader* own = material != nullptr ? material->GetRuntimeShader() : nullptr;
    const RuntimeShader* runtime = replacement.GetRuntimeShader();
    if (own == nullptr || runtime == nullptr)
        return;
    const int subShader = GetReplacementSubShaderIndex(*own, runtime, tag);
    if (subShader < 0)
        return;
    items.push_back(ObjectPassItem{MakeObjectPassKey(subShader, staticBatchIndex, depth, material->GetInstanceID()),
                                   subShader, material, &node, &replacement, materialIndex, sortingKey,
                                   distanceSortPriority});
}

// The shadow keywords of a directional light with hard shadows, and no shadow bias.
void SetDepthCasterKeywords(GfxDevice& device, Tintral::ShaderPassContext& context)
{
    // The keyword IDs are function statics, created on the first call and reused afterwards.
    static const int kShadowsOff = CreateShaderKeyword("SHADOWS_OFF");
    static const int kShadowsDepth = CreateShaderKeyword("SHADOWS_DEPTH");
    static const int kOthers[] = {CreateShaderKeyword("SHADOWS_SCREEN"), CreateShaderKeyword("SHADOWS_CUBE"),
                                  CreateShaderKeyword("SHADOWS_SOFT"),   CreateShaderKeyword("SHADOWS_SPLIT_SPHERES"),
                                  CreateShaderKeyword("SHADOWS_NATIVE"), CreateShaderKeyword("SHADOWS_SINGLE_CASCADE")};
    static const BuiltinName kShadowBias("kavri_LightShadowBias");
    SetBuiltinVector(device, kShadowBias, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // The competing shadow keywords are switched off as well, because the context may still carry
    // those of a light drawn earlier.
    context.keywords.Disable(kShadowsOff);
    for (const int keyword : kOthers)
        context.keywords.Disable(keyword);
    context.keywords.Enable(kShadowsDepth);
}

// Draws runs of items that share state. The sort brings items of one sub-shader and static batch
// together, and the loop sets up a pass when the real state differs from the previous item's.
void DrawDepthCasterItems(const Matrix4x4f& view, ObjectPassItems& items, bool disableDynamicBatching,
                          Tintral::ShaderPassContext& context)
{
    if (!IsGfxDevice())
        return;
    // The sort is not stable, so items with equal keys may come out in any order.
    std::sort(items.begin(), items.end(),
              [](const ObjectPassItem& a, const ObjectPassItem& b) { return a.key < b.key; });
    GfxDevice& device = GetGfxDevice();
    BatchRenderer batch;
    batch.SetDevice(device);
    device.SetViewMatrix(view);
    // The pass context's keywords are put back afterwards: the loops that follow draw unshadowed.
    const ShaderKeywordSet savedKeywords = context.keywords;
    // Must follow the copy above, or the restore at the end would bring back the depth keywords.
    SetDepthCasterKeywords(device, context);

    const Kavri::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float lodFade = 0.0f;
    uint32_t propertyHash = 0;
    bool haveState = false;
    const ChannelAssigns* channels = nullptr;
    for (const ObjectPassItem& item : items)
    {
        const VisibleNode& node = *item.node;
        BaseRenderer& renderer = *node.renderer;
        // A renderer without a property block counts as hash 0, so such renderers can share a
        // batch with one another.
        const uint32_t hash = renderer.GetCustomProperties() != nullptr ? renderer.GetCustomPropertiesHash() : 0;
        if (haveState && item.material == material && item.shader == shader && item.subShader == subShader &&
            LODFadeEqual(node.lodFade, lodFade) && hash == propertyHash)
        {
            // With dynamic batching off, an object with static batch index 0 first pushes out what
            // was gathered, so it does not join the objects before it. Objects with another index
            // keep accumulating.
            if (disableDynamicBatching && renderer.GetStaticBatchIndex() == 0)
                batch.Flush();
        }
        else
        {
            // What was gathered belongs to the previous pass and has to be drawn before the device
            // state changes.
            batch.Flush();
            haveState = true;
            material = item.material;
            shader = item.shader;
            subShader = item.subShader;
            lodFade = node.lodFade;
            propertyHash = hash;
            // The fade keywords go into the context before the pass is set up from that same
            // context.
            SetupLODFadeKeywords(device, context, node.lodFade);
            int passIndex = 0;
            RuntimePass* caster = item.shader->GetShadowCasterPassToUse(item.subShader, passIndex);
            // A failed set-up leaves null, which stays in force for the following items of the
            // same state: they are skipped without trying again.
            channels = caster != nullptr ? SetRuntimePassForMaterial(*item.material, *caster, context) : nullptr;
        }
        if (channels != nullptr)
            batch.Add(renderer, node, renderer.GetSubsetIndex(item.materialIndex), *channels);
    }
    // No state change follows the last run, so it has to be flushed here.
    batch.Flush();
    context.keywords = savedKeywords;
}

// Draws each item separately, with the pass set up anew each time, so the sort decides drawing
// order and not the number of pass changes.
void DrawReplacementItems(const Matrix4x4f& view, ObjectPassItems& items, Tintral::ShaderPassContext& context)
{
    if (!IsGfxDevice())
        return;
    // With equal sorting and packed keys, priority 5 draws before priority 2. Since the packed key
    // contains the depth, priority decides just between objects whose coarse depths tie.
    std::sort(items.begin(), items.end(), [](const ObjectPassItem& a, const ObjectPassItem& b) {
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.key != b.key)
            return a.key < b.key;
        return a.distanceSortPriority > b.distanceSortPriority;
    });
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(view);
    for (const ObjectPassItem& item : items)
    {
        const VisibleNode& node = *item.node;
        BaseRenderer& renderer = *node.renderer;
        SetupLODFadeKeywords(device, context, node.lodFade);
        const RuntimeShader* runtime = item.shader->GetRuntimeShader();
        if (runtime == nullptr || size_t(item.subShader) >= runtime->subShaders.size())
            continue;
        const int passCount = int(runtime->subShaders[size_t(item.subShader)].passes.size());
        for (int pass = 0; pass < passCount; ++pass)
        {
            // A pass that cannot be set up is skipped by itself; the remaining passes of the
            // sub-shader still draw.
            const ChannelAssigns* channels = SetPassWithShader(*item.material, pass, *runtime, context, item.subShader);
            if (channels == nullptr)
                continue;
            // No batch renderer is involved here, so the object's matrix has to be set before each
            // draw.
            ApplyObjectWorldMatrix(device, node.transform.worldMatrix, int(node.transform.transformType));
            renderer.Render(renderer.GetSubsetIndex(item.materialIndex), *channels);
        }
    }
}

// An empty tag maps to -1, which makes GetReplacementSubShaderIndex answer 0 for any object.
int TagID(const std::string& tag) { return tag.empty() ? -1 : GetShaderTagID(tag.c_str()); }
} // namespace

void RenderNodesDepthTexture(const CullResults& results, const Matrix4x4f& view, const ReplacementShader& replacement,
                             bool disableDynamicBatching, Tintral::ShaderPassContext& context)
{
    ObjectPassItems items;
    // The reserve is just an estimate; a node adds one item per accepted material, so the list may
    // grow past it.
    items.reserve(results.visibleNodes.size() / 2);
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetRendererType() == kRendererSkippedByObjectPasses)
            continue;
        // One depth per node: the materials of a renderer share it and differ in the sub-shader
        // and material bits of the key.
        const float depth = ViewDepth(view, node);
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            AddDepthCasterItem(items, renderer->GetMaterial(i), replacement, node, depth, i,
                               renderer->GetStaticBatchIndex(), renderer->GetGlobalLayeringData());
    }
    DrawDepthCasterItems(view, items, disableDynamicBatching, context);
}

void RenderNodesDepthNormalsTexture(const CullResults& results, const Matrix4x4f& view, Shader& replacement,
                                    const std::string& tag, Tintral::ShaderPassContext& context)
{
    const int tagID = TagID(tag);
    ObjectPassItems items;
    items.reserve(results.visibleNodes.size() / 4);
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        // There is no renderer type test here, so the type left out of the depth texture is still
        // collected for this one.
        if (renderer == nullptr)
            continue;
        const float depth = ViewDepth(view, node);
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            AddReplacementItem(items, renderer->GetMaterial(i), replacement, tagID, node, depth, i,
                               renderer->GetStaticBatchIndex(), renderer->GetGlobalLayeringData(),
                               renderer->GetDistanceSortPriority());
    }
    DrawReplacementItems(view, items, context);
}

void RenderObjectsDepth(const std::vector<RenderObjectData>& objects, const Matrix4x4f& view,
                        const ReplacementShader& replacement, bool disableDynamicBatching,
                        Tintral::ShaderPassContext& context)
{
    ObjectPassItems items;
    items.reserve(objects.size() / 2);
    for (const RenderObjectData& object : objects)
    {
        // The node and its renderer are used without a null test, so callers must pass objects
        // that have both.
        const BaseRenderer& renderer = *object.visibleNode->renderer;
        AddDepthCasterItem(items, renderer.GetMaterial(object.materialIndex), replacement, *object.visibleNode,
                           object.sortDistance, object.materialIndex, object.staticBatchIndex, object.sortingKey);
    }
    DrawDepthCasterItems(view, items, disableDynamicBatching, context);
}

void RenderObjectsWithReplacement(const std::vector<RenderObjectData>& objects, const Matrix4x4f& view,
                                  Shader& replacement, const std::string& tag, Tintral::ShaderPassContext& context)
{
    // The tag is resolved once for the whole list, before the loop that compares it for each
    // object.
    const int tagID = TagID(tag);
    ObjectPassItems items;
    items.reserve(objects.size() / 4);
    for (const RenderObjectData& object : objects)
    {
        const BaseRenderer& renderer = *object.visibleNode->renderer;
        AddReplacementItem(items, renderer.GetMaterial(object.materialIndex), replacement, tagID, *object.visibleNode,
                           object.sortDistance, object.materialIndex, object.staticBatchIndex, object.sortingKey,
                           object.distanceSortPriority);
    }
    DrawReplacementItems(view, items, context);
}
