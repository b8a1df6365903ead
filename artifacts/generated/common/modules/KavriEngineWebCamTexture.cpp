// KavriEngine.WebCamTexture: web camera textures made by scripts, their play, pause and stop
// through the video texture's virtual operations, the device, size and frame rate asked for, the
// device list, and the pixels of the current frame (only while the camera plays and the texture
// is readable; otherwise the calls log why and give nothing).
#include <algorithm>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImagePixels.h"
#include "Runtime/Textures/WebCamTexture.h"

namespace
{
// The class registry names Texture as a web camera texture's base, so self is checked as a web
// camera texture; play, pause and stop are still the video texture's virtual operations.
WebCamTexture& WebCamSelf(MonoObject* self) { return ScriptingSelf<WebCamTexture>(self); }

MonoClass* WebCamCommonClass(MonoClass* CommonScriptingClasses::*member)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
}

template<class T> T* WebCamArrayElements(MonoArray* array)
{
    return mono_array_length_safe_wrapper(array) == 0
               ? nullptr
               : static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T)));
}

// The managed WebCamDevice as the runtime lays it out: the name's reference, then the flags.
struct ManagedWebCamDevice
{
    MonoString* name;
    int32_t flags;
};

const int kWebCamClampCoordinates = 1;

void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(MonoObject* self, ICallString device, int requestedWidth,
                                                       int requestedHeight, float requestedFPS)
{
    const KavriStr name = device.AsUTF8();
    WebCamTexture* texture =
        static_cast<WebCamTexture*>(Object::Produce(ClassID(WebCamTexture), 0, kMemBaseObject, kCreationDefault));
    texture->Reset();
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(requestedFPS);
    texture->SetDevice(name.empty() ? texture->GetDeviceNameOrDefault() : std::string(name.c_str()));
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(MonoObject* self) { WebCamSelf(self).Play(); }
void WebCamTexture_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self) { WebCamSelf(self).Pause(); }
void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self) { WebCamSelf(self).Stop(); }
bool WebCamTexture_Get_Custom_PropIsPlaying(MonoObject* self) { return WebCamSelf(self).IsPlaying(); }

MonoString* WebCamTexture_Get_Custom_PropDeviceName(MonoObject* self)
{
    return scripting_string_new(WebCamSelf(self).GetDevice().c_str());
}

void WebCamTexture_Set_Custom_PropDeviceName(MonoObject* self, ICallString name)
{
    WebCamTexture& texture = WebCamSelf(self);
    texture.SetDevice(std::string(name.AsUTF8().c_str()));
}

float WebCamTexture_Get_Custom_PropRequestedFPS(MonoObject* self) { return WebCamSelf(self).GetRequestedFPS(); }
void WebCamTexture_Set_Custom_PropRequestedFPS(MonoObject* self, float fps) { WebCamSelf(self).SetRequestedFPS(fps); }
int WebCamTexture_Get_Custom_PropRequestedWidth(MonoObject* self) { return WebCamSelf(self).GetRequestedWidth(); }
void WebCamTexture_Set_Custom_PropRequestedWidth(MonoObject* self, int width)
{
    WebCamSelf(self).SetRequestedWidth(width);
}
int WebCamTexture_Get_Custom_PropRequestedHeight(MonoObject* self) { return WebCamSelf(self).GetRequestedHeight(); }
void WebCamTexture_Set_Custom_PropRequestedHeight(MonoObject* self, int height)
{
    WebCamSelf(self).SetRequestedHeight(height);
}

MonoArray* WebCamTexture_Get_Custom_PropDevices()
{
    std::vector<WebCamDevice> devices;
    WebCamTexture::GetDeviceNames(devices, true);
    MonoArray* array = scripting_array_new(WebCamCommonClass(&CommonScriptingClasses::webCamDevice), devices.size());
    if (array == nullptr)
        return nullptr;
    typedef void (*StoreFunction)(void* slot, MonoString* value);
    for (size_t i = 0; i < devices.size(); ++i)
    {
        ManagedWebCamDevice* record =
            static_cast<ManagedWebCamDevice*>(scripting_array_element_ptr(array, i, sizeof(ManagedWebCamDevice)));
        // The array may already be in the collector's old generation: the store goes through its barrier.
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(
            &record->name, scripting_string_new(devices[i].name.c_str()));
        record->flags = devices[i].flags;
    }
    return array;
}

// The picture's rows lie a padded row apart; (x, y) is clamped into the picture.
ColorRGBAf WebCamTexture_CUSTOM_GetPixel(MonoObject* self, int x, int y)
{
    WebCamTexture& texture = WebCamSelf(self);
    const uint32_t* buffer = texture.GetVideoBuffer();
    if (!texture.CanGetPixels() || buffer == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    x = std::clamp(x, 0, texture.GetVideoWidth() - 1);
    y = std::clamp(y, 0, texture.GetVideoHeight() - 1);
    return GetImagePixel(reinterpret_cast<const uint8_t*>(buffer), texture.GetPaddedWidth(), texture.GetVideoHeight(),
                         texture.GetBufferTextureFormat(), kWebCamClampCoordinates, x, y);
}

// Null when the block's size overflows; otherwise the array, filled only when pixels can be read.
MonoArray* WebCamTexture_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    WebCamTexture& texture = WebCamSelf(self);
    const int64_t count = int64_t(blockWidth) * int64_t(blockHeight);
    if (count > INT32_MAX || count < INT32_MIN)
        return nullptr;
    MonoArray* colours =
        scripting_array_new(WebCamCommonClass(&CommonScriptingClasses::color), size_t(std::max<int64_t>(count, 0)));
    if (colours == nullptr || blockWidth == 0 || blockHeight == 0)
        return colours;
    const uint32_t* buffer = texture.GetVideoBuffer();
    if (count > 0 && texture.CanGetPixels() && buffer != nullptr)
        GetImagePixels(reinterpret_cast<const uint8_t*>(buffer), texture.GetPaddedWidth(), texture.GetVideoHeight(),
                       texture.GetBufferTextureFormat(), x, y, blockWidth, blockHeight,
                       WebCamArrayElements<ColorRGBAf>(colours));
    return colours;
}

MonoArray* WebCamTexture_CUSTOM_GetPixels32(MonoObject* self, MonoArray* colours)
{
    WebCamTexture& texture = WebCamSelf(self);
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (colours != nullptr && mono_array_length_safe_wrapper(colours) != pixels)
    {
        ErrorString(Format("Input color array length needs to match width * height, but %d != %d * %d",
                           int(mono_array_length_safe_wrapper(colours)), width, height));
        return nullptr;
    }
    if (colours == nullptr)
        colours = scripting_array_new(WebCamCommonClass(&CommonScriptingClasses::color32), pixels);
    if (colours == nullptr || pixels == 0 || !texture.CanGetPixels())
        return colours;
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, WebCamArrayElements<ColorRGBA32>(colours));
    texture.ExtractImage(destination);
    return colours;
}

int WebCamTexture_Get_Custom_PropVideoRotationAngle(MonoObject* self)
{
    return WebCamSelf(self).GetVideoRotationAngle();
}
bool WebCamTexture_Get_Custom_PropVideoVerticallyMirrored(MonoObject* self)
{
    return WebCamSelf(self).IsVideoVerticallyMirrored();
}
bool WebCamTexture_Get_Custom_PropDidUpdateThisFrame(MonoObject* self) { return WebCamSelf(self).DidUpdateThisFrame(); }
} // namespace
