/*
 * Renders reflection probes with the shared probe camera and filters the resulting cubes level by
 * level. Cube and card probes each configure that camera before a standalone render, with the
 * quality level's shadow distance swapped for the duration. Filtering draws one quad per face and
 * level: values collect in a property block, the quad consumes them and the block is emptied. The
 * convolution passes levels back and forth between cubes A and B and leaves its result in A, so a
 * chain built in several calls relies on what earlier calls left in both.
 */
#include "Runtime/RenderLoops/ReflectionProbeRendering.h"

#include <algorithm>
#include <cmath>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/RenderLoops/CameraStandalone.h"
#include "Runtime/Rendering/Drawing/HiddenMaterial.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/ReflectionProbes/ProbeRenderingDepth.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{

// One step short of 1, since 1 - 1/65536 is 0.99998474. DrawFilteredFace moves each following quad
// one step nearer.
const float kFirstQuadDepth = 0.99998474f;
const float kQuadDepthStep = 1.0f / 65536.0f;

// The lookup directions of the four corners of each cube face.
const float kCubeFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

const Tintral::FastPropertyName& PropertyName(int which)
{
    // The order must match the enum below, whose values index this array.
    static const Tintral::FastPropertyName kNames[] = {
        Tintral::FastPropertyName("_MainTex"),   Tintral::FastPropertyName("_Texel"),
        Tintral::FastPropertyName("_Level"),     Tintral::FastPropertyName("_Scale"),
        Tintral::FastPropertyName("_Radius"),    Tintral::FastPropertyName("_TexA"),
        Tintral::FastPropertyName("_TexB"),      Tintral::FastPropertyName("_value"),
        Tintral::FastPropertyName("_BlendValue")};
    return kNames[which];
}
enum
{
    kMainTex,
    kTexel,
    kLevel,
    kScale,
    kRadius,
    kTexA,
    kTexB,
    kValue,
    kBlendValue
};

// Handed to GetHiddenMaterial on each use, so the hidden materials are shared between calls and
// their textures and values must be set again each time.
PPtr<Kavri::Material> s_BlendMaterial, s_BlurMaterial, s_CopyMaterial;

// The material pass of the quads being drawn and the values each quad carries.
struct CubeFilterPassState
{
    explicit CubeFilterPassState(GfxDevice& gfx) : device(gfx) {}

    void SetMaterial(Kavri::Material* next)
    {
        // The same material is not set up twice, even if its textures have changed since. Code
        // that changes them passes null first to force a new set-up.
        if (next == material)
            return;
        material = next;
        channels = next != nullptr ? SetupMaterialPass(*next, 0, GetDefaultPassContext()) : nullptr;
    }

    Kavri::Material* material = nullptr;
    const ChannelAssigns* channels = nullptr;
    // Holds the values of the next quad; DrawCubeFaceQuad hands them to the device and clears
    // them.
    MaterialPropertyBlock block;
    GfxDevice& device;
};

// One face of one level: the target's (level, face) active, then a quad over it whose corners
// look up the face's directions.
void DrawCubeFaceQuad(int mip, RenderTexture& target, CubeFilterPassState& state, int face, float depth)
{
    // The target comes first, then the matrix and the quad's values are set for drawing into it.
    RenderTexture::SetActive(&target, mip, face, 0);
    GfxDevice& device = state.device;
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    device.SetMaterialProperties(state.block);
    // Cleared before the test below, so values of a quad that cannot be drawn do not carry over
    // into the next one.
    state.block.Clear();
    if (state.channels == nullptr)
        return;
    // Taken in the order 0, 3, 2, 1 to match the positions below. For face 0, position (0, 0)
    // looks up (1, 1, 1) and position (1, 0) looks up (1, 1, -1).
    const float* corners[4] = {kCubeFaceCorners[face][0], kCubeFaceCorners[face][3], kCubeFaceCorners[face][2],
                               kCubeFaceCorners[face][1]};
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    device.ImmediateBegin(kPrimitiveQuads, state.channels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateTexCoordAll(corners[i][0], corners[i][1], corners[i][2]);
        device.ImmediateVertex(positions[i][0], positions[i][1], depth);
    }
    device.ImmediateEnd();
}

