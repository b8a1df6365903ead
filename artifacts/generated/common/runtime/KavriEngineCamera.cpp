// KavriEngine.Camera: projection and clipping, viewports, clearing, the target texture, the
// matrices and their resets, point conversions and rays, the camera lists, replacement shaders,
// per-layer cull distances, copies and the oblique projection, rendering on demand (into the
// target or a cubemap) and the command buffers of the camera events. Raycasts from the camera and
// script-set target buffers are not bound yet.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Modules/IPhysics2D.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "artifacts/generated/WrappedValueBinding.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/CameraStandalone.h"
#include "Runtime/RenderLoops/CommandBuffer.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Connects script calls on a camera to the native Camera, the render manager's camera lists, the
// standalone render functions and the physics modules. Nearly every instance call first passes its
// managed self through this helper, then forwards one value or copies a result out. Calls with
// more arguments check them in a fixed order, which decides whether a script sees an exception, a
// logged error or a null result. The camera lists share one counting and one filling function, and
// the command buffer calls share their event and buffer checks. Both raycasts build the same layer
// mask and return the object that was hit.
Camera& CameraSelf(MonoObject* self) { return ScriptingSelf<Camera>(self); }

// --- Plain accessors ---
float Camera_Get_Custom_PropFieldOfView(MonoObject* self) { return CameraSelf(self).GetFov(); }
void Camera_Set_Custom_PropFieldOfView(MonoObject* self, float value) { CameraSelf(self).SetFov(value); }
float Camera_Get_Custom_PropNearClipPlane(MonoObject* self) { return CameraSelf(self).GetNear(); }
void Camera_Set_Custom_PropNearClipPlane(MonoObject* self, float value) { CameraSelf(self).SetNear(value); }
float Camera_Get_Custom_PropFarClipPlane(MonoObject* self) { return CameraSelf(self).GetFar(); }
void Camera_Set_Custom_PropFarClipPlane(MonoObject* self, float value) { CameraSelf(self).SetFar(value); }
int Camera_Get_Custom_PropRenderingPath(MonoObject* self) { return CameraSelf(self).GetRenderingPath(); }
void Camera_Set_Custom_PropRenderingPath(MonoObject* self, int value) { CameraSelf(self).SetRenderingPath(value); }
// This value is calculated on request, so it can differ from the path a script stored through
// renderingPath.
int Camera_Get_Custom_PropActualRenderingPath(MonoObject* self) { return CameraSelf(self).CalculateRenderingPath(); }
bool Camera_Get_Custom_PropHdr(MonoObject* self) { return CameraSelf(self).GetHDR(); }
void Camera_Set_Custom_PropHdr(MonoObject* self, bool value) { CameraSelf(self).SetHDR(value); }
float Camera_Get_Custom_PropOrthographicSize(MonoObject* self) { return CameraSelf(self).GetOrthographicSize(); }
void Camera_Set_Custom_PropOrthographicSize(MonoObject* self, float value)
{
    CameraSelf(self).SetOrthographicSize(value);
}
bool Camera_Get_Custom_PropOrthographic(MonoObject* self) { return CameraSelf(self).GetOrthographic(); }
void Camera_Set_Custom_PropOrthographic(MonoObject* self, bool value) { CameraSelf(self).SetOrthographic(value); }
int Camera_Get_Custom_PropTransparencySortMode(MonoObject* self) { return CameraSelf(self).GetSortMode(); }
void Camera_Set_Custom_PropTransparencySortMode(MonoObject* self, int value) { CameraSelf(self).SetSortMode(value); }
float Camera_Get_Custom_PropDepth(MonoObject* self) { return CameraSelf(self).GetDepth(); }
void Camera_Set_Custom_PropDepth(MonoObject* self, float value) { CameraSelf(self).SetDepth(value); }
float Camera_Get_Custom_PropAspect(MonoObject* self) { return CameraSelf(self).GetAspect(); }
void Camera_Set_Custom_PropAspect(MonoObject* self, float value) { CameraSelf(self).SetAspect(value); }
int Camera_Get_Custom_PropCullingMask(MonoObject* self) { return int(CameraSelf(self).GetCullingMask()); }
void Camera_Set_Custom_PropCullingMask(MonoObject* self, int value)
{
    // The cast keeps the bit pattern: a script's -1 arrives as 0xFFFFFFFF, all 32 layers, and the
    // getter's cast turns it back into -1. The event mask makes the same round trip.
    CameraSelf(self).SetCullingMask(uint32_t(value));
}
// A constant that needs no camera: 31 is the index of the last bit in a 32-bit layer mask.
int Camera_Get_Custom_PropPreviewCullingLayer() { return 31; }
int Camera_Get_Custom_PropEventMask(MonoObject* self) { return int(CameraSelf(self).GetEventMask()); }
void Camera_Set_Custom_PropEventMask(MonoObject* self, int value) { CameraSelf(self).SetEventMask(uint32_t(value)); }

