// KavriEngine.Texture, KavriEngine.Texture2D and KavriEngine.RenderTexture: the global texture settings, sizes and
// sampling settings of every texture; a 2D texture's creation, its pixels read and written one at a time, by block or
// all at once, loading, resizing, compression, packing, screen reads, encoding and its upload. The pixel-level calls
// need a readable texture. Render textures: their settings, the temporary pool, device creation, the active target and
// the buffers scripts pass on.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Mono/ScriptingStringToProperty.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Carries script calls on textures to the native objects behind them. A call first resolves its
// managed object; most calls on the pixels of 2D textures and cubemaps then raise if the texture
// is not readable, before arguments are looked at. Arrays cross as a pointer and a length, with
// null and 0 for an empty one. Creation produces an object, resets it, sets it up, binds it to the
// managed object and awakens it, in that order. Pixel writes change the texture's own data, which
// an apply call uploads. Render texture calls that need the graphics device test for it first.
Texture& TextureSelf(MonoObject* self) { return ScriptingSelf<Texture>(self); }

// The stored colour spaces of Texture::SetStoredColorSpace.
const int kStoredColorSpaceLinear = 0;
const int kStoredColorSpaceSRGB = 1;

// Raised from the pixel-level calls on a texture scripts may not read.
void CheckReadable(const Texture2D& texture)
{
    // Raising leaves the calling function, so callers go on to the pixels without testing a
    // result.
    if (!texture.IsReadable())
        Scripting::RaiseFormattedException(
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
            "texture readable in the Texture Import Settings.",
            texture.GetName());
}

// Resolves the object without the readability test. Format, level count, image loading,
// compression and the resize that names a format come this way, so they also work on a texture
// whose pixels scripts may not read.
Texture2D& Texture2DSelf(MonoObject* self) { return ScriptingSelf<Texture2D>(self); }

// The self of a pixel-level call: resolved first, then tested for readability.
Texture2D& ReadableTexture2DSelf(MonoObject* self)
{
    Texture2D& texture = ScriptingSelf<Texture2D>(self);
    CheckReadable(texture);
    return texture;
}

// Picks one class from the common classes by member pointer. Without a scripting manager the
// result is null and goes straight into the array allocation, which is why the callers test the
// new array before they fill it.
MonoClass* CommonClass(MonoClass* CommonScriptingClasses::*member)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
}

// Gives the first element as a T pointer, or null for a null or empty array. Nothing here compares
// T with the array's real element type, so each caller must name the type that matches the managed
// signature, such as ColorRGBA32 for 4-byte colours and ColorRGBAf for four floats.
template<class T> T* ArrayElements(MonoArray* array)
{
    return mono_array_length_safe_wrapper(array) == 0
               ? nullptr
               : static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T)));
}

// --- Texture ---
int Texture_Get_Custom_PropMasterTextureLimit() { return Texture::GetMasterTextureLimit(); }
void Texture_Set_Custom_PropMasterTextureLimit(int value) { Texture::SetMasterTextureLimit(value, true); }
int Texture_Get_Custom_PropAnisotropicFiltering() { return Texture::GetAnisoLimit(); }
void Texture_Set_Custom_PropAnisotropicFiltering(int value) { Texture::SetAnisoLimit(value); }
void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax)
{
    // Both limits are passed on as they are; their order and range are not tested here.
    Texture::SetGlobalAnisoLimits(forcedMin, globalMax);
}

// Width and height are those of the texture's data. The level sizes further down are derived from
// the same two values by shifting.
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

Vector2f Texture_Get_Custom_PropTexelSize(MonoObject* self)
{
    const Texture& texture = TextureSelf(self);
    return Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY());
}

void* Texture_CUSTOM_GetNativeTexturePtr(MonoObject* self) { return TextureSelf(self).GetNativeTexturePtr(); }
int Texture_CUSTOM_GetNativeTextureID(MonoObject* self) { return int(TextureSelf(self).GetNativeTextureID()); }

// --- Texture2D ---
// Arguments the texture cannot take destroy it again and raise; otherwise it is bound to the
// managed object and awoken as made from code.
void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, bool mipmap, bool linear,
                                      void* nativeTexture)
{
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreationDefault));
    // Reset puts the new object into its default state and must come before the set-up, which
    // would otherwise be overwritten.
    texture->Reset();
    // The 1 is the number of images, where a cubemap passes 6. A native texture pointer travels as
    // an integer, and a null one becomes 0, the value the cubemap's creation passes.
    if (!texture->InitTexture(width, height, format, mipmap ? kTextureInitMipMap : 0, 1,
                              reinterpret_cast<intptr_t>(nativeTexture)))
    {
        // The object has to go before the raise: no managed object is bound to it yet, and the
        // raise leaves this function, so nothing would destroy it later.
        DestroySingleObject(texture);
        Scripting::RaiseFormattedException("Failed to create texture because of invalid parameters.");
    }
    // The colour space is stored before the awake call, so the texture is awoken with its final
    // setting.
    texture->SetStoredColorSpace(linear ? kStoredColorSpaceLinear : kStoredColorSpaceSRGB);
    // Binding happens only after the set-up has succeeded, so a managed object is not tied to a
    // refused texture.
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