// Counts the halvings until the width reaches zero: 128 gives 8 levels, 1 gives 1, and 0 or less
// gives 0.
int LevelCount(int width)
{
    int levels = 0;
    while (width > 0 && (width >> levels) > 0)
        ++levels;
    return levels;
}

// One face of a level with a material reading the source at the lookup level. The fixed-function
// filters let the sampler choose the source level by the size drawn into (the target's level);
// a bias of -1 reads the level above it instead (the blur chain draws each level from the one
// before). The source and its bias reach the pass through the material, so a change sets the
// pass again.
void DrawFilteredFace(CubeFilterPassState& state, Kavri::Material* material, Texture& source, float level,
                      float mipBias, RenderTexture& target, int mip, int face, float& depth)
{
    bool changed = false;
    if (source.GetMipMapBias() != mipBias)
    {
        source.SetMipMapBias(mipBias);
        changed = true;
    }
    if (material != nullptr && material->GetTexture(PropertyName(kMainTex)) != &source)
    {
        material->SetTexture(PropertyName(kMainTex), &source);
        changed = true;
    }
    // Clearing the current material makes the next call set the pass up again with the new texture
    // or bias.
    if (changed)
        state.SetMaterial(nullptr);
    state.SetMaterial(material);
    state.block.AddPropertyTexture(PropertyName(kMainTex), TextureDimension(source.GetDimension()),
                                   source.GetTextureID());
    state.block.AddPropertyFloat(PropertyName(kLevel), level);
    DrawCubeFaceQuad(mip, target, state, face, depth);
    // The depth belongs to the caller and keeps falling across faces and levels, so each quad lies
    // in front of the one before.
    depth -= kQuadDepthStep;
}

// The level the final pass reads of the consolidated chain for level L of n.
float LookupLevel(int level, int levelCount, int width)
{
    if ((width >> level) == 1)
        return 7.0f;
    // Needs at least two levels, or this divides by zero; the caller's loop starts at level 1 and
    // so does not run for a single level.
    const float t = float(level) / float(levelCount - 1);
    const float n = 2.0f * float(width) * std::pow(t, 1.5f);
    // Reached just for widths above 128. For width 256, level 7 of 9, n is about 419 and the
    // result about 7.64.
    if (n >= 256.0f)
        return 7.0f + (n - 256.0f) / 256.0f;
    // Finds the power of two at or below n and interpolates to the next. For width 128, level 1 of
    // 8, n is about 13.8; p2 falls from 256 to 8 while m falls from 7 to 2, giving 2 + 5.8/8,
    // about 2.73.
    int m = 7;
    float p2 = 256.0f;
    while (m > 0 && p2 > n)
    {
        --m;
        p2 *= 0.5f;
    }
    return float(m) + (n - p2) / p2;
}
} // namespace

void RenderReflectionProbe(ReflectionProbeTexturePair& pair, ReflectionProbe* probe, int faceMask,
                           bool useOcclusionCulling)
{
    RenderTexture* target = pair.textureA;
    if (target == nullptr)
        return;
    // A null probe stands for the default reflection and takes the cube path. A card has a single
    // image, so the face mask is not passed on, and other types draw nothing.
    if (probe == nullptr || probe->GetType() == kReflectionProbeCube)
        RenderReflectionProbeCube(probe, *target, faceMask, useOcclusionCulling);
    else if (probe->GetType() == kReflectionProbeCard)
        RenderReflectionProbeCard(*probe, *target, useOcclusionCulling);
}