void Camera_CUSTOM_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf& value)
{
    value = CameraSelf(self).GetBackgroundColor();
}

void Camera_CUSTOM_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf& value)
{
    CameraSelf(self).SetBackgroundColor(value);
}

void Camera_CUSTOM_INTERNAL_get_rect(MonoObject* self, Rectf& value)
{
    value = CameraSelf(self).GetNormalizedViewportRect();
}
void Camera_CUSTOM_INTERNAL_set_rect(MonoObject* self, const Rectf& value)
{
    CameraSelf(self).SetNormalizedViewportRect(value);
}
void Camera_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf& value)
{
    value = CameraSelf(self).GetCameraRect(true);
}
void Camera_CUSTOM_INTERNAL_set_pixelRect(MonoObject* self, const Rectf& value)
{
    CameraSelf(self).SetScreenViewportRect(value);
}

MonoObject* Camera_Get_Custom_PropTargetTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(CameraSelf(self).GetTargetTexture());
}

void Camera_Set_Custom_PropTargetTexture(MonoObject* self, MonoObject* texture)
{
    // A null or destroyed texture arrives as a null pointer, which clears the target and raises
    // nothing.
    CameraSelf(self).SetTargetTexture(ScriptingObjectArgument<RenderTexture>(texture));
}

// Camera.SetTargetBuffers: a managed RenderBuffer is laid out as ScriptingRenderBuffer (the
// render texture's instance ID, then its surface).
void Camera_CUSTOM_INTERNAL_CALL_SetTargetBuffersImpl(MonoObject* self, const ScriptingRenderBuffer& color,
                                                      const ScriptingRenderBuffer& depth)
{
    // One colour buffer is passed as an array of length 1, so the single and the multiple form
    // share one native entry point.
    CameraSelf(self).SetTargetBuffersScript(1, &color, depth);
}

void Camera_CUSTOM_INTERNAL_CALL_SetTargetBuffersMRTImpl(MonoObject* self, MonoArray* colors,
                                                         const ScriptingRenderBuffer& depth)
{
    Camera& camera = CameraSelf(self);
    // A count outside 1 to 8 is logged by the camera, which then changes nothing.
    const size_t count = mono_array_length_safe_wrapper(colors);
    // Element 0 has an address only when the array holds something; an empty array is passed as
    // count 0 with a null pointer.
    const ScriptingRenderBuffer* buffers =
        count > 0 ? static_cast<const ScriptingRenderBuffer*>(
                        scripting_array_element_ptr(colors, 0, sizeof(ScriptingRenderBuffer)))
                  : nullptr;
    // The length is capped before it is narrowed to int. Without the cap a length of 4294967297
    // would wrap to 1 and look like a valid count; capped, it becomes 2147483647 and is still
    // rejected.
    camera.SetTargetBuffersScript(int(std::min<size_t>(count, size_t(INT32_MAX))), buffers, depth);
}

// Width and height both come from the integer viewport rectangle, so they are whole pixels from
// the same rounding.
int Camera_Get_Custom_PropPixelWidth(MonoObject* self) { return CameraSelf(self).GetScreenViewportRectInt().width; }
int Camera_Get_Custom_PropPixelHeight(MonoObject* self) { return CameraSelf(self).GetScreenViewportRectInt().height; }