int Texture2D_Get_Custom_PropMipmapCount(MonoObject* self) { return Texture2DSelf(self).CountDataMipmaps(); }
int Texture2D_Get_Custom_PropFormat(MonoObject* self) { return Texture2DSelf(self).GetTextureFormat(); }

void Texture2D_CUSTOM_UpdateExternalTexture(MonoObject* self, void* nativeTexture)
{
    Texture2D& texture = Texture2DSelf(self);
    // Without a graphics device there is nowhere to register the native texture, and the call does
    // nothing. With one, the texture keeps its own ID and only the native object behind that ID is
    // replaced.
    if (IsGfxDevice())
        GetGfxDevice().RegisterNativeTexture(texture.GetTextureID(), nativeTexture);
}

MonoObject* Texture2D_Get_Custom_PropWhiteTexture() { return Scripting::ScriptingWrapperFor(GetWhiteTexture()); }
MonoObject* Texture2D_Get_Custom_PropBlackTexture() { return Scripting::ScriptingWrapperFor(GetBlackTexture()); }

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf& colour)
{
    // The leading 0 is the image index. A 2D texture has a single image, so it is fixed here,
    // while the cubemap calls pass the face in its place.
    ReadableTexture2DSelf(self).SetPixel(0, x, y, colour);
}

ColorRGBAf Texture2D_CUSTOM_GetPixel(MonoObject* self, int x, int y)
{
    return ReadableTexture2DSelf(self).GetPixel(0, x, y);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(MonoObject* self, float u, float v)
{
    return ReadableTexture2DSelf(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colours,
                                int mip)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    // The array's length goes along with the block, since the texture needs it to tell whether the
    // colours cover blockWidth times blockHeight. The closing 0 is the image index again.
    texture.SetPixels(x, y, blockWidth, blockHeight, int(mono_array_length_safe_wrapper(colours)),
                      ArrayElements<ColorRGBAf>(colours), mip, 0);
}

// False (with the error) for a level the texture has not.
bool CheckSetPixels32Level(const Texture2D& texture, int mip)
{
    // Levels count from 0, so a texture with 7 levels takes 0 to 6 and refuses 7.
    const int count = texture.CountDataMipmaps();
    if (mip >= 0 && mip < count)
        return true;
    ErrorString(Format("SetPixels32 failed: invalid miplevel, must be between 0 and %d", count));
    return false;
}

// The engine writes only an array of exactly the level's size.
void Texture2D_CUSTOM_SetAllPixels32(MonoObject* self, MonoArray* colours, int mip)
{
    // An unreadable texture raises here before the level is tested, so a script with both mistakes
    // sees the exception and not the logged error.
    Texture2D& texture = ReadableTexture2DSelf(self);
    if (!CheckSetPixels32Level(texture, mip))
        return;
    // The whole level is written, so no block is given; the length lets the engine compare the
    // array with the level.
    texture.SetPixels32(mip, ArrayElements<ColorRGBA32>(colours), int(mono_array_length_safe_wrapper(colours)));
}

void Texture2D_CUSTOM_SetBlockOfPixels32(MonoObject* self, int x, int y, int blockWidth, int blockHeight,
                                         MonoArray* colours, int mip)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    if (!CheckSetPixels32Level(texture, mip))
        return;
    // The product is formed in 64 bits so that it cannot wrap. A block of 65536 by 65536 gives
    // 4294967296 here, where 32 bits would give 0 and let an empty array pass.
    const int64_t area = int64_t(blockWidth) * int64_t(blockHeight);
    const int length = int(mono_array_length_safe_wrapper(colours));
    // The block must fit the array: 4 by 4 needs 16 colours, so 15 are refused and 20 are accepted
    // with the last 4 unused. This has to be settled here, because the block call below is not
    // told the array's length.
    if (area < 0 || area > INT32_MAX || area > length)
    {
        ErrorString(
            Format("SetPixels32 failed: array of size %d cannot contain %dx%d area", length, blockWidth, blockHeight));
        return;
    }
    texture.SetPixels32(x, y, blockWidth, blockHeight, ArrayElements<ColorRGBA32>(colours), mip);
}

// Block-compressed textures load compressed again (mode 2), others uncompressed.
bool Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* bytes)
{
    Texture2D& texture = Texture2DSelf(self);
    const SharedTextureData* data = texture.GetSharedTextureData();
    // Without data there is no format to keep; -1 matches none of the formats below, so the image
    // is loaded uncompressed.
    const int format = data != nullptr ? data->GetFormat() : -1;
    // Only DXT1, DXT3 and DXT5 select mode 2. A texture in any other format, compressed or not,
    // gets mode 0.
    const int compressMode = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5 ? 2 : 0;
    // A null or empty array reaches the loader as a null pointer with size 0, and the loader's
    // verdict is what the script gets back.
    return LoadImageIntoTexture(texture, ArrayElements<uint8_t>(bytes), mono_array_length_safe_wrapper(bytes),
                                compressMode, false);
}