namespace
{
// The probe's background: each channel as a byte (clamped, rounded) over 255, alpha 1.
ColorRGBAf QuantizedBackground(const ColorRGBAf& color)
{
    // For example 0.5 becomes 127.5, rounds to 128 and returns as about 0.502; 1.2 is clamped to
    // 1.
    const auto quantize = [](float value) { return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return ColorRGBAf(quantize(color.r), quantize(color.g), quantize(color.b), 1.0f);
}

// The camera's settings of the probe, the quality level's shadow distance replaced by the
// probe's until the scope ends.
class ProbeCameraSetup
{
public:
    ProbeCameraSetup(Camera& camera, const ReflectionProbe& probe, bool useOcclusionCulling)
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        if (quality != nullptr)
        {
            // Saved before it is overwritten, so the destructor can put back the distance that
            // other cameras use.
            m_SavedShadowDistance = quality->GetShadowDistance();
            quality->SetShadowDistance(probe.GetShadowDistance());
        }
        camera.SetNear(probe.GetNearClip());
        camera.SetFar(probe.GetFarClip());
        camera.SetClearFlags(probe.GetClearFlags());
        camera.SetBackgroundColor(QuantizedBackground(probe.GetBackgroundColor()));
        camera.SetCullingMask(probe.GetCullingMask());
        camera.SetUseOcclusionCulling(useOcclusionCulling);
    }
    ~ProbeCameraSetup()
    {
        if (QualitySettings* quality = GetQualitySettingsPtr())
            quality->SetShadowDistance(m_SavedShadowDistance);
    }

private:
    float m_SavedShadowDistance = 0.0f;
};

// The default reflection draws the sky alone: every visible list emptied.
void CullNothing(const SceneNode*, const AABB*, IndexList& list, void*) { list.size = 0; }
} // namespace

void RenderReflectionProbeCube(ReflectionProbe* probe, RenderTexture& target, int faceMask, bool useOcclusionCulling)
{
    // The old contents are given up just when all six faces are redrawn. With a partial mask the
    // other faces may hold the result of earlier steps and must survive.
    if (faceMask == 63)
        target.DiscardContents();
    Camera& camera = GetReflectionProbes().GetProbesCamera();
    Transform& transform = *camera.QueryComponent<Transform>();
    transform.SetRotation(Quaternionf::identity());
    camera.SetOrthographic(false);
    const ProbeRenderingScope probeRendering;
    if (probe != nullptr)
    {
        transform.SetPosition(probe->GetPosition());
        // Lives until the end of this block, so the probe's shadow distance is still in force
        // during the render below.
        ProbeCameraSetup setup(camera, *probe, useOcclusionCulling);
        camera.SetAspect(1.0f);
        StandaloneRenderToCubemap(camera, &target, faceMask, nullptr, nullptr);
    }
    else
    {
        // The default reflection is taken from the origin with a skybox clear, and the culling
        // callback empties the lists so that no scene object appears.
        transform.SetPosition(Vector3f(0, 0, 0));
        camera.SetClearFlags(Camera::kSkybox);
        camera.SetAspect(1.0f);
        StandaloneRenderToCubemap(camera, &target, faceMask, &CullNothing, nullptr);
    }
}

void RenderReflectionProbeCard(ReflectionProbe& probe, RenderTexture& target, bool useOcclusionCulling)
{
    Camera& camera = GetReflectionProbes().GetProbesCamera();
    Transform& transform = *camera.QueryComponent<Transform>();
    const Transform& probeTransform = *probe.QueryComponent<Transform>();
    const Matrix4x4f matrix = probeTransform.GetLocalToWorldMatrixNoScale();
    const Vector3f scale = probeTransform.GetWorldScaleLossy();
    const Vector3f axisY = matrix.GetAxisY();
    const Vector3f axisZ = matrix.GetAxisZ();
    // The camera starts at the near clip distance along the card's z axis and looks back against
    // that axis, with the card's negative y as up.
    transform.SetPosition(matrix.GetPosition() + axisZ * probe.GetNearClip());
    Quaternionf rotation;
    // If no rotation can be built from the two axes, the camera keeps the one it had.
    if (LookRotationToQuaternion(-axisZ, -axisY, rotation))
        transform.SetRotation(rotation);
    ProbeCameraSetup setup(camera, probe, useOcclusionCulling);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera.SetOrthographic(true);
    // The lower bound keeps the division for the aspect away from zero. A scale of (2, 0.5) gives
    // size 0.5 and aspect 4.
    const float height = std::max(scale.y, 0.01f);
    camera.SetOrthographicSize(height);
    camera.SetAspect(std::max(scale.x, 0.01f) / height);
    camera.SetTargetTexture(&target);
    StandaloneRender(camera, 2, nullptr, "");
    // The camera is shared between probes, so the target must not stay attached after the render.
    camera.SetTargetTexture(nullptr);
}