// --- Matrices ---
void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f& value)
{
    value = CameraSelf(self).GetCameraToWorldMatrix();
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f& value)
{
    value = CameraSelf(self).GetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(MonoObject* self, const Matrix4x4f& value)
{
    CameraSelf(self).SetWorldToCameraMatrix(value);
}

void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(MonoObject* self)
{
    CameraSelf(self).ResetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f& value)
{
    value = CameraSelf(self).GetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_set_projectionMatrix(MonoObject* self, const Matrix4x4f& value)
{
    CameraSelf(self).SetProjectionMatrix(value);
}

void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self) { CameraSelf(self).ResetProjectionMatrix(); }
void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(MonoObject* self) { CameraSelf(self).ResetAspect(); }
void Camera_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f& value) { value = CameraSelf(self).GetVelocity(); }
int Camera_Get_Custom_PropClearFlags(MonoObject* self) { return int(CameraSelf(self).GetClearFlags()); }
void Camera_Set_Custom_PropClearFlags(MonoObject* self, int value) { CameraSelf(self).SetClearFlags(uint32_t(value)); }
bool Camera_Get_Custom_PropStereoEnabled(MonoObject* self) { return CameraSelf(self).GetStereoEnabled(); }
float Camera_Get_Custom_PropStereoSeparation(MonoObject* self) { return CameraSelf(self).GetStereoSeparation(); }
void Camera_Set_Custom_PropStereoSeparation(MonoObject* self, float value)
{
    CameraSelf(self).SetStereoSeparation(value);
}
float Camera_Get_Custom_PropStereoConvergence(MonoObject* self) { return CameraSelf(self).GetStereoConvergence(); }
void Camera_Set_Custom_PropStereoConvergence(MonoObject* self, float value)
{
    CameraSelf(self).SetStereoConvergence(value);
}
int Camera_Get_Custom_PropTargetDisplay(MonoObject* self) { return int(CameraSelf(self).GetTargetDisplay()); }
void Camera_Set_Custom_PropTargetDisplay(MonoObject* self, int value)
{
    CameraSelf(self).SetTargetDisplay(uint32_t(value));
}

// --- Conversions ---
Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).WorldToScreenPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).WorldToViewportPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).ViewportToWorldPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).ScreenToWorldPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).ScreenToViewportPoint(position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).ViewportToScreenPoint(position);
}

// Rays use only the point's x and y.
Ray Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).ViewportPointToRay(Vector2f(position.x, position.y));
}

Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f& position)
{
    return CameraSelf(self).ScreenPointToRay(Vector2f(position.x, position.y));
}

// --- Camera lists ---
// The first enabled camera (exactly of class Camera) among the objects tagged "MainCamera".
MonoObject* Camera_Get_Custom_PropMain()
{
    // The search result goes into a list with temporary memory that lives only for this call; the
    // game objects in it are borrowed.
    dynamic_array<Kavri::GameObject*> tagged(kMemTempAlloc);
    Kavri::GameObject::FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (Kavri::GameObject* gameObject : tagged)
    {
        // An object without such a component gives null here, and the loop goes on to the next
        // tagged object.
        Camera* camera = gameObject->QueryComponentExactType<Camera>();
        // A disabled camera does not end the search: if the first tagged camera is off and the
        // second is on, the second is returned.
        if (camera != nullptr && camera->GetEnabled())
            return Scripting::ScriptingWrapperFor(camera);
    }
    // With no match the script receives null, not an exception, so callers have to test the
    // result.
    return nullptr;
}

MonoObject* Camera_Get_Custom_PropCurrent()
{
    return Scripting::ScriptingWrapperFor(GetRenderManager().GetCurrentCamera());
}

// The size every camera array must have: 2 on-screen and 1 off-screen camera give 3.
// StoreAllCameras walks the same two lists, so they must not change between the count and the
// fill.
int AllCamerasCount()
{
    const RenderManager& manager = GetRenderManager();
    return int(manager.GetOnscreenCameras().size() + manager.GetOffscreenCameras().size());
}

