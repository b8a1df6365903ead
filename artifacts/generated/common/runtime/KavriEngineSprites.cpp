// KavriEngine.Sprite, KavriEngine.SpriteRenderer and KavriEngine.Sprites.DataUtility: sprites made
// from textures by scripts, their placement on the texture, their mesh (read, and replaced for
// sprites made with the tight mesh type), and the sprite renderer's sprite and colour.
#include <cstring>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// --- Sprite ---
Sprite& SpriteSelf(MonoObject* self) { return ScriptingSelf<Sprite>(self); }

// A new managed array of the common class with count elements of T.
template<class T> T* NewSpriteArray(MonoClass* CommonScriptingClasses::*member, size_t count, MonoArray*& array)
{
    // The class is looked up through the scripting manager. Without a manager a null class goes to
    // the allocation, and the result is tested for null below.
    const ScriptingManager* manager = GetScriptingManagerPtr();
    // The array goes out through the reference parameter whether or not it has elements, so a
    // getter returns it even when the element pointer is null.
    array = scripting_array_new(manager != nullptr ? manager->GetCommonClasses().*member : nullptr, count);
    // The result is null both for a failed allocation and for an empty array, since an empty array
    // has no element 0 to point at. Callers must test the pointer before writing. T must have the
    // same size as the elements of the chosen class, because the caller fills the memory as a
    // plain T array.
    return array != nullptr && count > 0 ? static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T))) : nullptr;
}

// Null for a null or destroyed texture: nothing is made and nothing is raised.
MonoObject* Sprite_CUSTOM_INTERNAL_CALL_Create(MonoObject* textureObject, const Rectf& rect, const Vector2f& pivot,
                                               float pixelsPerUnit, unsigned extrude, int meshType,
                                               const Vector4f& border)
{
    // The argument is resolved and tested before anything is produced, so the null return leaves
    // no half-made sprite behind.
    Texture2D* texture = ScriptingObjectArgument<Texture2D>(textureObject);
    if (texture == nullptr)
        return nullptr;
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID(Sprite), 0, kMemBaseObject, kCreationDefault));
    sprite->Reset();
    // The new sprite is awoken once in its reset state and again after Initialize, so the second
    // awake runs on a sprite that has its texture, rectangle, pivot and border.
    sprite->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    sprite->Initialize(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border);
    sprite->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    // The wrapper is asked for last, when the sprite is complete, so scripts receive no sprite
    // that is still being set up.
    return Scripting::ScriptingWrapperFor(sprite);
}

AABB Sprite_Get_Custom_PropBounds(MonoObject* self) { return SpriteSelf(self).GetBounds(); }
Rectf Sprite_Get_Custom_PropRect(MonoObject* self) { return SpriteSelf(self).GetRect(); }
float Sprite_Get_Custom_PropPixelsPerUnit(MonoObject* self) { return SpriteSelf(self).GetPixelsToUnits(); }
MonoObject* Sprite_Get_Custom_PropTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Texture2D*>(SpriteSelf(self).GetRenderData().texture));
}

// The texture rectangle means nothing for a sprite packed by its outline.
const SpriteRenderData& RectanglePackedData(MonoObject* self, const char* message)
{
    // The readers of the texture rectangle and of its offset both come through here, each with its
    // own message, so the packing test stands in one place.
    const Sprite& sprite = SpriteSelf(self);
    // Mode 1 is the rectangle packing. A sprite that is not packed passes whatever its mode,
    // because the first test already fails; a packed sprite with any other mode raises.
    if (sprite.IsPacked() && sprite.GetPackingMode() != 1)
        Scripting::RaiseFormattedException("%s", message);
    return sprite.GetRenderData();
}

Rectf Sprite_Get_Custom_PropTextureRect(MonoObject* self)
{
    return RectanglePackedData(self, "Sprite is not rectangle-packed. TextureRect is invalid.").textureRect;
}
void Sprite_CUSTOM_Internal_GetTextureRectOffset(MonoObject* self, Vector2f& output)
{
    output =
        RectanglePackedData(self, "Sprite is not rectangle-packed. TextureRectOffset is invalid.").textureRectOffset;
}

bool Sprite_Get_Custom_PropPacked(MonoObject* self) { return SpriteSelf(self).IsPacked(); }

// Packing mode and rotation are read only through this test, so asking an unpacked sprite for
// either raises instead of giving a value that has no meaning.
const Sprite& PackedSprite(MonoObject* self)
{
    const Sprite& sprite = SpriteSelf(self);
    if (!sprite.IsPacked())
        Scripting::RaiseFormattedException("Sprite is not packed.");
    return sprite;
}
int Sprite_Get_Custom_PropPackingMode(MonoObject* self) { return PackedSprite(self).GetPackingMode(); }
int Sprite_Get_Custom_PropPackingRotation(MonoObject* self) { return PackedSprite(self).GetPackingRotation(); }

void Sprite_CUSTOM_Internal_GetPivot(MonoObject* self, Vector2f& output) { output = SpriteSelf(self).GetPivot(); }
Vector4f Sprite_Get_Custom_PropBorder(MonoObject* self) { return SpriteSelf(self).GetBorder(); }

