/*
 * Holds the per-frame state of a camera's render loop and the comparisons that tell whether two
 * draws can share state. PrepareFrame takes a snapshot of the camera and empties the object lists
 * and texture slots; passes then share render textures through the slots until ReleaseTempTextures
 * hands them back to the pool. The comparison functions at the end use no loop state.
 */
#include "Runtime/RenderLoops/RenderLoop.h"

#include <cmath>
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Lights/ForwardLights.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

RenderLoop& GetCameraRenderLoop(Camera& camera)
{
    if (camera.GetRenderLoopPtr() == nullptr)
        camera.SetRenderLoop(std::make_shared<RenderLoop>(camera));
    return *camera.GetRenderLoopPtr();
}

void RenderLoop::PrepareFrame(bool suppressQueueRenderables, bool hasReplacementShader)
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetPosition();
    m_RenderRect = m_Camera.GetCameraRect(true);
    const int sortMode = m_Camera.GetSortMode();
    // Mode 1 forces sorting by distance from the camera position, mode 2 by view depth; other
    // modes follow the camera's projection.
    m_SortOrthographic = sortMode == 1 ? false : sortMode == 2 ? true : m_Camera.GetOrthographic();
    m_SuppressQueueRenderables = suppressQueueRenderables;
    m_HasReplacementShader = hasReplacementShader;
    m_Opaque.clear();
    m_Transparent.clear();
    // This forgets the pointers without releasing them, so ReleaseTempTextures has to run before
    // the next frame is prepared.
    std::fill(std::begin(m_BuiltinTextures), std::end(m_BuiltinTextures), nullptr);
}

void RenderLoop::SetTempTexture(int slot, RenderTexture* texture)
{
    // Other slots are ignored silently; a texture already in the slot is overwritten, not
    // released.
    if (slot >= 0 && slot < kBuiltinRTSlotCount && slot != kBuiltinRTActive)
        m_BuiltinTextures[slot] = texture;
}

RenderTexture* RenderLoop::GetTempTexture(int slot) const
{
    if (slot == kBuiltinRTActive)
        return RenderTexture::GetActive();
    return slot >= 0 && slot < kBuiltinRTSlotCount ? m_BuiltinTextures[slot] : nullptr;
}

void RenderLoop::ReleaseTempTextures()
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    for (RenderTexture*& texture : m_BuiltinTextures)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
}

bool LODFadeEqual(float a, float b)
{
    // The sign is -1, 0 or 1, so a fade of exactly 0 equals only another 0.
    const int signA = (a > 0.0f) - (a < 0.0f), signB = (b > 0.0f) - (b < 0.0f);
    if (signA != signB)
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    // For example, 0.50 and 0.56 both give step 8 and match, while 0.57 gives 9.
    return std::floor(16.0f * a) == std::floor(16.0f * b);
}

bool ForwardLightsBlockEqual(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount ||
        a->vertexLightCount != b->vertexLightCount)
        return false;
    const ActiveLight* const* lightsA = a->GetLights();
    const ActiveLight* const* lightsB = b->GetLights();
    // The counts already match, so one total bounds both arrays. Lights are compared by pointer,
    // position by position.
    for (int i = 0; i < a->pixelLightCount + a->vertexLightCount; ++i)
        if (lightsA[i] != lightsB[i])
            return false;
    return std::fabs(a->lastPixelLightFade - b->lastPixelLightFade) <= 1e-6f &&
           std::fabs(a->lastVertexLightFade - b->lastVertexLightFade) <= 1e-6f;
}

bool ForwardLightsBlocksIdentical(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
    // The harmonics are compared byte by byte, the fades by value without tolerance.
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
        a.vertexLightCount != b.vertexLightCount || a.lastPixelLightFade != b.lastPixelLightFade ||
        a.lastVertexLightFade != b.lastVertexLightFade || std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
        return false;
    const ActiveLight* const* lightsA = a.GetLights();
    const ActiveLight* const* lightsB = b.GetLights();
    for (int i = 0; i < a.pixelLightCount + a.vertexLightCount; ++i)
        if (lightsA[i] != lightsB[i])
            return false;
    return true;
}