// Copies exactly the pixel bytes the texture holds; Apply uploads them.
void Texture2D_CUSTOM_LoadRawTextureData(MonoObject* self, MonoArray* bytes)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    const SharedTextureData* data = texture.GetSharedTextureData();
    // The size is taken from the texture and not from the array, so it covers all the data the
    // texture holds. A texture without data needs 0 bytes.
    const size_t needed = data != nullptr ? data->GetDataSize() : 0;
    // A shorter array would make the copy read past its end, so it raises before the texture is
    // touched. A longer one is accepted and its tail ignored: with 1024 bytes needed, 1500 given
    // leave 476 unused.
    if (mono_array_length_safe_wrapper(bytes) < needed)
        Scripting::RaiseFormattedException("LoadRawTextureData: not enough data provided (will result in overread).");
    // With nothing to copy, the texture is left as it is and its data is not unshared for nothing.
    if (needed == 0)
        return;
    // The data may be shared, so the texture gets data of its own before the write; without this
    // step the copy could change the pixels of another user of the same data. The write pointer
    // must be fetched after it, not before.
    texture.UnshareTextureData();
    std::memcpy(texture.GetWriteTextureData(), ArrayElements<uint8_t>(bytes), needed);
}

// Null when the block's size overflows; otherwise the array whatever the engine reports.
MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int mip)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    // The product is formed unsigned, where wrapping is defined, and then read as a signed number
    // for the test below.
    const int32_t count = int32_t(uint32_t(blockWidth) * uint32_t(blockHeight));
    // Dividing back reveals a wrapped product. For 65536 by 65536 the count is 0, and 0 / 65536 is
    // not 65536, so the result is null. The zero width is excluded first because it cannot be
    // divided by.
    if (blockWidth != 0 && count / blockWidth != blockHeight)
        return nullptr;
    // A negative count becomes an empty array: a block of -4 by 4 gives -16, passes the division
    // test and ends as length 0.
    MonoArray* colours = scripting_array_new(CommonClass(&CommonScriptingClasses::color), size_t(std::max(count, 0)));
    if (colours == nullptr)
        return nullptr;
    // Without elements there is no memory to read into, so the engine is not asked and the empty
    // array is returned.
    if (count > 0)
        texture.GetPixels(x, y, blockWidth, blockHeight, mip, ArrayElements<ColorRGBAf>(colours), 0);
    return colours;
}

// Levels below the format's smallest block still give a whole block of pixels.
MonoArray* Texture2D_CUSTOM_GetPixels32(MonoObject* self, int mip)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    const int levels = texture.CountDataMipmaps();
    // The level must be valid before it is used as a shift count below.
    if (mip < 0 || mip >= levels)
    {
        ErrorString(Format("GetPixels32 failed: invalid miplevel, must be between 0 and %d", levels));
        return nullptr;
    }
    const int minimum = TextureSizeMultipleForFormat(texture.GetTextureFormat());
    // Each level halves the size, but not below the format's block. With a block of 4, a 16 by 16
    // texture at level 3 would be 2 by 2; both sides are raised to 4 and the array holds 16
    // colours.
    const int width = std::max(texture.GetDataWidth() >> mip, minimum);
    const int height = std::max(texture.GetDataHeight() >> mip, minimum);
    MonoArray* colours =
        scripting_array_new(CommonClass(&CommonScriptingClasses::color32), size_t(width) * size_t(height));
    if (colours == nullptr)
        return nullptr;
    // The count passed equals the length of the array made above, so the engine knows how much
    // room it has.
    texture.GetPixels32(mip, ArrayElements<ColorRGBA32>(colours), width * height);
    return colours;
}

void Texture2D_CUSTOM_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    ReadableTexture2DSelf(self).Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_CUSTOM_Resize(MonoObject* self, int width, int height, int format, bool hasMipMap)
{
    // Size, format and levels are all replaced, and readability is not asked for, unlike in the
    // resize below.
    return Texture2DSelf(self).ResizeWithFormat(width, height, format, hasMipMap ? 1 : 0);
}

bool Texture2D_CUSTOM_Internal_ResizeWH(MonoObject* self, int width, int height)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    // The current format and the presence of mip levels are read from the texture and passed back
    // in, so only the size changes.
    return texture.ResizeWithFormat(width, height, texture.GetTextureFormat(), texture.HasMipMap() ? 1 : 0);
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(MonoObject* self, bool highQuality)
{
    Texture2DSelf(self).Compress(highQuality);
}