MonoArray* Sprite_Get_Custom_PropVertices(MonoObject* self)
{
    const SpriteRenderData& data = SpriteSelf(self).GetRenderData();
    MonoArray* array = nullptr;
    // The array gets one element for each vertex, in the order of the render data, so the indices
    // of the triangles getter fit this array and the one of texture coordinates.
    Vector2f* out = NewSpriteArray<Vector2f>(&CommonScriptingClasses::vector2, data.vertices.size(), array);
    // Only x and y are copied and the z of a position is dropped. The null test in the condition
    // covers an empty mesh and a failed allocation.
    for (size_t index = 0; out != nullptr && index < data.vertices.size(); ++index)
        out[index] = Vector2f(data.vertices[index].pos.x, data.vertices[index].pos.y);
    return array;
}

MonoArray* Sprite_Get_Custom_PropTriangles(MonoObject* self)
{
    const SpriteRenderData& data = SpriteSelf(self).GetRenderData();
    MonoArray* array = nullptr;
    // Both sides hold 16-bit indices, so the block copy below needs no conversion. The array's
    // length is the number of indices: two triangles stored as three indices each give 6 elements.
    uint16_t* out = NewSpriteArray<uint16_t>(&CommonScriptingClasses::uInt16, data.indices.size(), array);
    if (out != nullptr)
        std::memcpy(out, data.indices.data(), data.indices.size() * sizeof(uint16_t));
    return array;
}

// The texture coordinates are brought up to date first.
MonoArray* Sprite_Get_Custom_PropUv(MonoObject* self)
{
    // The reference is not const here, unlike in the other two mesh getters, because the update
    // writes into the render data.
    SpriteRenderData& data = SpriteSelf(self).GetRenderData();
    // This must come before the copy loop, or the loop could hand out stale coordinates.
    data.UpdateUVs(false);
    MonoArray* array = nullptr;
    Vector2f* out = NewSpriteArray<Vector2f>(&CommonScriptingClasses::vector2, data.vertices.size(), array);
    for (size_t index = 0; out != nullptr && index < data.vertices.size(); ++index)
        out[index] = data.vertices[index].uv;
    return array;
}

// Only sprites made with the tight mesh type take a mesh from scripts; the engine logs
// geometry that does not fit the sprite.
void Sprite_CUSTOM_OverrideGeometry(MonoObject* self, MonoArray* vertices, MonoArray* triangles)
{
    Sprite& sprite = SpriteSelf(self);
    // The refusal is logged and not raised, so the calling script runs on and the sprite keeps its
    // mesh.
    if (sprite.GetMeshType() != kSpriteMeshTypeTight)
    {
        ErrorString(Format("Not allowed to override geometry on sprite '%s'", sprite.GetName()));
        return;
    }
    // The lengths count elements: 4 vertices are 4 vectors, not 8 floats. A null array counts as
    // empty.
    const size_t vertexCount = mono_array_length_safe_wrapper(vertices);
    const size_t indexCount = mono_array_length_safe_wrapper(triangles);
    // An empty array is passed as a null pointer with length 0, since it has no first element to
    // take the address of. Otherwise the engine gets pointers straight into the managed arrays,
    // without a copy made here.
    sprite.OverrideGeometry(
        vertexCount > 0 ? static_cast<const Vector2f*>(scripting_array_element_ptr(vertices, 0, sizeof(Vector2f)))
                        : nullptr,
        vertexCount,
        indexCount > 0 ? static_cast<const uint16_t*>(scripting_array_element_ptr(triangles, 0, sizeof(uint16_t)))
                       : nullptr,
        indexCount);
}

// --- SpriteRenderer ---
SpriteRenderer& SpriteRendererSelf(MonoObject* self) { return ScriptingSelf<SpriteRenderer>(self); }

MonoObject* SpriteRenderer_CUSTOM_GetSprite_INTERNAL(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(SpriteRendererSelf(self).GetSprite());
}
void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(MonoObject* self, MonoObject* sprite)
{
    // The sprite is handed over as an instance ID and not as a native pointer, so this call does
    // not resolve the sprite object itself.
    SpriteRendererSelf(self).SetSprite(GetInstanceIDFromScriptingWrapper(sprite));
}
void SpriteRenderer_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf& value)
{
    value = SpriteRendererSelf(self).GetColor();
}
void SpriteRenderer_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf& value)
{
    SpriteRendererSelf(self).SetColor(value);
}

// --- Sprites.DataUtility ---
Vector4f DataUtility_CUSTOM_GetOuterUV(MonoObject* sprite) { return SpriteSelf(sprite).GetOuterUVs(); }
Vector4f DataUtility_CUSTOM_GetInnerUV(MonoObject* sprite) { return SpriteSelf(sprite).GetInnerUVs(); }
Vector4f DataUtility_CUSTOM_GetPadding(MonoObject* sprite) { return SpriteSelf(sprite).GetPadding(); }
void DataUtility_CUSTOM_Internal_GetMinSize(MonoObject* sprite, Vector2f& output)
{
    const Vector4f& border = SpriteSelf(sprite).GetBorder();
    // The smallest size is the sum of the opposite borders on each axis, the space they need with
    // nothing left between them. A border of (4, 6, 10, 2) gives 4 + 10 = 14 across and 6 + 2 = 8
    // up.
    output = Vector2f(border.x + border.z, border.y + border.w);
}
} // namespace