void RenderCubeFacesWithMaterial(Kavri::Material* material, int faceMask, RenderTexture& target)
{
    GfxDevice& device = GetGfxDevice();
    CubeFilterPassState state(device);
    state.SetMaterial(material);
    // Goes through the target's levels down to size 1. Each face and level is drawn once, so all
    // quads can share one depth.
    for (int level = 0; (target.GetWidth() >> level) > 0; ++level)
        for (int face = 0; face < 6; ++face)
            if (faceMask & (1 << face))
            {
                state.block.AddPropertyFloat(PropertyName(kLevel), float(level));
                DrawCubeFaceQuad(level, target, state, face, kFirstQuadDepth);
            }
    RenderTexture::SetActive(nullptr);
}

bool BlendCubemaps(Texture* texA, Texture* texB, float t, RenderTexture& target)
{
    Kavri::Material* material = GetHiddenMaterial("Hidden/CubeBlend", s_BlendMaterial);
    if (material == nullptr)
        return false;
    // Weights outside 0 to 1 are clamped, so 1.5 blends like 1.
    const float value = std::clamp(t, 0.0f, 1.0f);
    material->SetTexture(PropertyName(kTexA), texA);
    material->SetTexture(PropertyName(kTexB), texB);
    material->SetFloat(PropertyName(kValue), value);
    // The fixed-function blend reads the weight as a constant colour.
    material->SetColor(PropertyName(kBlendValue), ColorRGBAf(value, value, value, value));
    RenderCubeFacesWithMaterial(material, 63, target);
    return true;
}

int ConvolveRealtimeProbe(ReflectionProbeTexturePair& pair, int skipCopy, int faceMask, int firstMip, int lastMip,
                          bool finalize)
{
    RenderTexture* a = pair.textureA;
    // Without a mip chain there are no levels to filter, and 0 reports that no chain was
    // completed.
    if (a == nullptr || !a->HasMipMap())
        return 0;
    return ConvolveReflectionCubemap(a, pair.textureB, skipCopy, faceMask, firstMip, lastMip, finalize);
}