// Unreadable textures are left out (logged) and packing goes on; null when packing fails.
MonoArray* Texture2D_CUSTOM_PackTextures(MonoObject* self, MonoArray* textures, int padding, int maximumAtlasSize,
                                         bool makeNoLongerReadable)
{
    const size_t count = mono_array_length_safe_wrapper(textures);
    // There is one slot for each input, null at first. Slots are not closed up when a texture is
    // left out, so slot i, textures[i] and the rectangle at i keep belonging together.
    std::vector<Texture2D*> natives(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        Texture2D* texture = ScriptingObjectArgument<Texture2D>(*scripting_array_ref_ptr(textures, i));
        // A null or destroyed entry is already null here and stays so without a message; only a
        // live but unreadable texture is logged.
        if (texture != nullptr && !texture->IsReadable())
        {
            ErrorString("Texture atlas needs textures to have Readable flag set!");
            texture = nullptr;
        }
        natives[i] = texture;
    }
    // One rectangle is made for each input, the left-out textures included, because the packer
    // writes its results by index.
    MonoArray* rects = scripting_array_new(CommonClass(&CommonScriptingClasses::rect), count);
    Texture2D* atlas = ScriptingObjectArgument<Texture2D>(self);
    // The atlas is this texture itself. It is resolved by hand and not by the self helper, so that
    // the vector can be dealt with before the exception.
    if (atlas == nullptr)
    {
        // Swapping with an empty vector frees the memory now, so nothing is left for the
        // destructor if the raise does not run it.
        std::vector<Texture2D*>().swap(natives);
        Scripting::RaiseNullExceptionObject(self);
    }
    if (rects == nullptr)
        return nullptr;
    // The packer fills the managed rectangles in place through the element pointer. If it reports
    // failure, the array is dropped and the script gets null.
    const bool packed = PackTextureAtlasSimple(atlas, maximumAtlasSize, int(count), natives.data(),
                                               ArrayElements<Rectf>(rects), padding, true, makeNoLongerReadable);
    return packed ? rects : nullptr;
}

// The rectangle's values are truncated toward zero; the device's flip decides the row order.
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(MonoObject* self, const Rectf& source, int destX, int destY,
                                               bool recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    // The flip is read from the device at the time of the call. Without a device it counts as not
    // flipped, and the device is not asked.
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // Truncated toward zero; NaN reads as 0 and values beyond int's range as its ends, which the
    // texture's own bounds checks then refuse or clip.
    texture.ReadPixels(0, SaturatedTruncateToInt(source.x), SaturatedTruncateToInt(source.y),
                       SaturatedTruncateToInt(source.width), SaturatedTruncateToInt(source.height), destX, destY,
                       flipped, recalculateMipMaps);
}

MonoArray* BytesToManaged(const dynamic_array<uint8_t>& bytes)
{
    // The bytes are copied into managed memory, so the result does not depend on the caller's
    // buffer, which ends with the encoding call.
    MonoArray* array = scripting_array_new(CommonClass(&CommonScriptingClasses::byteClass), bytes.size());
    if (array != nullptr && !bytes.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

MonoArray* Texture2D_CUSTOM_EncodeToPNG(MonoObject* self)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    // The encoder writes into a temporary buffer that lives until this function returns, after the
    // copy for scripts has been made.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    return texture.EncodeToPNG(bytes) ? BytesToManaged(bytes) : nullptr;
}

MonoArray* Texture2D_CUSTOM_EncodeToJPG(MonoObject* self, int quality)
{
    Texture2D& texture = ReadableTexture2DSelf(self);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The quality is brought into 0 to 100 before it reaches the encoder: 150 counts as 100 and -5
    // as 0. As with PNG, a failed encoding gives null and not an empty array.
    return texture.EncodeToJPG(bytes, std::clamp(quality, 0, 100)) ? BytesToManaged(bytes) : nullptr;
}

// --- Cubemap ---
// A 2D texture of six images, one per face: the face is the image index of the 2D texture's
// pixel operations. A refused size or format raises; the object stays without a wrapper.
void Cubemap_CUSTOM_Internal_Create(MonoObject* self, int size, int format, bool mipmap)
{
    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap), 0, kMemBaseObject, kCreationDefault));
    cubemap->Reset();
    // The one size serves as width and height, since cube faces are square. The 6 asks for one
    // image per face, and the last 0 stands where a 2D texture passes its native texture.
    if (!cubemap->InitTexture(size, size, format, mipmap ? kTextureInitMipMap : 0, 6, 0))
        Scripting::RaiseFormattedException("Failed to create texture because of invalid parameters.");
    ConnectScriptingWrapperToObject(self, cubemap);
    cubemap->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

Cubemap& ReadableCubemapSelf(MonoObject* self)
{
    Cubemap& cubemap = ScriptingSelf<Cubemap>(self);
    // A cubemap passes as a 2D texture here, so it shares the test and the message.
    CheckReadable(cubemap);
    return cubemap;
}

void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int face, int x, int y, const ColorRGBAf& colour)
{
    // The face goes on as the image index without a range test at this level.
    ReadableCubemapSelf(self).SetPixel(face, x, y, colour);
}

ColorRGBAf Cubemap_CUSTOM_GetPixel(MonoObject* self, int face, int x, int y)
{
    return ReadableCubemapSelf(self).GetPixel(face, x, y);
}

