/*
 * Renders a camera on demand, outside the frame's normal camera sequence, either once into its own
 * target or face by face into a cubemap. Such a render can start in the middle of another camera's
 * work, so the device state, the active texture and the render manager's current camera are saved
 * first and put back after drawing. Both renders update the renderers, cull, and hand the result
 * to RenderCamera inside a device frame. The plain setup function is the exception: it leaves its
 * camera current and restores nothing.
 */
#include "Runtime/RenderLoops/CameraStandalone.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/RendererUpdate.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// What an off-loop render changes of the device and the render manager, put back afterwards.
struct CameraRenderState
{
    RectInt viewport;
    int activeTextureID = 0; // 0: the back buffer
    bool sRGBWrite = false;
    // The camera is kept by ID, as the active texture is, and looked up again at restore, so no
    // pointer is held across a render that runs script callbacks. 0 means there was no current
    // camera.
    int currentCameraID = 0;
    Matrix4x4f world, view, projection;
};

// Has to run before the new camera is made current, or the restore would bring back the camera
// just rendered.
void SaveCameraRenderState(CameraRenderState& state)
{
    GfxDevice& device = GetGfxDevice();
    device.GetViewport(state.viewport);
    const RenderTexture* active = RenderTexture::GetActive();
    state.activeTextureID = active != nullptr ? active->GetInstanceID() : 0;
    state.sRGBWrite = device.GetSRGBWrite();
    const Camera* current = GetRenderManager().GetCurrentCamera();
    state.currentCameraID = current != nullptr ? current->GetInstanceID() : 0;
    state.world = device.GetWorldMatrix();
    state.view = device.GetViewMatrix();
    state.projection = device.GetProjectionMatrix();
}