// On-screen cameras first, from index 0.
void StoreAllCameras(MonoArray* array)
{
    // The array must hold at least AllCamerasCount() elements, because the filling loop does not
    // compare its index with the length. Both callers ensure this, one by allocating that size and
    // the other by checking it.
    const RenderManager& manager = GetRenderManager();
    size_t index = 0;
    for (const RenderManager::CameraContainer* list : {&manager.GetOnscreenCameras(), &manager.GetOffscreenCameras()})
        for (Camera* camera : *list)
            scripting_array_set_ref(array, index++, Scripting::ScriptingWrapperFor(camera));
    // The index continues where the cameras ended. With 3 cameras and an array of 5, elements 3
    // and 4 are set to null, so a reused array keeps no cameras from an earlier call.
    for (const size_t length = mono_array_length_safe_wrapper(array); index < length; ++index)
        scripting_array_set_ref(array, index, nullptr);
}

MonoArray* Camera_Get_Custom_PropAllCameras()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoArray* array = scripting_array_new(manager != nullptr ? manager->GetCommonClasses().camera : nullptr,
                                           size_t(AllCamerasCount()));
    // When no array could be created there is nothing to fill, and the script receives null.
    if (array != nullptr)
        StoreAllCameras(array);
    return array;
}

int Camera_Get_Custom_PropAllCamerasCount() { return AllCamerasCount(); }

int Camera_CUSTOM_GetAllCameras(MonoArray* cameras)
{
    // The null check has to precede the length check, so that a missing array gets its own
    // exception and not the message about its size.
    if (cameras == nullptr)
        Scripting::RaiseNullException("(null)");
    const int count = AllCamerasCount();
    // A larger array is accepted and a smaller one raises before any element is written, so the
    // caller's array is unchanged after the exception.
    if (mono_array_length_safe_wrapper(cameras) < size_t(count))
        Scripting::RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of "
                                          "cameras. Use Camera.allCamerasCount to get the needed size.");
    StoreAllCameras(cameras);
    // The count tells the script how many leading elements are cameras; it can be less than the
    // array's length.
    return count;
}

// --- Replacement shaders, culling and copies ---
void Camera_CUSTOM_SetReplacementShader(MonoObject* self, MonoObject* shader, ICallString tag)
{
    Camera& camera = CameraSelf(self);
    // The shader is passed by instance ID, without being resolved to a native object here. The
    // converted tag is a temporary that lives until the end of the statement, so its character
    // pointer is valid for the whole call.
    camera.SetReplacementShader(GetInstanceIDFromScriptingWrapper(shader), tag.AsUTF8().c_str());
}

void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(MonoObject* self)
{
    // Resetting uses the same setter with instance ID 0, the ID of a null shader, so there is no
    // separate reset path to maintain.
    CameraSelf(self).SetReplacementShader(0, "");
}
bool Camera_Get_Custom_PropUseOcclusionCulling(MonoObject* self) { return CameraSelf(self).GetUseOcclusionCulling(); }
void Camera_Set_Custom_PropUseOcclusionCulling(MonoObject* self, bool value)
{
    CameraSelf(self).SetUseOcclusionCulling(value);
}

MonoArray* Camera_Get_Custom_PropLayerCullDistances(MonoObject* self)
{
    const Camera& camera = CameraSelf(self);
    const ScriptingManager* manager = GetScriptingManagerPtr();
    // One float for each of the 32 layers. The script gets a copy: changing an element has no
    // effect on the camera until the whole array is assigned back through the setter.
    MonoArray* array = scripting_array_new(manager != nullptr ? manager->GetCommonClasses().floatSingle : nullptr, 32);
    // The block copy moves 32 * 4 = 128 bytes in one step, so the camera's table must always hold
    // 32 consecutive floats.
    if (array != nullptr)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(float)), camera.GetLayerCullDistances(),
                    32 * sizeof(float));
    return array;
}

// The array is checked before the camera.
void Camera_Set_Custom_PropLayerCullDistances(MonoObject* self, MonoArray* distances)
{
    if (distances == nullptr)
        Scripting::RaiseNullException("(null)");
    // The length must match exactly because the camera receives only a pointer to the first float
    // and no count; a shorter array would be read past its end.
    if (mono_array_length_safe_wrapper(distances) != 32)
        Scripting::RaiseFormattedException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    CameraSelf(self).SetLayerCullDistances(
        static_cast<const float*>(scripting_array_element_ptr(distances, 0, sizeof(float))));
}

