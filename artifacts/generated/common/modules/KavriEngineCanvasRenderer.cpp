// KavriEngine.CanvasRenderer: colour, mask flag, material and texture through the renderer's
// setters (which only mark what the canvas copies at its next update), and the vertices, copied
// from a managed List<UIVertex> (its items array and count) or an array (the given size, at most
// the array's length). A list whose count exceeds its items array is refused with an error.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
CanvasRenderer& CanvasRendererSelf(MonoObject* self) { return ScriptingSelf<CanvasRenderer>(self); }

// The vertices of a managed UIVertex array: its first element and its length.
const UIVertex* CanvasVertexArray(MonoArray* array, int& length)
{
    length = array != nullptr ? int(mono_array_length_safe_wrapper(array)) : 0;
    return length > 0 ? static_cast<const UIVertex*>(scripting_array_element_ptr(array, 0, sizeof(UIVertex))) : nullptr;
}

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, const ColorRGBAf& color)
{
    CanvasRendererSelf(self).SetColor(color);
}
ColorRGBAf CanvasRenderer_CUSTOM_GetColor(MonoObject* self) { return CanvasRendererSelf(self).GetColor(); }
float CanvasRenderer_CUSTOM_GetAlpha(MonoObject* self) { return CanvasRendererSelf(self).GetColor().a; }
void CanvasRenderer_CUSTOM_SetAlpha(MonoObject* self, float alpha)
{
    CanvasRenderer& renderer = CanvasRendererSelf(self);
    ColorRGBAf color = renderer.GetColor();
    color.a = alpha;
    renderer.SetColor(color);
}
bool CanvasRenderer_Get_Custom_PropIsMask(MonoObject* self) { return CanvasRendererSelf(self).IsMask(); }
void CanvasRenderer_Set_Custom_PropIsMask(MonoObject* self, bool value) { CanvasRendererSelf(self).SetIsMask(value); }
void CanvasRenderer_CUSTOM_SetMaterial(MonoObject* self, MonoObject* material, MonoObject* texture)
{
    CanvasRenderer& renderer = CanvasRendererSelf(self);
    renderer.SetMaterial(ScriptingObjectArgument<Kavri::Material>(material), ScriptingObjectArgument<Texture>(texture));
}
MonoObject* CanvasRenderer_CUSTOM_GetMaterial(MonoObject* self)
{
    Kavri::Material* material = PPtr<Kavri::Material>(CanvasRendererSelf(self).GetMaterialID());
    return Scripting::ScriptingWrapperFor(material);
}
void CanvasRenderer_CUSTOM_SetVerticesInternal(MonoObject* self, MonoObject* list, int count)
{
    CanvasRenderer& renderer = CanvasRendererSelf(self);
    // A null list leaves the renderer without vertices.
    if (list == nullptr)
    {
        renderer.SetVertices(nullptr, 0, 0);
        return;
    }
    MonoClassField* itemsField = scripting_class_get_field_from_name(scripting_object_get_class(list), "_items");
    if (itemsField == nullptr)
        Scripting::RaiseArgumentException("The vertex list holds no UIVertex records.");
    MonoArray* items =
        *reinterpret_cast<MonoArray**>(reinterpret_cast<char*>(list) + scripting_field_get_offset(itemsField));
    int available = 0;
    const UIVertex* vertices = CanvasVertexArray(items, available);
    renderer.SetVertices(vertices, count, available);
}
void CanvasRenderer_CUSTOM_SetVerticesInternalArray(MonoObject* self, MonoArray* array, int size)
{
    CanvasRenderer& renderer = CanvasRendererSelf(self);
    int length = 0;
    const UIVertex* vertices = CanvasVertexArray(array, length);
    const int count = size < length ? size : length;
    renderer.SetVertices(vertices, count, length);
}
void CanvasRenderer_CUSTOM_Clear(MonoObject* self) { CanvasRendererSelf(self).Clear(); }
int CanvasRenderer_Get_Custom_PropRelativeDepth(MonoObject* self)
{
    return CanvasRendererSelf(self).GetRelativeDepth();
}
int CanvasRenderer_Get_Custom_PropAbsoluteDepth(MonoObject* self)
{
    return CanvasRendererSelf(self).GetAbsoluteDepth();
}
} // namespace