// The face's size at the level, at least 1 (the level itself is checked by the texture).
int CubemapFaceSize(const Cubemap& cubemap, int mip)
{
    // The shift count is clamped because shifting an int by a negative amount or by 32 and more is
    // undefined. A width of 128 gives 16 at level 3 and, through the lower bound of 1, one texel
    // at level 9; a negative level gives the size of level 0.
    return std::max(cubemap.GetDataWidth() >> std::clamp(mip, 0, 31), 1);
}

MonoArray* Cubemap_CUSTOM_GetPixels(MonoObject* self, int face, int mip)
{
    const Cubemap& cubemap = ReadableCubemapSelf(self);
    const int size = CubemapFaceSize(cubemap, mip);
    // The array covers one face at the level, size times size colours: 16 by 16 gives 256. Both
    // factors are widened before they are multiplied.
    MonoArray* colours = scripting_array_new(CommonClass(&CommonScriptingClasses::color), size_t(size) * size_t(size));
    if (colours != nullptr)
        cubemap.GetPixels(0, 0, size, size, mip, ArrayElements<ColorRGBAf>(colours), face);
    return colours;
}

void Cubemap_CUSTOM_SetPixels(MonoObject* self, MonoArray* colours, int face, int mip)
{
    Cubemap& cubemap = ReadableCubemapSelf(self);
    const int size = CubemapFaceSize(cubemap, mip);
    // The block is always the whole face at the level, so scripts cannot write a part of it. The
    // array's length is passed for the texture to compare with that block.
    cubemap.SetPixels(0, 0, size, size, int(mono_array_length_safe_wrapper(colours)),
                      ArrayElements<ColorRGBAf>(colours), mip, face);
}

// Unlike a 2D texture's, the format does not decide whether the levels are rebuilt.
void Cubemap_CUSTOM_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Cubemap& cubemap = ReadableCubemapSelf(self);
    // Both flags are changed before the upload, so the upload already runs on a texture marked as
    // no longer readable. The readability test above has to come first, since it would raise after
    // this step.
    if (makeNoLongerReadable)
    {
        cubemap.SetIsReadable(false);
        cubemap.SetIsUnreloadable(true);
    }
    // The first branch rebuilds the smaller levels from the largest one; the other uploads them as
    // they stand, which keeps levels a script has written itself.
    if (updateMipmaps)
        cubemap.UpdateImageData();
    else
        cubemap.UpdateImageDataDontTouchMipmap();
}

// Resolved directly and not through the readable helper, so this call raises no readability
// exception of its own.
void Cubemap_CUSTOM_SmoothEdges(MonoObject* self, int width) { ScriptingSelf<Cubemap>(self).SmoothEdges(width); }

// --- Texture3D ---
Texture3D& Texture3DSelf(MonoObject* self) { return ScriptingSelf<Texture3D>(self); }