bool Camera_Get_Custom_PropLayerCullSpherical(MonoObject* self) { return CameraSelf(self).GetLayerCullSpherical(); }
void Camera_Set_Custom_PropLayerCullSpherical(MonoObject* self, bool value)
{
    CameraSelf(self).SetLayerCullSpherical(value);
}

// A missing source is logged before the camera is looked at.
void Camera_CUSTOM_CopyFrom(MonoObject* self, MonoObject* other)
{
    const Camera* source = ScriptingObjectArgument<Camera>(other);
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        // The call ends without an exception and the destination camera is left as it was. Since
        // self has not been resolved yet, an invalid self goes unreported in this case.
        return;
    }
    CameraSelf(self).CopyFrom(*source);
}

int Camera_Get_Custom_PropDepthTextureMode(MonoObject* self) { return int(CameraSelf(self).GetDepthTextureMode()); }
void Camera_Set_Custom_PropDepthTextureMode(MonoObject* self, int value)
{
    CameraSelf(self).SetDepthTextureMode(uint32_t(value));
}

bool Camera_Get_Custom_PropClearStencilAfterLightingPass(MonoObject* self)
{
    return CameraSelf(self).GetClearStencilAfterLightingPass();
}

void Camera_Set_Custom_PropClearStencilAfterLightingPass(MonoObject* self, bool value)
{
    CameraSelf(self).SetClearStencilAfterLightingPass(value);
}

// The answer is true for every camera. The argument is not even resolved, so a null self raises
// nothing here.
bool Camera_CUSTOM_IsFiltered(MonoObject*) { return true; }

// Zero gives 0, and so does NaN, because both comparisons are false for it.
float SignOf(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

// The projection with its near plane moved onto the clip plane (given in camera space).
Matrix4x4f Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix(MonoObject* self, const Vector4f& plane)
{
    // This is a local copy, so the camera's own projection stays as it is; the script decides
    // whether to assign the result.
    Matrix4x4f projection = CameraSelf(self).GetProjectionMatrix();
    Matrix4x4f inverse;
    Matrix4x4f::Invert_Full(projection, inverse);
    // The corner of the far plane in clip space that lies on the clip plane's side. An axis on
    // which the plane has no component gets 0, the middle of that axis.
    const Vector4f corner(SignOf(plane.x), SignOf(plane.y), 1.0f, 1.0f);
    Vector4f q;
    // Multiplies the inverse projection by the corner, which takes it back to camera space. No
    // division by w follows, so projecting q gives exactly the corner again, with z and w both 1.
    for (int row = 0; row < 4; ++row)
        q[row] = inverse.Get(row, 0) * corner.x + inverse.Get(row, 1) * corner.y + inverse.Get(row, 2) * corner.z +
                 inverse.Get(row, 3) * corner.w;
    // Scales the plane so that its dot product with q is 2; that product must not be zero.
    // Example: a 90 degree square projection with near 1 and far 3 has third row (0, 0, -2, -3)
    // and last row (0, 0, -1, 0). For the plane (0, 0, -1, -2), q is (0, 0, -1, 1/3), the product
    // is 1/3 and the scale is 6.
    const float scale = 2.0f / (plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w);
    const Vector4f c(plane.x * scale, plane.y * scale, plane.z * scale, plane.w * scale);
    // The near plane is the sum of the third and the last row, so the third row becomes the scaled
    // plane minus the last row, which stays unchanged. In the example it becomes (0, 0, -5, -12):
    // depth 2 then gives z/w = -2/2 = -1, the near plane, and depth 3 gives 3/3 = 1, still the far
    // plane.
    for (int column = 0; column < 4; ++column)
        projection.Get(2, column) = c[column] - projection.Get(3, column);
    return projection;
}
// --- Rendering on demand ---
void Camera_CUSTOM_Render(MonoObject* self)
{
    StandaloneRender(CameraSelf(self), kRenderFlagSetTargetAndViewport, nullptr, std::string());
}

void Camera_CUSTOM_RenderDontRestore(MonoObject* self)
{
    // The keep-state flag is the only difference from Render.
    StandaloneRender(CameraSelf(self), kRenderFlagSetTargetAndViewport | kRenderFlagKeepRenderState, nullptr,
                     std::string());
}

// The camera is resolved before the tag is converted (a raise unwinds without destructors).
void Camera_CUSTOM_RenderWithShader(MonoObject* self, MonoObject* shader, ICallString tag)
{
    Camera& camera = CameraSelf(self);
    // A null or destroyed shader is not an error here; the render call receives a null
    // replacement, as it does from Render.
    Shader* replacement = ScriptingObjectArgument<Shader>(shader);
    // The text is copied into a string because the converted temporary is gone after this
    // statement, while the render call in the next one still needs it.
    const std::string tagText = tag.AsUTF8().c_str();
    StandaloneRender(camera, kRenderFlagSetTargetAndViewport, replacement, tagText);
}

// Null or destroyed: no camera is current and the back buffer is the target again.
void Camera_CUSTOM_SetupCurrent(MonoObject* camera)
{
    Camera* native = ScriptingObjectArgument<Camera>(camera);
    if (native != nullptr)
    {
        StandaloneSetup(*native, GetDefaultPassContext());
        // Returning here keeps the reset below from undoing the setup just made.
        return;
    }
    GetRenderManager().SetCurrentCamera(nullptr);
    // The render target belongs to the graphics device, so without a device only the current
    // camera is cleared.
    if (IsGfxDevice())
        RenderTexture::SetActive(nullptr, 0, -1, 0);
}

bool RenderCameraToCubemap(MonoObject* self, Texture* target, int faceMask)
{
    // Render textures and cubemaps share this path. The target is checked before the camera, so a
    // missing target gives a logged error and false even when self is invalid too.
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return StandaloneRenderToCubemap(CameraSelf(self), target, faceMask);
}

bool Camera_CUSTOM_Internal_RenderToCubemapRT(MonoObject* self, MonoObject* texture, int faceMask)
{
    return RenderCameraToCubemap(self, ScriptingObjectArgument<RenderTexture>(texture), faceMask);
}

bool Camera_CUSTOM_Internal_RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    return RenderCameraToCubemap(self, ScriptingObjectArgument<Cubemap>(cubemap), faceMask);
}

