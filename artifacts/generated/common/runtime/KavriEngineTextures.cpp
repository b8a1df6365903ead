// KavriEngine.Texture and KavriEngine.Texture2D: sizes and sampling settings of every texture; a
// 2D texture's creation, its pixels read and written one at a time or all at once, and its
// upload.
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
Texture& TextureSelf(MonoObject* self) { return ScriptingSelf<Texture>(self); }
Texture2D& Texture2DSelf(MonoObject* self) { return ScriptingSelf<Texture2D>(self); }

// --- Texture ---
int Texture_CUSTOM_Internal_GetWidth(MonoObject* texture) { return TextureSelf(texture).GetDataWidth(); }
int Texture_CUSTOM_Internal_GetHeight(MonoObject* texture) { return TextureSelf(texture).GetDataHeight(); }
int Texture_Get_Custom_PropFilterMode(MonoObject* self) { return TextureSelf(self).GetFilterMode(); }
void Texture_Set_Custom_PropFilterMode(MonoObject* self, int value) { TextureSelf(self).SetFilterMode(value); }
int Texture_Get_Custom_PropAnisoLevel(MonoObject* self) { return TextureSelf(self).GetAnisoLevel(); }
void Texture_Set_Custom_PropAnisoLevel(MonoObject* self, int value) { TextureSelf(self).SetAnisoLevel(value); }
int Texture_Get_Custom_PropWrapMode(MonoObject* self) { return TextureSelf(self).GetWrapMode(); }
void Texture_Set_Custom_PropWrapMode(MonoObject* self, int value) { TextureSelf(self).SetWrapMode(value); }
float Texture_Get_Custom_PropMipMapBias(MonoObject* self) { return TextureSelf(self).GetMipMapBias(); }
void Texture_Set_Custom_PropMipMapBias(MonoObject* self, float value) { TextureSelf(self).SetMipMapBias(value); }

// --- Texture2D ---
// The texture is made whatever the arguments; sizes or formats it cannot take leave it without
// pixels, with the error InitTexture logs.
void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, bool mipmap)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->InitTexture(width, height, format, mipmap ? kTextureInitMipMap : 0, 1);
    ConnectScriptingWrapperToObject(self, texture);
}

int Texture2D_Get_Custom_PropMipmapCount(MonoObject* self) { return Texture2DSelf(self).CountMipmaps(); }
int Texture2D_Get_Custom_PropFormat(MonoObject* self) { return Texture2DSelf(self).GetTextureFormat(); }

void Texture2D_CUSTOM_INTERNAL_CALL_GetPixel(MonoObject* self, int x, int y, ColorRGBAf& value)
{
    value = Texture2DSelf(self).GetPixel(0, x, y);
}

void Texture2D_CUSTOM_INTERNAL_CALL_GetPixelBilinear(MonoObject* self, float u, float v, ColorRGBAf& value)
{
    value = Texture2DSelf(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf& colour)
{
    Texture2DSelf(self).SetPixel(0, x, y, colour);
}

// Null (with the texture's error) for a texture without readable pixels or a level it has not.
MonoArray* Texture2D_CUSTOM_GetPixels32(MonoObject* self, int mip)
{
    Texture2D& texture = Texture2DSelf(self);
    if (!texture.CheckHasPixelData())
        return nullptr;
    if (mip < 0 || mip >= texture.CountDataMipmaps())
    {
        ErrorStringObject("Invalid mip level", texture.GetInstanceID());
        return nullptr;
    }
    const int width = std::max(texture.GetDataWidth() >> mip, 1);
    const int height = std::max(texture.GetDataHeight() >> mip, 1);
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoArray* colours = scripting_array_new(manager != nullptr ? manager->GetCommonClasses().color32 : nullptr,
                                             size_t(width) * size_t(height));
    if (colours == nullptr)
        return nullptr;
    ColorRGBA32* out = reinterpret_cast<ColorRGBA32*>(scripting_array_element_ptr(colours, 0, sizeof(ColorRGBA32)));
    if (!texture.GetPixels32(mip, out, width * height))
        return nullptr;
    return colours;
}

void Texture2D_CUSTOM_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Texture2DSelf(self).Apply(updateMipmaps, makeNoLongerReadable);
}
} // namespace
