// KavriEngine.GUIElement, GUILayer and GUITexture: the legacy GUI elements' hit tests and screen
// rectangles for a camera (the whole window without one), the layer's frontmost element, and the
// texture element's settings. A border read out is a new offset owning its own record.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/GUILayer/GUIElement.h"
#include "Runtime/Rendering/GUILayer/GUILayer.h"
#include "Runtime/Rendering/GUILayer/GUITexture.h"
#include "Runtime/Textures/Texture.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// Answers hit tests and screen rectangles for legacy GUI elements and passes the texture element's
// settings between scripts and the native object. An element's hit test and its screen rectangle
// both take their pixel area from CameraOrWindowPixelRect, so they agree for the same camera. The
// texture accessors resolve the object through GUITextureSelf and forward to it. Borders travel as
// a RectOffset whose four values are copied in either direction, so no offset stays tied to the
// texture.
Rectf CameraOrWindowPixelRect(MonoObject* cameraObject)
{
    return GetCameraOrWindowPixelRect(ScriptingObjectArgument<Camera>(cameraObject));
}

bool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f& screenPosition, MonoObject* camera)
{
    GUIElement& element = ScriptingSelf<GUIElement>(self);
    // Only x and y of the screen position take part in the test; z is dropped.
    return element.HitTest(Vector2f(screenPosition.x, screenPosition.y), CameraOrWindowPixelRect(camera));
}

Rectf GUIElement_CUSTOM_GetScreenRect(MonoObject* self, MonoObject* camera)
{
    GUIElement& element = ScriptingSelf<GUIElement>(self);
    return element.GetScreenRect(CameraOrWindowPixelRect(camera));
}

MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f& screenPosition)
{
    // No camera is passed here, so the choice of screen area is left to the layer.
    GUIElement* element = ScriptingSelf<GUILayer>(self).HitTest(Vector2f(screenPosition.x, screenPosition.y));
    return Scripting::ScriptingWrapperFor(element);
}

GUITexture& GUITextureSelf(MonoObject* self) { return ScriptingSelf<GUITexture>(self); }

void GUITexture_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf& value)
{
    value = GUITextureSelf(self).GetColor();
}
void GUITexture_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf& value)
{
    GUITextureSelf(self).SetColor(value);
}
MonoObject* GUITexture_Get_Custom_PropTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(GUITextureSelf(self).GetTexture());
}
void GUITexture_Set_Custom_PropTexture(MonoObject* self, MonoObject* texture)
{
    GUITextureSelf(self).SetTexture(ScriptingObjectArgument<Texture>(texture));
}
void GUITexture_CUSTOM_INTERNAL_get_pixelInset(MonoObject* self, Rectf& value)
{
    value = GUITextureSelf(self).GetPixelInset();
}
void GUITexture_CUSTOM_INTERNAL_set_pixelInset(MonoObject* self, const Rectf& value)
{
    GUITextureSelf(self).SetPixelInset(value);
}

// A new offset (no constructor runs) owning a record with the texture's borders.
MonoObject* GUITexture_Get_Custom_PropBorder(MonoObject* self)
{
    // The texture is resolved before anything is allocated, so a bad self leaves no half-made
    // offset behind.
    GUITexture& texture = GUITextureSelf(self);
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    // The code below relies on the raise not returning, since it goes on to dereference classes.
    if (classes == nullptr || classes->rectOffset == nullptr)
        Scripting::RaiseNullException("The RectOffset class is not loaded.");
    MonoObject* offset = scripting_object_new(classes->rectOffset);
    // As no constructor has run, the new object has no record yet. This call has to come before
    // WrappedValueSelf, which looks the record up.
    InitWrappedValue<RectOffset>(offset);
    RectOffset& record = WrappedValueSelf<RectOffset>(offset);
    // The values are copied, so changing the returned offset leaves the texture alone until the
    // script assigns the offset back.
    record.left = texture.GetLeftBorder();
    record.right = texture.GetRightBorder();
    record.top = texture.GetTopBorder();
    record.bottom = texture.GetBottomBorder();
    return offset;
}

// The offset is looked at before the texture: a null one raises "GetRef" first.
void GUITexture_Set_Custom_PropBorder(MonoObject* self, MonoObject* offset)
{
    if (offset == nullptr)
        Scripting::RaiseNullException("GetRef");
    const RectOffset& record = WrappedValueSelf<RectOffset>(offset);
    // All four values are plain integers in the order left, right, top, bottom; swapping two would
    // still compile and silently exchange borders.
    GUITextureSelf(self).SetBorders(record.left, record.right, record.top, record.bottom);
}
} // namespace