// A size that is not a power of two up to 1024, or a refused format, is logged by the texture and
// raises; the object stays without a wrapper.
void Texture3D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int depth, int format, bool mipmap)
{
    Texture3D* texture =
        static_cast<Texture3D*>(Object::Produce(ClassID(Texture3D), 0, kMemBaseObject, kCreationDefault));
    texture->Reset();
    // The mip choice is passed as a plain bool, not as the init flag the 2D and cube textures
    // take.
    if (!texture->InitTexture(width, height, depth, format, mipmap))
        Scripting::RaiseFormattedException("Failed to create texture because of invalid parameters.");
    // Only an accepted texture is bound, and binding precedes the awake call as for the other
    // textures.
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

int Texture3D_Get_Custom_PropDepth(MonoObject* self) { return Texture3DSelf(self).GetDepth(); }
int Texture3D_Get_Custom_PropFormat(MonoObject* self) { return Texture3DSelf(self).GetFormat(); }

MonoArray* Texture3D_CUSTOM_GetPixels(MonoObject* self, int mip)
{
    const Texture3D& texture = Texture3DSelf(self);
    const int shift = std::clamp(mip, 0, 31); // a level past the last reads as one texel a side
    // All three sides shrink with the level and stop at 1. A 64 by 32 by 16 texture has 8 * 4 * 2
    // = 64 texels at level 3 and 2 * 1 * 1 = 2 at level 5.
    const size_t count = size_t(std::max(texture.GetDataWidth() >> shift, 1)) *
                         size_t(std::max(texture.GetDataHeight() >> shift, 1)) *
                         size_t(std::max(texture.GetDepth() >> shift, 1));
    MonoArray* colours = scripting_array_new(CommonClass(&CommonScriptingClasses::color), count);
    // The texture gets only the pointer and the level, not the length, so the count above has to
    // match what it writes for that level.
    if (colours != nullptr)
        texture.GetPixels(ArrayElements<ColorRGBAf>(colours), mip);
    return colours;
}

void Texture3D_CUSTOM_SetPixels(MonoObject* self, MonoArray* colours, int mip)
{
    // Nothing is tested at this level: a null array arrives as a null pointer with length 0, and
    // the level goes on unchanged.
    Texture3DSelf(self).SetPixels(ArrayElements<ColorRGBAf>(colours), int(mono_array_length_safe_wrapper(colours)),
                                  mip);
}

void Texture3D_CUSTOM_Apply(MonoObject* self, bool updateMipmaps) { Texture3DSelf(self).Apply(updateMipmaps); }

// --- SparseTexture ---
SparseTexture& SparseSelf(MonoObject* self) { return ScriptingSelf<SparseTexture>(self); }

// A refused texture is awoken, destroyed and raises.
void SparseTexture_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, int mipCount,
                                          bool linear)
{
    SparseTexture* texture =
        static_cast<SparseTexture*>(Object::Produce(ClassID(SparseTexture), 0, kMemBaseObject, kCreationDefault));
    texture->Reset();
    // Here the level count is chosen by the caller, and the colour space is part of the set-up
    // instead of a separate step after it.
    if (!texture->InitTexture(width, height, format, mipCount, linear))
    {
        // The awake call comes first even for a refused texture, so the object is destroyed in the
        // awoken state. The raise comes last because nothing after it would run.
        texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        DestroySingleObject(texture);
        Scripting::RaiseFormattedException("Failed to create sparse texture because of invalid parameters.");
    }
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

int SparseTexture_Get_Custom_PropTileWidth(MonoObject* self) { return SparseSelf(self).GetTileWidth(); }
int SparseTexture_Get_Custom_PropTileHeight(MonoObject* self) { return SparseSelf(self).GetTileHeight(); }
bool SparseTexture_Get_Custom_PropIsCreated(MonoObject* self) { return SparseSelf(self).IsInitialized(); }

// A null array uploads no data (which the texture reports as too little for a tile).
void SparseTexture_CUSTOM_UpdateTile(MonoObject* self, int tileX, int tileY, int mip, MonoArray* colours)
{
    // The length counts colours, not bytes, unlike in the raw variant below.
    SparseSelf(self).UploadTileColor32(tileX, tileY, mip, ArrayElements<ColorRGBA32>(colours),
                                       int(mono_array_length_safe_wrapper(colours)));
}

void SparseTexture_CUSTOM_UpdateTileRaw(MonoObject* self, int tileX, int tileY, int mip, MonoArray* bytes)
{
    // An empty or null array arrives here as null with size 0, the very arguments of the unload
    // call below, so it drops the tile as well.
    SparseSelf(self).UploadTile(tileX, tileY, mip, ArrayElements<uint8_t>(bytes),
                                int(mono_array_length_safe_wrapper(bytes)));
}

// An upload of no data drops the tile.
void SparseTexture_CUSTOM_UnloadTile(MonoObject* self, int tileX, int tileY, int mip)
{
    SparseSelf(self).UploadTile(tileX, tileY, mip, nullptr, 0);
}

// --- RenderTexture ---
RenderTexture& RenderTextureSelf(MonoObject* self) { return ScriptingSelf<RenderTexture>(self); }

// Depth bits to a depth format: none, 16-bit, or 24-bit with stencil; and back.
int DepthFormatFromBits(int bits) { return bits <= 0 ? 0 : (bits <= 16 ? 1 : 2); }
// The way back knows only three results, so a depth may read differently from what was set: 8 bits
// become format 1 and read as 16, and 32 bits become format 2 and read as 24.
int DepthBitsFromFormat(int format) { return format == 0 ? 0 : (format == 1 ? 16 : 24); }

// The record managed RenderBuffer is laid out as.
struct ScriptingRenderBuffer
{
    // The order and the types of the two fields must stay as in the managed struct, because the
    // getters write straight into its memory. With 8-byte pointers the surface starts at offset 8,
    // after 4 bytes of padding.
    int32_t renderTextureInstanceID;
    RenderSurfaceBase* surface;
};

// The size and formats are set afterwards through the setters.
void RenderTexture_CUSTOM_Internal_CreateRenderTexture(MonoObject* self)
{
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreationDefault));
    // The mark is set before the reset and the awake call, so both already run on a texture known
    // to come from a script.
    texture->SetCreatedFromScript(true);
    texture->Reset();
    // There is no set-up step that could refuse, so no failure path is needed here. Nothing is
    // created on the device either; that waits for the create call or a buffer request.
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

MonoObject* RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBits, int format, int readWrite,
                                              int antiAliasing)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    // Without a pool there is nothing to take a buffer from, and the script gets null.
    if (pool == nullptr)
        return nullptr;
    // The depth is given in bits and turned into a format for the pool, so 24 becomes 2. The
    // buffer is marked as asked for by a script and belongs to the pool, so it goes back through
    // the release call.
    return Scripting::ScriptingWrapperFor(pool->GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format,
                                                              kTempBufferFromScript, readWrite, antiAliasing));
}