// --- Command buffers at camera events ---
// An event outside the camera's lists raises System.ArgumentException; a null buffer (or one whose
// native side was released) the null-reference exception "GetRef".
void CheckCameraEvent(int event)
{
    // The upper bound is exclusive: the count itself is already invalid, and the message therefore
    // names count - 1 as the last event. Each binding that takes an event calls this before it
    // uses the number to reach the camera's buffers.
    if (event < 0 || event >= kCameraEventCount)
        Scripting::RaiseArgumentException("Invalid camera event %d: events are 0 to %d.", event,
                                          int(kCameraEventCount) - 1);
}

RenderingCommandBuffer& CommandBufferArgument(MonoObject* buffer)
{
    RenderingCommandBuffer* native =
        buffer != nullptr ? static_cast<RenderingCommandBuffer*>(GetWrappedNativeValue(buffer)) : nullptr;
    if (native == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *native;
}

void Camera_CUSTOM_AddCommandBuffer(MonoObject* self, int event, MonoObject* buffer)
{
    // Camera, event and buffer are checked in this order, all before the add call starts. A failed
    // check therefore leaves the camera's buffers unchanged and reports the first problem found.
    Camera& camera = CameraSelf(self);
    CheckCameraEvent(event);
    AddRenderEventCB(camera, event, &CommandBufferArgument(buffer));
}

void Camera_CUSTOM_RemoveCommandBuffer(MonoObject* self, int event, MonoObject* buffer)
{
    Camera& camera = CameraSelf(self);
    CheckCameraEvent(event);
    // The buffer is identified by its native pointer, not by the managed object. An element
    // returned by GetCommandBuffers can therefore be used to remove the buffer it wraps, although
    // it is a different managed object from the one that was added.
    RemoveRenderEventCB(camera, event, &CommandBufferArgument(buffer));
}

void Camera_CUSTOM_RemoveCommandBuffers(MonoObject* self, int event)
{
    Camera& camera = CameraSelf(self);
    CheckCameraEvent(event);
    RemoveRenderEventCBs(camera, event);
}

void Camera_CUSTOM_RemoveAllCommandBuffers(MonoObject* self) { RemoveAllRenderEventCBs(CameraSelf(self)); }

// Each element is a new managed buffer holding one more reference to the native one.
MonoArray* Camera_CUSTOM_GetCommandBuffers(MonoObject* self, int event)
{
    Camera& camera = CameraSelf(self);
    CheckCameraEvent(event);
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    MonoClass* bufferClass = classes != nullptr ? classes->commandBuffer : nullptr;
    // Both the array and its elements need this class, so its absence is reported before anything
    // is allocated.
    if (bufferClass == nullptr)
        Scripting::RaiseNullException("The CommandBuffer class is not loaded.");
    const std::vector<RenderingCommandBuffer*>& buffers = GetRenderEventCBs(camera, event);
    MonoArray* array = scripting_array_new(bufferClass, buffers.size());
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        MonoObject* element = scripting_object_new(bufferClass);
        // The reference is taken before the pointer is stored, so the new managed buffer never
        // holds a native one it does not own. Without it, releasing this element would give up a
        // reference that belongs to another holder.
        buffers[i]->AddRef();
        SetWrappedValuePointer(element, buffers[i]);
        scripting_array_set_ref(array, i, element);
    }
    return array;
}

