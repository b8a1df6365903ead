// KavriEngine.WWW: downloads for scripts (their bytes, images, movies, sound clips and asset bundles). The managed
// object holds one reference of its native download in "m_Ptr" and gives it back through DestroyWWW; any call after
// that, or on an object without a download, raises System.NullReferenceException "WWW class has already been
// disposed.". KavriEngine.KavriLogWriter: the console streams of scripts, written into the engine's log as they come
// (no line end is added). KavriEngine.Caching: the download cache of the game (GetCachingManager).
// A cached download (WWW.LoadFromCacheOrDownload) gives only its asset bundle: its bytes, pictures,
// sounds and movie log "WWWCached data can only be accessed using the assetBundle property!" and
// give null. KavriEngine.Hash128: the hash's text form and its reading back.
// KavriEngine.KavriEventQueueSystem: no global event queue (zero).
#include <cstring>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/AssetBundles/WWWCached.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/IAudio.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The address of the managed download's "m_Ptr" field; null for null or an object without one.
WWW** DownloadSlot(MonoObject* self)
{
    MonoClassField* field =
        self != nullptr ? scripting_class_get_field_from_name(scripting_object_get_class(self), "m_Ptr") : nullptr;
    return field != nullptr ? reinterpret_cast<WWW**>(reinterpret_cast<char*>(self) + scripting_field_get_offset(field))
                            : nullptr;
}

WWW& Download(MonoObject* self)
{
    WWW** slot = DownloadSlot(self);
    if (slot == nullptr || *slot == nullptr)
        Scripting::RaiseNullException("WWW class has already been disposed.");
    return **slot;
}

MonoArray* NewByteArray(const uint8_t* bytes, size_t size)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoArray* array = scripting_array_new(manager != nullptr ? manager->GetCommonClasses().byteClass : nullptr, size);
    if (array != nullptr && size != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes, size);
    return array;
}

void WWW_CUSTOM_InitWWW(MonoObject* self, ICallString url, MonoArray* postData, MonoArray* headerArray)
{
    // The header array reads as (name, value) pairs; an odd last element is ignored.
    WWWHeaders headers;
    const uintptr_t count = mono_array_length_safe_wrapper(headerArray);
    for (uintptr_t i = 0; i + 1 < count; i += 2)
    {
        MonoString* name = *static_cast<MonoString**>(scripting_array_element_ptr(headerArray, i, sizeof(void*)));
        MonoString* value = *static_cast<MonoString**>(scripting_array_element_ptr(headerArray, i + 1, sizeof(void*)));
        headers[scripting_cpp_string_for(name).c_str()] = scripting_cpp_string_for(value).c_str();
    }
    const uintptr_t postLength = mono_array_length_safe_wrapper(postData);
    const uint8_t* post =
        postData != nullptr ? static_cast<const uint8_t*>(scripting_array_element_ptr(postData, 0, 1)) : nullptr;
    WWW* download = WWW::Create(url.AsUTF8().c_str(), post, postData != nullptr ? int(postLength) : -1, headers);
    if (WWW** slot = DownloadSlot(self))
        *slot = download;
    else
        download->Release();
}

// True (with the error logged) for a cached download, whose only result is its bundle.
bool RefuseCachedData(WWW& download)
{
    if (download.GetType() != 2)
        return false;
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
    return true;
}

void WWW_CUSTOM_INTERNAL_CALL_WWW(MonoObject* self, ICallString url, const Hash128& hash, uint32_t crc)
{
    WWW* download = new WWWCached(url.AsUTF8().c_str(), hash, crc);
    if (WWW** slot = DownloadSlot(self))
        *slot = download;
    else
        download->Release();
}

void WWW_CUSTOM_DestroyWWW(MonoObject* self, bool cancel)
{
    WWW** slot = DownloadSlot(self);
    if (slot == nullptr || *slot == nullptr)
        return;
    WWW* download = *slot;
    *slot = nullptr;
    if (cancel)
        download->Cancel();
    download->Release();
}

