/*
 * Implements the grab pass hooks with plain functions that pass textures around as instance IDs. A
 * grab takes a temporary texture, copies the current target's pixels into it and returns its ID,
 * or 0 when nothing could be grabbed. The other hooks turn that ID back into a texture to bind it
 * as a global shader property or to return it to the pool.
 */
#include "Runtime/Rendering/Camera/GrabPassScreen.h"

#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
constexpr int kGrabDepthFormat = 2;
constexpr int kBilinearFilter = 1;

bool HasCurrentCamera() { return GetRenderManager().GetCurrentCamera() != nullptr; }

// An ID that belongs to another kind of object gives null.
RenderTexture* GrabTexture(int instanceID) { return dynamic_pptr_cast<RenderTexture>(Object::IDToPointer(instanceID)); }

// The size of the target being drawn: the active texture's, or the camera's pixel rectangle on
// the back buffer.
void GrabSize(const Camera& camera, int& width, int& height)
{
    // An active texture takes precedence over the camera, since it is what is being drawn into.
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
        return;
    }
    const Rectf rect = camera.GetCameraRect(true);
    // Rounds to the nearest pixel: 799.6 becomes 800.
    width = SaturatedTruncateToInt(rect.width + 0.5f);
    height = SaturatedTruncateToInt(rect.height + 0.5f);
}

int GrabScreen()
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (camera == nullptr || pool == nullptr)
        return 0;
    int width = 0, height = 0;
    GrabSize(*camera, width, height);
    // The format follows the camera, so an HDR image is not squeezed into the default format.
    const int format = camera->GetUsingHDR() ? kRTFormatDefaultHdr : kRTFormatDefault;
    RenderTexture* texture =
        pool->GetTempBuffer(width, height, kGrabDepthFormat, format, 0, kTempBufferReadWriteDefault, 1);
    if (texture == nullptr)
        return 0;
    texture->SetName("GrabPass Temp");
    // The copied area comes from the camera's render rectangle, while the texture's size came from
    // GrabSize.
    const RectInt rect = RoundRectToInt(camera->GetRenderRectangle());
    texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->CorrectVerticalTexelSize(false);
    return texture->GetInstanceID();
}

void ReleaseGrab(int instanceID) { ReleaseTempRenderTexture(GrabTexture(instanceID)); }

void SetGlobalGrab(int instanceID, int32_t propertyName)
{
    RenderTexture* texture = GrabTexture(instanceID);
    // The texture may be gone by now; the global property then keeps its previous value.
    if (texture == nullptr)
        return;
    texture->SetFilterMode(kBilinearFilter);
    texture->SetGlobalProperty(Tintral::FastPropertyName::FromIndex(propertyName));
}
} // namespace

void InstallGrabPassHooks()
{
    GrabPassHooks& hooks = GetGrabPassHooks();
    hooks.hasCurrentCamera = &HasCurrentCamera;
    hooks.grabScreen = &GrabScreen;
    hooks.releaseTexture = &ReleaseGrab;
    hooks.setGlobalTexture = &SetGlobalGrab;
    hooks.renderTexturesEnabled = &RenderTexture::IsEnabled;
}