void RenderTexture_CUSTOM_ReleaseTemporary(MonoObject* texture)
{
    // Without a pool the release does nothing. A null or destroyed texture is resolved to null and
    // passed on to the pool like that.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->ReleaseTempBuffer(ScriptingObjectArgument<RenderTexture>(texture));
}

int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* self) { return RenderTextureSelf(self).GetWidth(); }
void RenderTexture_CUSTOM_Internal_SetWidth(MonoObject* self, int width) { RenderTextureSelf(self).SetWidth(width); }
int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* self) { return RenderTextureSelf(self).GetHeight(); }
void RenderTexture_CUSTOM_Internal_SetHeight(MonoObject* self, int height)
{
    RenderTextureSelf(self).SetHeight(height);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(MonoObject* self, bool sRGB)
{
    RenderTextureSelf(self).SetSRGBReadWrite(sRGB);
}

bool RenderTexture_Get_Custom_PropSRGB(MonoObject* self) { return RenderTextureSelf(self).GetSRGBReadWrite(); }
int RenderTexture_Get_Custom_PropDepth(MonoObject* self)
{
    return DepthBitsFromFormat(RenderTextureSelf(self).GetDepthFormat());
}

void RenderTexture_Set_Custom_PropDepth(MonoObject* self, int bits)
{
    // Any bit count is accepted and rounded to a format: 0 and below mean no depth, 1 to 16 the
    // 16-bit format, and anything above it the 24-bit one.
    RenderTextureSelf(self).SetDepthFormat(DepthFormatFromBits(bits));
}

// 0 counts as a power of two here.
bool RenderTexture_Get_Custom_PropIsPowerOfTwo(MonoObject* self)
{
    const RenderTexture& texture = RenderTextureSelf(self);
    const int width = texture.GetWidth();
    const int height = texture.GetHeight();
    // A power of two has one bit set, and subtracting 1 clears it and sets those below: 256 & 255
    // is 0, while 100 & 99 is 96. Both sides must pass, and the depth of a volume is not looked
    // at.
    return (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

// The value is ignored, since the property follows from width and height alone.
void RenderTexture_Set_Custom_PropIsPowerOfTwo(MonoObject*, bool) {}
int RenderTexture_Get_Custom_PropFormat(MonoObject* self) { return RenderTextureSelf(self).GetColorFormat(); }
void RenderTexture_Set_Custom_PropFormat(MonoObject* self, int format)
{
    RenderTextureSelf(self).SetColorFormat(format);
}
bool RenderTexture_Get_Custom_PropUseMipMap(MonoObject* self) { return RenderTextureSelf(self).GetMipMap(); }
void RenderTexture_Set_Custom_PropUseMipMap(MonoObject* self, bool value) { RenderTextureSelf(self).SetMipMap(value); }
bool RenderTexture_Get_Custom_PropGenerateMips(MonoObject* self) { return RenderTextureSelf(self).GetGenerateMips(); }

void RenderTexture_Set_Custom_PropGenerateMips(MonoObject* self, bool value)
{
    RenderTextureSelf(self).SetGenerateMips(value);
}

bool RenderTexture_Get_Custom_PropIsCubemap(MonoObject* self)
{
    return RenderTextureSelf(self).GetDimension() == kTexDimCube;
}

void RenderTexture_Set_Custom_PropIsCubemap(MonoObject* self, bool value)
{
    // Cube and volume share the one dimension setting. Turning this off gives a 2D texture even if
    // the texture was a volume, and turning it on ends being a volume.
    RenderTextureSelf(self).SetDimension(value ? kTexDimCube : kTexDim2D);
}

bool RenderTexture_Get_Custom_PropIsVolume(MonoObject* self)
{
    return RenderTextureSelf(self).GetDimension() == kTexDim3D;
}

void RenderTexture_Set_Custom_PropIsVolume(MonoObject* self, bool value)
{
    // The same setting as for the cubemap property: the later of the two assignments decides, and
    // false makes the texture 2D whatever it was.
    RenderTextureSelf(self).SetDimension(value ? kTexDim3D : kTexDim2D);
}

int RenderTexture_Get_Custom_PropVolumeDepth(MonoObject* self) { return RenderTextureSelf(self).GetVolumeDepth(); }
void RenderTexture_Set_Custom_PropVolumeDepth(MonoObject* self, int value)
{
    RenderTextureSelf(self).SetVolumeDepth(value);
}
int RenderTexture_Get_Custom_PropAntiAliasing(MonoObject* self) { return RenderTextureSelf(self).GetAntiAliasing(); }
void RenderTexture_Set_Custom_PropAntiAliasing(MonoObject* self, int value)
{
    RenderTextureSelf(self).SetAntiAliasing(value);
}
bool RenderTexture_Get_Custom_PropEnableRandomWrite(MonoObject* self)
{
    return RenderTextureSelf(self).GetEnableRandomWrite();
}

void RenderTexture_Set_Custom_PropEnableRandomWrite(MonoObject* self, bool value)
{
    RenderTextureSelf(self).SetEnableRandomWrite(value);
}

// Device work needs a device; before graphics start-up nothing is created.
bool CreateOnDevice(RenderTexture& texture) { return IsGfxDevice() && texture.Create(); }

// False stands both for a refused creation and for a missing device, so scripts cannot tell the
// two apart from the result.
bool RenderTexture_CUSTOM_INTERNAL_CALL_Create(MonoObject* self) { return CreateOnDevice(RenderTextureSelf(self)); }
void RenderTexture_CUSTOM_INTERNAL_CALL_Release(MonoObject* self) { RenderTextureSelf(self).Release(); }
bool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(MonoObject* self) { return RenderTextureSelf(self).IsCreated(); }
void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(MonoObject* self) { RenderTextureSelf(self).DiscardContents(); }

void RenderTexture_CUSTOM_DiscardContents(MonoObject* self, bool color, bool depth)
{
    RenderTextureSelf(self).DiscardContents(color, depth);
}

void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(MonoObject* self)
{
    // The object is resolved before the device is tested, so a bad object is noticed even where
    // there is no device.
    RenderTexture& texture = RenderTextureSelf(self);
    if (IsGfxDevice())
        texture.MarkRestoreExpected();
}

// A null texture gives (0, null); otherwise the texture is created first.
void WriteRenderBuffer(MonoObject* self, ScriptingRenderBuffer& buffer, bool depth)
{
    // The managed struct is cleared first, so an early return leaves no old ID or surface in it.
    buffer = ScriptingRenderBuffer{0, nullptr};
    RenderTexture* texture = ScriptingObjectArgument<RenderTexture>(self);
    if (texture == nullptr)
        return;
    buffer.renderTextureInstanceID = texture->GetInstanceID();
    // Creation comes before the handle is read, because a texture that has only been configured
    // may have no surfaces yet.
    CreateOnDevice(*texture);
    // The colour and depth getters differ only in this choice. The surface is a bare pointer to an
    // object of the render texture, so the struct does not keep it alive.
    buffer.surface = depth ? texture->GetDepthSurfaceHandle().object : texture->GetColorSurfaceHandle().object;
}

void RenderTexture_CUSTOM_GetColorBuffer(MonoObject* self, ScriptingRenderBuffer& buffer)
{
    WriteRenderBuffer(self, buffer, false);
}

void RenderTexture_CUSTOM_GetDepthBuffer(MonoObject* self, ScriptingRenderBuffer& buffer)
{
    WriteRenderBuffer(self, buffer, true);
}

void RenderTexture_CUSTOM_SetGlobalShaderProperty(MonoObject* self, ICallString name)
{
    // The name is turned into a property first; the texture is then set under that property for
    // all shaders and not for a single material.
    RenderTextureSelf(self).SetGlobalProperty(ScriptingStringToProperty(name));
}

MonoObject* RenderTexture_Get_Custom_PropActive() { return Scripting::ScriptingWrapperFor(RenderTexture::GetActive()); }

// Null selects the back buffer; the device's sRGB writing follows the new target.
void RenderTexture_Set_Custom_PropActive(MonoObject* texture)
{
    // Without a device the request is dropped and not remembered, so it does not take effect once
    // graphics start.
    if (!IsGfxDevice())
        return;
    RenderTexture* native = ScriptingObjectArgument<RenderTexture>(texture);
    RenderTexture::SetActive(native, 0, -1, 0);
    // This has to follow each change of target made here. Otherwise the device would go on writing
    // with the sRGB state of the previous target.
    RenderTexture::FindAndSetSRGBWrite(native);
}

bool RenderTexture_Get_Custom_PropEnabled() { return RenderTexture::IsEnabled(); }
void RenderTexture_Set_Custom_PropEnabled(bool value) { RenderTexture::SetEnabled(value); }

// Half a texel on devices that place texel centres there; zero (null accepted) elsewhere.
void RenderTexture_CUSTOM_Internal_GetTexelOffset(MonoObject* texture, Vector2f& output)
{
    // The device is tested first, because asking it about texel centres needs one. In this branch
    // the texture is not resolved at all, which is why null is accepted.
    if (!IsGfxDevice() || !GetGfxDevice().UsesHalfTexelOffset())
    {
        output = Vector2f(0.0f, 0.0f);
        return;
    }
    const RenderTexture& native = RenderTextureSelf(texture);
    // The offset is half the texel size on each axis: a texel size of 0.25 gives 0.125. The
    // halving is done in double and then narrowed to float.
    output = Vector2f(float(double(native.GetTexelSizeX()) * 0.5), float(double(native.GetTexelSizeY()) * 0.5));
}

// Null asks about the back buffer, which needs a device.
bool RenderTexture_CUSTOM_SupportsStencil(MonoObject* texture)
{
    const RenderTexture* native = ScriptingObjectArgument<RenderTexture>(texture);
    // The device test matters only for null: a real texture is asked about even without a device,
    // while null without one gives false and the engine is not asked.
    return (native != nullptr || IsGfxDevice()) && RenderTexture::SupportsStencil(native);
}
} // namespace