bool WWW_Get_Custom_PropIsDone(MonoObject* self) { return Download(self).IsDone(); }
float WWW_Get_Custom_PropProgress(MonoObject* self) { return Download(self).GetProgress(); }
float WWW_Get_Custom_PropUploadProgress(MonoObject* self) { return Download(self).GetUploadProgress(); }
int WWW_Get_Custom_PropBytesDownloaded(MonoObject* self)
{
    // The request thread writes the count under the partial-data lock.
    WWW& download = Download(self);
    WWWPartialDataLock lock(download);
    return int(download.GetPartialSize());
}

int WWW_Get_Custom_PropSize(MonoObject* self)
{
    WWW& download = Download(self);
    return download.IsDone() ? int(download.GetSize()) : 0;
}

MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    const char* error = Download(self).GetError();
    return error != nullptr ? scripting_string_new(error) : nullptr;
}

MonoString* WWW_Get_Custom_PropUrl(MonoObject* self) { return scripting_string_new(Download(self).GetUrl()); }

MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    const std::string headers = Download(self).GetResponseHeaders();
    return scripting_string_new_len(headers.data(), unsigned(headers.size()));
}

MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW& download = Download(self);
    if (RefuseCachedData(download))
        return nullptr;
    if (download.GetSecurityPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (!download.IsDone())
        return NewByteArray(nullptr, 0);
    return NewByteArray(download.GetData(), download.GetSize());
}

MonoObject* WWW_Get_Custom_PropMovie(MonoObject* self)
{
    WWW& download = Download(self);
    IAudio* audio = GetIAudio();
    if (audio == nullptr || RefuseCachedData(download))
        return nullptr;
    return Scripting::ScriptingWrapperFor(audio->CreateMovieTextureFromWWW(download));
}

// The bundle of a download that carried a content stream: the download is waited for, and a
// stream is extracted once (asking again gives the same bundle while it lives).
MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    WWW& download = Download(self);
    if (download.GetType() == 2)
    {
        WWWCached& cached = static_cast<WWWCached&>(download);
        return cached.HasDownloadedOrMayBlock() ? Scripting::ScriptingWrapperFor(cached.GetAssetBundle()) : nullptr;
    }
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    download.BlockUntilDone();
    return Scripting::ScriptingWrapperFor(ExtractAssetBundle(download.GetWebStream(), download.GetUrl(), true));
}

// A download that is done gives its bytes to the texture as a PNG or JPEG image (a file that
// cannot be decoded leaves the texture's error picture).
void LoadDownloadedImage(WWW& download, Texture2D& texture, bool markNonReadable)
{
    if (download.IsDone() && download.GetError() == nullptr)
        LoadImageIntoTexture(texture, download.GetData(), download.GetSize(), 0, markNonReadable);
}

MonoObject* WWW_CUSTOM_GetTexture(MonoObject* self, bool markNonReadable)
{
    WWW& download = Download(self);
    if (RefuseCachedData(download))
        return nullptr;
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreationDefault));
    texture->Reset();
    texture->InitTexture(2, 2, kTexFormatRGBA32, kTextureInitMipMap, 1, 0);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    LoadDownloadedImage(download, *texture, markNonReadable);
    return Scripting::ScriptingWrapperFor(texture);
}

void WWW_CUSTOM_LoadImageIntoTexture(MonoObject* self, MonoObject* texture)
{
    WWW& download = Download(self);
    if (RefuseCachedData(download))
        return;
    Texture2D* target = ScriptingObjectArgument<Texture2D>(texture);
    if (target == nullptr)
        Scripting::RaiseNullException("The texture to load the image into is null or destroyed.");
    LoadDownloadedImage(download, *target, false);
}

MonoObject* WWW_CUSTOM_GetAudioClipInternal(MonoObject* self, bool threeD, bool stream, bool compressed, int audioType)
{
    WWW& download = Download(self);
    IAudio* audio = GetIAudio();
    if (audio == nullptr || RefuseCachedData(download))
        return nullptr;
    return Scripting::ScriptingWrapperFor(
        audio->CreateAudioClipFromWWW(download, threeD, stream, compressed, audioType));
}

int WWW_Get_Custom_PropThreadPriority(MonoObject* self) { return Download(self).GetThreadPriority(); }
void WWW_Set_Custom_PropThreadPriority(MonoObject* self, int priority) { Download(self).SetThreadPriority(priority); }