// Returns -1 when a cube, shader or material is missing, 1 when the chain is complete down to size
// 1 including face 5, and 0 otherwise. The first and last level limit the work of one call, which
// lets a chain be built over several.
int ConvolveReflectionCubemap(RenderTexture* a, RenderTexture* b, int skipCopy, int faceMask, int firstMip, int lastMip,
                              bool finalize)
{
    if (a == nullptr || b == nullptr)
        return -1;
    if (FindShaderByName("Hidden/CubeBlur") == nullptr || FindShaderByName("Hidden/CubeCopy") == nullptr)
        return -1;
    Kavri::Material* blur = GetHiddenMaterial("Hidden/CubeBlur", s_BlurMaterial);
    Kavri::Material* copy = GetHiddenMaterial("Hidden/CubeCopy", s_CopyMaterial);
    if (blur == nullptr || copy == nullptr)
        return -1;
    a->SetFilterMode(0);
    b->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatrices savedMatrices(device);
    // The frame is opened here just when the caller has none open, and the same flag decides
    // whether it is closed at the end.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    CubeFilterPassState state(device);
    const unsigned first = unsigned(firstMip);
    // As an unsigned number -1 becomes the largest value, so a last level of -1 sets no limit.
    const unsigned last = unsigned(lastMip);
    const int width = a->GetWidth();
    float depth = kFirstQuadDepth;

    // The blur chain: each level from the one above it, A and B taking turns. A single level
    // has nothing to blur: its chain is complete.
    bool lastReached = width <= 1;
    int size = width / 2;
    // The inverse of the size of the level being drawn. For width 128, level 1 uses 1/64, and the
    // loop doubles that to 1/32 for level 2.
    float texel = size > 0 ? 1.0f / float(size) : 0.0f;
    for (unsigned level = 1; size > 0; ++level, size /= 2, texel *= 2.0f)
    {
        if (level > last)
            continue;
        // Odd levels read A and write B, even levels the reverse: level 1 goes from A's level 0 to
        // B, level 2 from B's level 1 to A. No level reads the cube it writes unless A and B are
        // the same.
        const bool odd = (level & 1u) != 0;
        if (level >= first)
        {
            RenderTexture& source = odd ? *a : *b;
            RenderTexture& target = odd ? *b : *a;
            for (int face = 0; face < 6; ++face)
                if (faceMask & (1 << face))
                {
                    state.block.AddPropertyFloat(PropertyName(kTexel), texel);
                    state.block.AddPropertyFloat(PropertyName(kScale), 1.0f);
                    state.block.AddPropertyFloat(PropertyName(kRadius), 3.0f);
                    DrawFilteredFace(state, blur, source, float(level - 1), -1.0f, target, int(level), face, depth);
                }
        }
        else if (level + 1 == first && a != b && odd && skipCopy == 0)
        {
            // When a call resumes at an even level such as 2, the blur needs level 1 in B. It is
            // copied from A unless the caller says, through skipCopy, that B still holds it.
            for (int face = 0; face < 6; ++face)
                if (faceMask & (1 << face))
                    DrawFilteredFace(state, copy, *a, float(level), 0.0f, *b, int(level), face, depth);
        }
        // Not updated for levels beyond the last one asked for, so a call that stops early leaves
        // it false and cannot finalize.
        lastReached = size == 1;
    }

    int result = 0;
    if (lastReached && finalize)
    {
        // Consolidate the chain in B, then draw A's levels from it, each a little blurrier.
        // A single level has no blurrier levels to draw: nothing to consolidate.
        const int levels = LevelCount(width);
        // B already holds the odd levels blurred in this call; the even ones and those below the
        // first level come from A. With first level 2 and width 128, levels 0, 1, 2, 4 and 6 are
        // copied, while 3, 5 and 7 are already there.
        for (int level = 0; level < levels && levels > 1; ++level)
            if (unsigned(level) < first || (level & 1) == 0)
                for (int face = 0; face < 6; ++face)
                    if (faceMask & (1 << face))
                        DrawFilteredFace(state, copy, *a, float(level), 0.0f, *b, level, face, depth);
        // B was read at whole levels until now; the lookups below may fall between two levels.
        b->SetFilterMode(2);
        // Starts at 1, so A's level 0 stays as it was rendered. Writing to A is possible now
        // because B holds the whole chain.
        for (int level = 1; level < levels; ++level)
        {
            const float lookup = LookupLevel(level, levels, width);
            for (int face = 0; face < 6; ++face)
                if (faceMask & (1 << face))
                    DrawFilteredFace(state, copy, *b, lookup, 0.0f, *a, level, face, depth);
        }
        // Bit 5 stands for the last face: a mask of 63 gives 1, a mask of 31 gives 0.
        result = (faceMask >> 5) & 1;
    }
    else if (a != b)
    {
        int lastCopied = -1;
        // The chain is not finished here, so the odd levels drawn into B are copied back. A then
        // holds the levels made so far, and a later finalizing call can take those below its first
        // level from A.
        for (int level = 1; (width >> level) > 0; level += 2)
        {
            if (unsigned(level) < first || unsigned(level) > last)
                continue;
            for (int face = 0; face < 6; ++face)
                if (faceMask & (1 << face))
                    DrawFilteredFace(state, copy, *b, float(level), 0.0f, *a, level, face, depth);
            lastCopied = level;
        }
        // Complete just when the last level copied has size 1 and the mask includes face 5.
        result = lastCopied >= 0 && (width >> lastCopied) == 1 && (faceMask & 32) != 0 ? 1 : 0;
    }

    RenderTexture::SetActive(nullptr);
    // The blur leaves a bias of -1 on the cubes it read, which would shift later sampling by a
    // level.
    a->SetMipMapBias(0.0f);
    b->SetMipMapBias(0.0f);
    // A changes to filter mode 2 once its chain is complete; after a partial step it stays at 0.
    if (result != 0)
        a->SetFilterMode(2);
    if (openedFrame)
        device.EndFrame();
    return result;
}
