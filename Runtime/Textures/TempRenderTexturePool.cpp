/*
 * Lends out render textures and takes them back for reuse. An instance ID moves between two
 * collections: GetTempBuffer puts it in m_InUse, and ReleaseTempBuffer moves it to m_Free stamped
 * with the current frame. From there it is either borrowed again by an exactly matching request or
 * destroyed by GarbageCollect once it has aged out. GarbageCollect also advances the frame
 * counter, so ages count its calls. The free functions at the end manage one global pool and
 * tolerate its absence when a texture is released.
 */
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
TempRenderTexturePool* s_TempRenderTexturePool = nullptr;

// Pooled textures are engine objects: hidden, never saved, never unloaded as unused (61).
const int kTempBufferHideFlags =
    kHideInHierarchy | kDontSaveInEditor | kNotEditable | kDontSaveInBuild | kDontUnloadUnusedAsset;

RenderTexture* FindRenderTexture(int instanceID)
{
    return dynamic_pptr_cast<RenderTexture>(Object::IDToPointer(instanceID));
}

void DestroyRenderTextureByID(int instanceID)
{
    if (RenderTexture* texture = FindRenderTexture(instanceID))
        DestroySingleObject(texture);
}

} // namespace

RenderTexture* TempRenderTexturePool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                    uint32_t flags, int readWrite, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // The placeholder formats are resolved first because the HDR test and the search below compare
    // concrete formats; an unresolved one would not match a texture created with the real format.
    if (colorFormat == kRTFormatDefault)
        colorFormat = device.GetDefaultRTFormat();
    else if (colorFormat == kRTFormatDefaultHdr)
        colorFormat = device.GetDefaultHDRRTFormat();
    const bool cube = (flags & kTempBufferCube) != 0;
    const int dimension = cube ? kTexDimCube : kTexDim2D;
    // sRGB only where the texture can take it (linear rendering, not the HDR format), so that the
    // wanted flag compares equal with the flag the texture ends up with and reuse can find it.
    const bool linear = GetActiveColorSpace() == 1;
    // When not rendering in linear space this is false for every mode, so requests differing only
    // in readWrite can share a texture.
    bool sRGB = linear && (readWrite == kTempBufferReadWriteSRGB || readWrite == kTempBufferReadWriteDefault);
    if (colorFormat == device.GetDefaultHDRRTFormat())
        sRGB = false;

    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        const RenderTextureHooks& hooks = GetRenderTextureHooks();
        RectInt viewport;
        if (hooks.getCurrentCameraViewport == nullptr || !hooks.getCurrentCameraViewport(viewport))
            return nullptr;
        // With a viewport 1920 wide, a width of -2 gives 1920 / 2 = 960, and 0 gives the full
        // 1920. This happens before the search, so the pool matches on final pixel sizes.
        width = width < 0 ? viewport.width / -width : viewport.width;
        height = height < 0 ? viewport.height / -height : viewport.height;
    }
    else if (cube && (!IsPowerOfTwoSize(width) || width != height))
        return nullptr;
    // A power of two shares no bits with the number below it: 4 & 3 is 0 and passes, while 6 & 5
    // is 4 and is refused.
    if (antiAliasing < 1 || antiAliasing > 8 || (antiAliasing & (antiAliasing - 1)) != 0)
        return nullptr;
    const bool sampleOnlyDepth = (flags & kTempBufferSampleOnlyDepth) != 0;

    // The list is in release order, so the match that has been free longest is taken. An entry
    // whose texture no longer resolves is passed over and stays listed until GarbageCollect ages
    // it out.
    for (auto entry = m_Free.begin(); entry != m_Free.end(); ++entry)
    {
        RenderTexture* texture = FindRenderTexture(entry->instanceID);
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != sRGB || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetSampleOnlyDepth() != sampleOnlyDepth || texture->GetWidth() != width ||
            texture->GetHeight() != height)
            continue;
        // The ID has to be copied before the erase, which invalidates entry. Continuing the loop
        // from it would be invalid too, but this branch always returns.
        m_InUse.insert(entry->instanceID);
        m_Free.erase(entry);
        // The previous borrower may have changed the sampling settings, so they are put back to a
        // known state before the texture is lent again.
        TextureSettings& settings = texture->GetSettings();
        settings.Reset();
        settings.m_WrapMode = TextureSettings::kWrapClamp;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        const bool fromScript = (flags & kTempBufferFromScript) != 0;
        texture->SetCreatedFromScript(fromScript);
        // Only script borrowers have the old contents discarded here; other callers should not
        // assume a cleared surface.
        if (fromScript)
            texture->DiscardContents();
        return texture;
    }

    // Serves only to number the names: the first texture made at 256 x 256 is called "TempBuffer 1
    // 256x256". Reuse does not advance it.
    ++m_CreatedCount;
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kCreationDefault));
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlags);
    texture->SetName(Format("TempBuffer %d %ix%i", m_CreatedCount, width, height).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetSampleOnlyDepth(sampleOnlyDepth);
    // Runs after all the setters, so the texture wakes with its full description in place.
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    m_InUse.insert(texture->GetInstanceID());
    return texture;
}