MonoString* WWW_CUSTOM_GetURL(ICallString url)
{
    // Blocking: the download's data waits for its end.
    WWW* download = WWW::Create(url.AsUTF8().c_str(), nullptr, -1, {});
    if (download->GetSecurityPolicy() != 1)
    {
        download->Release();
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    }
    const uint8_t* data = download->GetData();
    const uint32_t size = download->GetSize();
    MonoString* text = data != nullptr && size != 0
                           ? scripting_string_new_len(reinterpret_cast<const char*>(data), size)
                           : scripting_string_new("");
    download->Release();
    return text;
}

bool WWW_CUSTOM_enforceWebSecurityRestrictions() { return false; }

bool Caching_CUSTOM_CleanCache() { return GetCachingManager().GetCurrentCache().CleanCache(); }

bool Caching_CUSTOM_CleanNamedCache(ICallString name) { return GetCachingManager().CleanCacheFolder(name.AsUTF8()); }

bool Caching_CUSTOM_INTERNAL_CALL_IsVersionCached(ICallString url, const Hash128& hash)
{
    return GetCachingManager().IsVersionCached(url.AsUTF8(), hash);
}

bool Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed(ICallString url, const Hash128& hash)
{
    return GetCachingManager().MarkAsUsed(url.AsUTF8(), hash);
}

int Caching_CUSTOM_GetVersionFromCache(ICallString) { return -1; }

bool Caching_CUSTOM_DeleteFromCache(ICallString) { return false; }

// The managed CacheIndex: a name (a reference), the bytes used and the expiry (low 32 bits each).
struct ManagedCacheIndex
{
    MonoString* name;
    int bytesUsed;
    int expires;
};

MonoArray* Caching_Get_Custom_PropIndex()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    const auto& caches = GetCachingManager().GetCacheIndexList();
    MonoArray* array =
        scripting_array_new(manager != nullptr ? manager->GetCommonClasses().cacheIndex : nullptr, caches.size());
    for (size_t index = 0; array != nullptr && index < caches.size(); ++index)
    {
        ManagedCacheIndex* element =
            static_cast<ManagedCacheIndex*>(scripting_array_element_ptr(array, index, sizeof(ManagedCacheIndex)));
        typedef void (*StoreFunction)(void* slot, MonoObject* value);
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(
            &element->name, reinterpret_cast<MonoObject*>(scripting_string_new_str(caches[index]->GetName())));
        element->bytesUsed = int(uint32_t(caches[index]->GetUsedBytes()));
        element->expires = int(uint32_t(caches[index]->GetExpiry()));
    }
    return array;
}

int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace()
{
    return int64_t(GetCachingManager().GetCurrentCache().GetMaximumBytes());
}

void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t bytes)
{
    GetCachingManager().GetCurrentCache().SetMaximumBytes(uint64_t(bytes));
}

int64_t Caching_Get_Custom_PropSpaceOccupied() { return int64_t(GetCachingManager().GetCurrentCache().GetUsedBytes()); }

int64_t Caching_Get_Custom_PropSpaceFree() { return GetCachingManager().GetCurrentCache().GetFreeBytes(); }

int Caching_Get_Custom_PropExpirationDelay() { return GetCachingManager().GetCurrentCache().GetExpirationDelay(); }

void Caching_Set_Custom_PropExpirationDelay(int seconds)
{
    GetCachingManager().GetCurrentCache().SetExpirationDelay(seconds);
}

bool Caching_Get_Custom_PropEnabled() { return GetCachingManager().GetEnabled(); }

void Caching_Set_Custom_PropEnabled(bool enabled) { GetCachingManager().SetEnabled(enabled); }

bool Caching_Get_Custom_PropReady() { return GetCachingManager().GetCurrentCache().IsReady(); }

void KavriLogWriter_CUSTOM_WriteStringToKavriLog(ICallString text)
{
    if (text.IsNull())
        return;
    printf_console("%s", text.AsUTF8().c_str());
}

MonoString* Hash128_CUSTOM_ToString(const Hash128& hash) { return scripting_string_new_str(Hash128ToString(hash)); }

Hash128 Hash128_CUSTOM_Parse(ICallString text)
{
    const KavriStr digits = text.AsUTF8();
    return Hash128FromString(digits.c_str(), digits.size());
}

// The player has no native event queue for plug-ins to post to.
void* KavriEventQueueSystem_CUSTOM_GetGlobalEventQueue() { return nullptr; }
} // namespace