void RestoreCameraRenderState(const CameraRenderState& state, Tintral::ShaderPassContext& context)
{
    Camera* camera =
        state.currentCameraID != 0 ? dynamic_pptr_cast<Camera>(Object::IDToPointer(state.currentCameraID)) : nullptr;
    GetRenderManager().SetCurrentCamera(camera);
    // Brings back the earlier camera's keywords and shader values without touching the target. It
    // also overwrites the device's view and projection, which is why the saved matrices are
    // written after it.
    if (camera != nullptr)
        SetupCameraRender(*camera, context, 0);
    RenderTexture* texture = state.activeTextureID != 0
                                 ? dynamic_pptr_cast<RenderTexture>(Object::IDToPointer(state.activeTextureID))
                                 : nullptr;
    // A null texture selects the back buffer. The target is activated before the sRGB state and
    // viewport are written, so the saved values have the last word.
    RenderTexture::SetActive(texture, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(state.sRGBWrite);
    device.SetViewport(state.viewport);
    device.SetProjectionMatrix(state.projection);
    device.SetViewMatrix(state.view);
    device.SetWorldMatrix(state.world);
    // The planes follow from the matrices, so they are recalculated once those are back.
    RecalculateDeviceFrustumPlanes(device);
}

// The view basis (x, y, z rows) of each cube face, seen from the camera's position.
const float kCubeFaceBases[6][3][3] = {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                                       {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                       {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};

// Moves the camera to the origin, then turns the world into the face's axes. With the camera at
// (2, 0, 0) and face 0, the point (7, 0, 0) becomes (5, 0, 0) and then (0, 0, -5): straight ahead,
// as the view looks down -z.
Matrix4x4f CubeFaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f basis = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            basis.Get(row, column) = kCubeFaceBases[face][row][column];
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    Matrix4x4f result;
    MultiplyMatrices4x4(basis, translation, result);
    return result;
}
} // namespace

void StandaloneRender(Camera& camera, unsigned flags, Shader* replacementShader, const std::string& tag)
{
    if (!IsGfxDevice())
        return;
    // Pending renderer changes are applied before the cull, which would otherwise work from old
    // data.
    UpdateAllRenderers();
    // Modules that prepare their geometry for each camera (the UI canvas) do so for this one.
    GlobalCallbacks::Get().beforeStandaloneCameraRender.Invoke(&camera);
    CameraRenderState state;
    const bool restore = (flags & kRenderFlagKeepRenderState) == 0;
    if (restore)
        SaveCameraRenderState(state);
    GetRenderManager().SetCurrentCamera(&camera);
    // An aspect nobody set by hand is worked out afresh before the cull, whose frustum depends on
    // it.
    if (camera.IsImplicitAspect())
        camera.ResetAspect();
    CullResults results;
    // Culling needs the replacement shader and tag as well; an ID of 0 stands for no replacement.
    camera.StandaloneCull(replacementShader != nullptr ? replacementShader->GetInstanceID() : 0, tag, results);
    AutoGfxDeviceBeginEndFrame frame(GetGfxDevice());
    if (frame.GetSuccess())
    {
        const unsigned renderFlags =
            flags | (replacementShader != nullptr ? unsigned(kRenderFlagStandalone | kRenderFlagExplicitShaderReplace)
                                                  : unsigned(kRenderFlagStandalone));
        RenderCamera(camera, results, GetDefaultPassContext(), int(renderFlags));
        // Restoring issues device calls, so it happens before the frame ends.
        if (restore)
            RestoreCameraRenderState(state, GetDefaultPassContext());
    }
    frame.End();
}

// Prepares the device for drawing with this camera without culling or rendering anything.
void StandaloneSetup(Camera& camera, Tintral::ShaderPassContext& context)
{
    GetRenderManager().SetCurrentCamera(&camera);
    SetupCameraRender(camera, context, kRenderFlagStandalone | kRenderFlagSetTargetAndViewport);
}

// Bit i of faceMask selects face i, so 3 renders faces 0 and 1 and 63 all six. Unsuitable targets
// are turned down with false before the camera or the device is changed.
bool StandaloneRenderToCubemap(Camera& camera, Texture* target, int faceMask, CustomCullCallback* callback,
                               void* userData)
{
    Cubemap* cubemap = dynamic_pptr_cast<Cubemap>(target);
    RenderTexture* cubeTexture = dynamic_pptr_cast<RenderTexture>(target);
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // The faces are drawn into a flat work texture. A cube render texture passes on its own colour
    // format, so the copy needs no conversion; a Cubemap uses the device's default.
    int workFormat = device.GetDefaultRTFormat();
    if (cubemap != nullptr)
    {
        // The faces are read back into the cubemap's pixels in memory, which a texture that is not
        // readable does not offer.
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const int format = cubemap->GetTextureFormat();
        if (cubemap->CheckHasPixelData() && format != kTexFormatARGB32 && format != kTexFormatRGB24)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", camera.GetInstanceID());
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCube)
        {
            ErrorStringObject("Render texture must be a cubemap", camera.GetInstanceID());
            return false;
        }
        workFormat = cubeTexture->GetColorFormat();
    }
    else
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", camera.GetInstanceID());
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Missing device support answers false without logging an error, unlike a wrong target.
    if (!RenderTexture::IsEnabled() || !caps.hasRenderToCubemap)
        return false;

    AutoGfxDeviceBeginEndFrame frame(device);
    if (!frame.GetSuccess())
        return false;
    UpdateAllRenderers();
    const int size = target->GetDataWidth();
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* work =
        pool != nullptr ? pool->GetTempBuffer(size, size, kDepthFormat24, workFormat, 0, kTempBufferReadWriteDefault, 1)
                        : nullptr;
    if (work == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture",
                          camera.GetInstanceID());
        return false;
    }

    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    CameraRenderState state;
    SaveCameraRenderState(state);
    GetRenderManager().SetCurrentCamera(&camera);
    // The camera draws into the work texture for the whole loop; its own target is kept here and
    // swapped back at the end.
    const PPtr<RenderTexture> savedTarget = camera.SwapTargetTextureForRender(PPtr<RenderTexture>(work));
    CameraTemporarySettings settings;
    camera.GetTemporarySettings(settings);
    // At 90 degrees and aspect 1 the view is as wide as twice the distance, since tan 45 is 1, so
    // six views meet at their edges without gaps or overlap. The settings are saved first because
    // these calls change the camera itself.
    camera.SetFov(90.0f);
    camera.SetAspect(1.0f);
    // A path of 0 or 1 is kept, a higher one is lowered to 1 for the faces.
    if (camera.CalculateRenderingPath() > 1)
        camera.SetRenderingPath(1);
    // The face bases have determinant +1, while a camera's usual view matrix, with its flipped z,
    // has -1. Triangles therefore wind the other way on screen, and the culled side has to be
    // swapped to match.
    device.SetUserBackfaceMode(true);

    // Read once before the view matrix is overridden, so the faces share one centre.
    const Vector3f position = camera.GetPosition();
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        RenderTexture::SetActive(work, 0, -1, 0);
        camera.SetWorldToCameraMatrix(CubeFaceWorldToCamera(face, position));
        // Each face looks another way and needs its own cull, with fresh results carrying the
        // caller's callback.
        CullResults results;
        results.sceneCullingParameters.customCullCallback = callback;
        results.sceneCullingParameters.customCullUserData = userData;
        CameraCullingParameters parameters;
        parameters.camera = &camera;
        // The force flag lets a disabled camera be used for this.
        parameters.cullingFlags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                                  (camera.GetUseOcclusionCulling() ? uint32_t(kCullFlagOcclusionCull) : 0u);
        camera.CustomCull(parameters, results);
        RenderCamera(camera, results, context, kRenderFlagStandalone | kRenderFlagSetTargetAndViewport);
        if (cubemap != nullptr)
        {
            // ReadPixels takes from the active texture, and the render may have left another one
            // active.
            RenderTexture::SetActive(work, 0, -1, 0);
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        }
        else
        {
            // Activates the side of the cube with this face's index; the next turn makes the work
            // texture active again.
            RenderTexture::SetActive(cubeTexture, 0, face, 0);
            RenderTexture::FindAndSetSRGBWrite(cubeTexture);
            if (Kavri::Material* copy = GetBlitCopyMaterial())
                BlitWithMaterial(work, cubeTexture, *copy, -1, false, face);
        }
    }

    // The camera gets its own view, settings and target back before the state is restored: if it
    // was also the current camera beforehand, the restore sets it up again and would otherwise use
    // the 90 degree face view.
    camera.ResetWorldToCameraMatrix();
    camera.SetTemporarySettings(settings);
    camera.SwapTargetTextureForRender(savedTarget);
    RestoreCameraRenderState(state, context);
    device.SetUserBackfaceMode(false);
    // The pool cannot be null here, as the work texture came from it.
    pool->ReleaseTempBuffer(work);
    if (cubemap != nullptr)
    {
        cubemap->SetStoredColorSpaceNoDirtyNoApply(0);
        // The pixels read back are uploaded once, after the last face, rather than per face.
        cubemap->Apply(false, false);
    }
    frame.End();
    return true;
}