int Camera_Get_Custom_PropCommandBufferCount(MonoObject* self) { return GetRenderEventCBCount(CameraSelf(self)); }

// The game object under the ray, through the 3D physics module's raycast interface.
MonoObject* Camera_CUSTOM_INTERNAL_CALL_RaycastTry(MonoObject* self, const Ray& ray, float distance)
{
    IRaycast* raycast = GetRaycastInterface();
    // These cases return null before self is resolved, so without the physics module or with a
    // zero or negative distance even an invalid camera raises nothing.
    if (raycast == nullptr || distance < 1.1920929e-7f)
        return nullptr;
    const Vector3f& d = ray.GetDirection();
    // The squares are summed in double because they can leave the range of float: a component of
    // 1e20 squares to 1e40, above the float limit of about 3.4e38, while the root fits again.
    const float length = static_cast<float>(std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
    // Written as a negated comparison so that a NaN length is rejected along with a zero or tiny
    // one; the division below needs a usable length.
    if (!(length > 0.00001f))
        return nullptr;
    const Camera& camera = CameraSelf(self);
    // A layer must be both drawn by the camera and enabled for its events, and layer 2 (bit value
    // 4) is always left out. Example: a culling mask of 0xFFFFFFFF and an event mask of 7 give 3,
    // layers 0 and 1.
    const int32_t mask = static_cast<int32_t>(camera.GetCullingMask() & camera.GetEventMask() & ~4u);
    RaycastHit hit;
    // The direction is brought to length 1 so that the distance does not depend on how long the
    // script's vector was: (0, 0, 5) with distance 10 becomes (0, 0, 1) and reaches 10 units, not
    // 50.
    if (!raycast->Raycast(Ray(ray.GetOrigin(), d / length), distance, mask, hit))
        return nullptr;
    return Scripting::ScriptingWrapperFor(raycast->GetHitGameObject(hit));
}

// The game object under the ray among the 2D colliders, through the 2D physics module's interface.
MonoObject* Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D(MonoObject* self, const Ray& ray, float distance)
{
    IPhysics2D* physics2D = GetIPhysics2D();
    // The guards and their order match the 3D version, so a script gets null under the same
    // conditions from both; a change to one belongs in the other as well.
    if (physics2D == nullptr || distance < 1.1920929e-7f)
        return nullptr;
    const Vector3f& d = ray.GetDirection();
    const float length = static_cast<float>(std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
    if (!(length > 0.00001f))
        return nullptr;
    const Camera& camera = CameraSelf(self);
    // The same mask as in the 3D raycast, so a layer hidden from one is hidden from the other.
    const int32_t mask = static_cast<int32_t>(camera.GetCullingMask() & camera.GetEventMask() & ~4u);
    RaycastHit2D hit;
    // This interface takes origin and direction separately, so the unit direction is passed
    // directly and no new ray is built. The hit is only read after a successful test.
    if (!physics2D->GetRayIntersection(ray.GetOrigin(), d / length, distance, mask, hit))
        return nullptr;
    return Scripting::ScriptingWrapperFor(physics2D->GetHitGameObject(hit));
}
} // namespace
