// KavriEngine.Canvas: the effective render mode and the root's camera, scale factor and
// reference pixels (read from and written to the root of a nested chain), the own flags and
// sorting values through the canvas's setters, the render order in the canvas manager's list,
// the sorting layer by name through the tag manager, and the default UI materials.
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/DefaultCanvasMaterials.h"

namespace
{
// Exposes a canvas to scripts as properties, largely one native getter or setter each, called on
// the canvas that CanvasSelf finds from self. A few need help from elsewhere: the render order
// comes from the canvas manager, and the sorting layer name is translated to and from an id by the
// tag manager. Either manager may be absent; a read then gives a default and a write of the name
// is dropped. The two default materials belong to no canvas and take no self.
Canvas& CanvasSelf(MonoObject* self) { return ScriptingSelf<Canvas>(self); }

int Canvas_Get_Custom_PropRenderMode(MonoObject* self) { return CanvasSelf(self).GetRenderMode(); }
// The int from the script goes on as it is, so SetRenderMode decides what to do with a number that
// names no mode.
void Canvas_Set_Custom_PropRenderMode(MonoObject* self, int mode) { CanvasSelf(self).SetRenderMode(mode); }
bool Canvas_Get_Custom_PropIsRootCanvas(MonoObject* self) { return CanvasSelf(self).IsRootCanvas(); }
MonoObject* Canvas_Get_Custom_PropWorldCamera(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(CanvasSelf(self).GetWorldCamera());
}
void Canvas_Set_Custom_PropWorldCamera(MonoObject* self, MonoObject* camera)
{
    // Resolved in a statement of its own, so a missing canvas is dealt with before the camera
    // argument is looked at.
    Canvas& canvas = CanvasSelf(self);
    canvas.SetWorldCamera(ScriptingObjectArgument<Camera>(camera));
}
// The rectangle goes back through the caller's reference, which is overwritten as a whole.
void Canvas_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf& value) { value = CanvasSelf(self).GetPixelRect(); }
float Canvas_Get_Custom_PropScaleFactor(MonoObject* self) { return CanvasSelf(self).GetScaleFactor(); }
void Canvas_Set_Custom_PropScaleFactor(MonoObject* self, float value) { CanvasSelf(self).SetScaleFactor(value); }
float Canvas_Get_Custom_PropReferencePixelsPerUnit(MonoObject* self)
{
    return CanvasSelf(self).GetReferencePixelsPerUnit();
}
void Canvas_Set_Custom_PropReferencePixelsPerUnit(MonoObject* self, float value)
{
    CanvasSelf(self).SetReferencePixelsPerUnit(value);
}
bool Canvas_Get_Custom_PropOverridePixelPerfect(MonoObject* self) { return CanvasSelf(self).GetOverridePixelPerfect(); }
void Canvas_Set_Custom_PropOverridePixelPerfect(MonoObject* self, bool value)
{
    CanvasSelf(self).SetOverridePixelPerfect(value);
}
bool Canvas_Get_Custom_PropPixelPerfect(MonoObject* self) { return CanvasSelf(self).GetPixelPerfect(); }
void Canvas_Set_Custom_PropPixelPerfect(MonoObject* self, bool value) { CanvasSelf(self).SetPixelPerfect(value); }
float Canvas_Get_Custom_PropPlaneDistance(MonoObject* self) { return CanvasSelf(self).GetPlaneDistance(); }
void Canvas_Set_Custom_PropPlaneDistance(MonoObject* self, float value) { CanvasSelf(self).SetPlaneDistance(value); }
int Canvas_Get_Custom_PropRenderOrder(MonoObject* self)
{
    const Canvas& canvas = CanvasSelf(self);
    const CanvasManager* manager = GetCanvasManager();
    // Answers 0 when there is no canvas manager, the same number a canvas at index 0 would give.
    return manager != nullptr ? manager->GetCanvasIndex(canvas) : 0;
}
bool Canvas_Get_Custom_PropOverrideSorting(MonoObject* self) { return CanvasSelf(self).GetOverrideSorting(); }
void Canvas_Set_Custom_PropOverrideSorting(MonoObject* self, bool value) { CanvasSelf(self).SetOverrideSorting(value); }
int Canvas_Get_Custom_PropSortingOrder(MonoObject* self) { return CanvasSelf(self).GetSortingOrder(); }
void Canvas_Set_Custom_PropSortingOrder(MonoObject* self, int order) { CanvasSelf(self).SetSortingOrder(order); }
int Canvas_Get_Custom_PropSortingLayerID(MonoObject* self) { return CanvasSelf(self).GetSortingLayerID(); }
void Canvas_Set_Custom_PropSortingLayerID(MonoObject* self, int id) { CanvasSelf(self).SetSortingLayerID(id); }
MonoString* Canvas_Get_Custom_PropSortingLayerName(MonoObject* self)
{
    const Canvas& canvas = CanvasSelf(self);
    const TagManager* tags = GetTagManagerPtr();
    // The canvas gives the id as a signed int, while the tag manager takes it unsigned; the cast
    // keeps the bits, so -1 is looked up as 4294967295. Without a tag manager the name is empty,
    // not null.
    const KavriStr name =
        tags != nullptr ? tags->GetSortingLayerNameFromUniqueID(uint32_t(canvas.GetSortingLayerID())) : KavriStr();
    return scripting_string_new(name.c_str());
}
void Canvas_Set_Custom_PropSortingLayerName(MonoObject* self, ICallString name)
{
    Canvas& canvas = CanvasSelf(self);
    const TagManager* tags = GetTagManagerPtr();
    // Only the id is handed to the canvas, not the name. The cast to int mirrors the one in the
    // getter, so an id of 4294967295 is passed as -1 and turns back into 4294967295 when the name
    // is read. Without a tag manager the canvas keeps the layer it had.
    if (tags != nullptr)
        canvas.SetSortingLayerID(int(tags->GetSortingLayerUniqueIDFromName(name.AsUTF8())));
}
MonoObject* Canvas_CUSTOM_GetDefaultCanvasMaterial()
{
    // No copy is made here: the script gets a wrapper of the very material the native getter
    // returns, so a change made through it is a change to that object.
    return Scripting::ScriptingWrapperFor(GetDefaultCanvasMaterial());
}
MonoObject* Canvas_CUSTOM_GetDefaultCanvasTextMaterial()
{
    return Scripting::ScriptingWrapperFor(GetDefaultCanvasTextMaterial());
}
} // namespace