void TempRenderTexturePool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const int instanceID = texture->GetInstanceID();
    // Erasing nothing means that the texture was never borrowed from this pool or was already
    // given back. Stopping here keeps an ID from entering the free list twice and being lent to
    // two borrowers.
    if (m_InUse.erase(instanceID) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", instanceID);
        return;
    }
    m_Free.push_back({m_FrameCounter, instanceID});
}

// With maxAge 2, a texture released at frame 10 survives the collections that reach frames 11 and
// 12 and is destroyed at 13. A maxAge of 0 destroys everything free, since the counter advances
// before the ages are taken.
void TempRenderTexturePool::GarbageCollect(int maxAge)
{
    ++m_FrameCounter;
    for (auto entry = m_Free.begin(); entry != m_Free.end();)
    {
        // Unsigned subtraction avoids signed overflow when the two frame numbers lie far apart; a
        // difference too large for int comes out negative and counts as expired.
        const int age = int(unsigned(m_FrameCounter) - unsigned(entry->releaseFrame));
        if (age > maxAge || age < 0)
        {
            DestroyRenderTextureByID(entry->instanceID);
            entry = m_Free.erase(entry);
        }
        else
            ++entry;
    }
}

// Borrowed textures are destroyed too, so no borrower may use or release its pointer afterwards.
void TempRenderTexturePool::DestroyAll()
{
    for (int instanceID : m_InUse)
        DestroyRenderTextureByID(instanceID);
    m_InUse.clear();
    for (const FreeEntry& entry : m_Free)
        DestroyRenderTextureByID(entry.instanceID);
    m_Free.clear();
}

TempRenderTexturePool* GetTempRenderTexturePool() { return s_TempRenderTexturePool; }

void ReleaseTempRenderTexture(RenderTexture* texture)
{
    if (texture != nullptr && s_TempRenderTexturePool != nullptr)
        s_TempRenderTexturePool->ReleaseTempBuffer(texture);
}

// A second call keeps the existing pool along with the textures it tracks.
void CreateTempRenderTexturePool()
{
    if (s_TempRenderTexturePool == nullptr)
        s_TempRenderTexturePool = KAVRI_NEW(TempRenderTexturePool, kMemDefault)();
}

// Deleting the pool does not destroy its textures, because the class has no destructor that does
// so; call DestroyAll first. Resetting the pointer turns later calls to ReleaseTempRenderTexture
// into no-ops and lets a new pool be created.
void DeleteTempRenderTexturePool()
{
    KAVRI_DELETE(s_TempRenderTexturePool, kMemDefault);
    s_TempRenderTexturePool = nullptr;
}
