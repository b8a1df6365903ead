// Image filter chains, the camera's part in them, and the full-screen blits.
#include "Runtime/RenderLoops/ImageFilters.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// Set on the pool textures taken here, so that they can be recognised by name.
const char* const kImageEffectsTempName = "ImageEffects Temp";

// What a running chain shares with the drawing into its final target.
struct DepthSharing
{
    // True only from the choice of a filter's surfaces until its callback returns; outside that
    // span a target gets its own depth surface.
    bool active = false;
    RenderTexture* depthSource = nullptr;
    RenderTexture* finalTarget = nullptr; // null: the back buffer
};
// Shared at file level because a filter's callback reaches the blit functions without passing the
// chain along. DoRender saves and restores it, so a chain started inside a callback does not
// disturb the outer one.
DepthSharing s_DepthSharing;

// Created on first use by GetBlitCopyMaterial and kept for later blits.
Kavri::Material* s_BlitCopyMaterial = nullptr;

// Gives the sort key for the filter lists. An object that is null, not a component or not attached
// to a game object yields -1.
int ComponentPosition(Object* component)
{
    const Kavri::Component* asComponent = dynamic_cast<Kavri::Component*>(component);
    if (asComponent == nullptr || asComponent->GetGameObjectPtr() == nullptr)
        return -1;
    return asComponent->GetGameObjectPtr()->GetComponentIndex(asComponent);
}

// Chain buffers can have any size, so render textures of non-power-of-two size are required.
// Prepare and DoRender both test this.
bool ImageFiltersUsable() { return RenderTexture::IsEnabled() && GetGraphicsCaps().npotRT != 0; }

// The result is null when there is no pool or the pool has no buffer to give, so callers have to
// cope with null.
RenderTexture* TakeTemporary(int depthFormat, int colorFormat, int readWrite, int antiAliasing)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, readWrite, antiAliasing);
    if (texture != nullptr)
    {
        texture->SetName(kImageEffectsTempName);
        texture->CorrectVerticalTexelSize(true);
    }
    return texture;
}

// Makes the destination the target for a blit: its surfaces (with the chain's depth sharing),
// mip 0, the cube face; the sRGB write mode of the texture.
void ActivateBlitDestination(RenderTexture* destination, int cubeFace, bool antiAliasedSource)
{
    // The surfaces are looked up first because that call also creates a texture that does not
    // exist yet, and because it may swap in the chain's depth surface.
    RenderSurfaceHandle depth, color;
    GetImageFilterTargetSurfaces(destination, depth, color);
    RenderTexture::SetActive(1, &color, depth, destination, 0, cubeFace,
                             antiAliasedSource ? uint32_t(kRTActivateSetupFlag3) : 0u);
    RenderTexture::FindAndSetSRGBWrite(destination);
}

// Has to be asked before a new target is activated, since it reads whichever texture is active at
// that moment. The back buffer (null) counts as not anti-aliased.
bool ActiveTextureIsAntiAliased()
{
    const RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

// Binds the source as "_MainTex" for the blit's duration when the material has the property.
class ScopedMainTexture
{
public:
    ScopedMainTexture(Kavri::Material& material, Texture* source) : m_Material(material)
    {
        static const Tintral::FastPropertyName kMainTex("_MainTex");
        // A material without the property is left alone, and m_Set then keeps the destructor from
        // touching it too.
        if (source != nullptr && material.HasProperty(kMainTex))
        {
            material.SetTexture(kMainTex, source);
            m_Set = true;
        }
    }
    ~ScopedMainTexture()
    {
        static const Tintral::FastPropertyName kMainTex("_MainTex");
        // The slot is emptied, not put back to its earlier texture, so the material keeps no
        // pointer to a source that may be a pooled temporary.
        if (m_Set)
            m_Material.SetTexture(kMainTex, nullptr);
    }
    // Copying is barred because the copy's destructor would clear the texture while the original
    // is still in use.
    ScopedMainTexture(const ScopedMainTexture&) = delete;
    ScopedMainTexture& operator=(const ScopedMainTexture&) = delete;

private:
    Kavri::Material& m_Material;
    bool m_Set = false;
};

void DrawBlitQuad(GfxDevice& device, const ChannelAssigns* channels, bool flipped, float u, float v)
{
    // Flipping swaps the v of the lower and upper edges: with v = 0.5 the lower corners normally
    // get 0 and the upper ones 0.5, and flipped the reverse.
    const float v0 = flipped ? v : 0.0f;
    const float v1 = flipped ? 0.0f : v;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    // In immediate mode the coordinate has to come before the vertex it belongs to.
    device.ImmediateTexCoordAll(0.0f, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}
} // namespace

// --- The filter lists ---

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_Filters;
    const int position = ComponentPosition(filter.component);
    // Searching from the back puts a filter behind those of equal position, so filters on one
    // component keep the order in which they were added. With positions 1, 3, 3, a new 3 goes to
    // the end and a new 2 goes between 1 and the first 3.
    for (size_t i = list.size(); i-- > 0;)
        if (position >= ComponentPosition(list[i].component))
        {
            list.insert(list.begin() + std::ptrdiff_t(i + 1), filter);
            return;
        }
    // Reached when the list is empty or each entry has a higher position.
    list.insert(list.begin(), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // The afterOpaque flag is not compared, so both lists are searched and a matching entry leaves
    // whichever holds it.
    auto same = [&filter](const ImageFilter& entry) {
        return entry.component == filter.component && entry.callback == filter.callback;
    };
    m_AfterOpaqueFilters.erase(std::remove_if(m_AfterOpaqueFilters.begin(), m_AfterOpaqueFilters.end(), same),
                               m_AfterOpaqueFilters.end());
    m_Filters.erase(std::remove_if(m_Filters.begin(), m_Filters.end(), same), m_Filters.end());
}

void ImageFilters::Prepare(bool force, bool hdr, int antiAliasing)
{
    // With no filters no textures are taken, unless the caller forces rendering into a texture.
    if (IsEmpty() && !force)
        return;
    if (!ImageFiltersUsable())
    {
        static bool s_Reported = false;
        if (!s_Reported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_Reported = true;
        return;
    }
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    GfxDevice& device = GetGfxDevice();
    // sRGB conversion applies only to low-range buffers in linear colour space; HDR buffers hold
    // linear values already.
    const int readWrite = linear && !hdr ? kTempBufferReadWriteSRGB : kTempBufferReadWriteLinear;
    const int format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // Only this texture gets a depth buffer: the scene is drawn into it, and the chain later lends
    // its depth to the final target.
    m_MainTexture = TakeTemporary(kDepthFormat24, format, readWrite, antiAliasing);

    bool hdr2 = hdr;
    // The second texture receives the output of the after-opaque filters, so one filter among them
    // that converts to low range makes it a low-range texture.
    for (const ImageFilter& filter : m_AfterOpaqueFilters)
        if (filter.transformsToLDR)
            hdr2 = false;
    const int readWrite2 = linear && !hdr2 ? kTempBufferReadWriteSRGB : kTempBufferReadWriteLinear;
    const int format2 = hdr2 ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    m_SecondTexture = TakeTemporary(kDepthFormatNone, format2, readWrite2, antiAliasing);
}

RenderTexture* ImageFilters::GetTargetTexture(bool needsRT, bool preferMain) const
{
    // The second texture is used only when after-opaque filters exist and something still reads
    // their result: either a final filter, with preferMain unset, or a caller that needs a render
    // texture.
    if (m_AfterOpaqueFilters.empty() || (m_Filters.empty() && !needsRT) || (preferMain && !needsRT))
        return m_MainTexture;
    return m_SecondTexture;
}

RenderTexture* ImageFilters::GetChainTemporary(bool hdrNow, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    int readWrite = kTempBufferReadWriteLinear;
    int format = hdrNow ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    if (linear && !hdrNow)
    {
        readWrite = kTempBufferReadWriteSRGB;
        format = device.GetDefaultRTFormat();
    }
    // Intermediate results need neither depth nor multisampling, hence no depth format and one
    // sample.
    return TakeTemporary(kDepthFormatNone, format, readWrite, 1);
}

void ImageFilters::DoRender(RenderTexture* target, bool forceIntoRT, bool afterOpaque, bool usesScreen, bool hdr)
{
    if (!ImageFiltersUsable())
        return;
    bool hdrNow = hdr;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    RenderTexture* tmp = nullptr;
    // Stands as the result if this call neither runs a filter nor copies.
    m_LastTarget = RenderTexture::GetActive();
    const DepthSharing saved = s_DepthSharing;

    RenderTexture* source;
    if (afterOpaque)
    {
        source = m_MainTexture;
        // Must agree with the source choice below: under these same conditions the final chain
        // reads m_SecondTexture. If the two differed, the final filters would read a texture the
        // after-opaque ones had not written.
        if ((!m_Filters.empty() && !usesScreen) || forceIntoRT)
            target = m_SecondTexture;
    }
    else if (m_AfterOpaqueFilters.empty())
        source = m_MainTexture;
    else if (m_Filters.empty() && !forceIntoRT)
        source = m_MainTexture;
    else if (!usesScreen || forceIntoRT)
        source = m_SecondTexture;
    else
        source = m_MainTexture;

    // Sharing stays off until a filter's surfaces are picked, but source and target are recorded
    // now because the loop moves source on.
    s_DepthSharing.active = false;
    s_DepthSharing.depthSource = source;
    s_DepthSharing.finalTarget = target;

    // A copy: a filter's script may add or remove filters while the chain runs.
    const std::vector<ImageFilter> list = afterOpaque ? m_AfterOpaqueFilters : m_Filters;
    const size_t count = list.size();
    GfxDevice& device = GetGfxDevice();
    // Two textures take turns. With three filters, main texture M and temporary T, the steps are M
    // to T, T to M, then M to the target, so one extra temporary serves a chain of any length.
    for (size_t i = 0; i < count; ++i)
    {
        const ImageFilter& filter = list[i];
        const bool last = i + 1 == count;
        RenderTexture* destination = target;
        if (!last)
        {
            // From here on the chain runs in low range. A spare HDR texture in tmp is exchanged,
            // and if tmp is null the next step takes a fresh low-range one. The last filter skips
            // this because it writes straight to the target.
            if (filter.transformsToLDR && hdrNow)
            {
                hdrNow = false;
                tmp = SwitchToLDR(tmp, linear);
            }
            if (tmp == nullptr)
                tmp = GetChainTemporary(hdrNow, linear);
            destination = tmp;
        }

        s_DepthSharing.active = true;
        RenderSurfaceHandle depth, color;
        GetImageFilterTargetSurfaces(destination, depth, color);
        // A filter is expected to overwrite its destination, so the old colour need not be loaded.
        // The back buffer is exempt, as it may hold what earlier cameras drew.
        if (color.IsValid() && !color.object->backBuffer)
            device.DiscardContents(color);
        if (depth.IsValid())
        {
            RenderTexture* depthSource = s_DepthSharing.depthSource;
            // The scene depth borrowed from the source, or the back buffer's depth, is still
            // wanted by later drawing; a destination's private depth is not.
            const bool keep = depth.object->backBuffer ||
                              (depthSource != nullptr && depthSource->GetDepthSurfaceHandle().object == depth.object);
            if (keep && depthSource != nullptr)
                device.MarkSurfaceRestoreExpected(depth);
            else
                device.DiscardContents(depth);
        }
        if (filter.callback != nullptr)
            filter.callback(filter.component, source, destination);
        s_DepthSharing.active = false;

        // The HDR source must not come round again as a destination once the chain is in low
        // range. Releasing it sets source to null, so tmp becomes null below and the next step
        // takes a low-range texture.
        if (filter.transformsToLDR && hdr && !hdrNow)
            ReleaseTexture(source);
        else if (source != nullptr)
            source->CorrectVerticalTexelSize(true);

        RenderTexture* oldSource = source;
        // After the last filter source takes tmp instead of the target, which leaves the cleanup
        // below with just the two working textures.
        source = last ? tmp : destination;
        tmp = oldSource;
    }

    // With no final filters the loop did nothing, yet the caller wants the image in the target, so
    // it is copied there.
    const bool copied = !afterOpaque && forceIntoRT && m_Filters.empty();
    if (copied)
        Blit(source, target);

    RenderTexture* depthSource = s_DepthSharing.depthSource;
    if (depthSource != nullptr && s_DepthSharing.finalTarget != nullptr &&
        depthSource->GetDepthSurfaceHandle().IsValid())
    {
        const RenderSurfaceHandle wanted = depthSource->GetDepthSurfaceHandle();
        const RenderSurfaceHandle active = device.GetActiveRenderDepthSurface();
        const int width = active.IsValid() ? active.object->width : 0;
        const int height = active.IsValid() ? active.object->height : 0;
        const int samples = active.IsValid() ? active.object->samples : 1;
        // Rebinds the scene depth beside the current colour surface, so that later drawing can
        // test against the scene. Width, height and sample count must match, because surfaces
        // bound together have to agree in them.
        if (active.object != wanted.object && width == wanted.object->width && height == wanted.object->height &&
            samples == wanted.object->samples)
        {
            const RenderSurfaceHandle activeColor = device.GetActiveRenderColorSurface(0);
            RenderTexture::SetActive(1, &activeColor, wanted, s_DepthSharing.finalTarget, 0, -1, 0);
        }
    }

    if (count > 0 || copied)
        m_LastTarget = target;

    // Returns only the chain's own temporaries. The main and second textures are released through
    // their members, and the target belongs to the caller.
    for (RenderTexture* remaining : {source, tmp})
        if (remaining != nullptr && remaining != m_MainTexture && remaining != m_SecondTexture && remaining != target)
            ReleaseTempRenderTexture(remaining);
    // After the opaque stage both textures are still needed by the rest of the camera's rendering
    // and the final chain.
    if (!afterOpaque)
        ReleaseIntermediateTextures();

    // Blits inside the chain may have switched sRGB writing on for their destination, and it must
    // not carry over into later drawing.
    device.SetSRGBWrite(false);
    s_DepthSharing = saved;
}

// Trades a texture for a low-range one without copying its contents, which suits a texture about
// to be overwritten. The result is null if the input is null or no replacement can be had.
RenderTexture* ImageFilters::SwitchToLDR(RenderTexture* texture, bool linear)
{
    if (texture == nullptr)
        return nullptr;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* replacement =
        pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, GetGfxDevice().GetDefaultRTFormat(), 0,
                                              linear ? kTempBufferReadWriteSRGB : kTempBufferReadWriteLinear, 1)
                        : nullptr;
    if (replacement != nullptr)
    {
        replacement->SetName(kImageEffectsTempName);
        replacement->CorrectVerticalTexelSize(true);
    }
    // The members follow the exchange; otherwise they would still point to the texture released
    // below, and it would be released a second time at the end of the chain.
    if (texture == m_MainTexture)
        m_MainTexture = replacement;
    if (texture == m_SecondTexture)
        m_SecondTexture = replacement;
    ReleaseTempRenderTexture(texture);
    return replacement;
}

// Takes the pointer by reference so that the caller's copy is cleared together with any member
// naming the same texture.
void ImageFilters::ReleaseTexture(RenderTexture*& texture)
{
    if (texture == nullptr)
        return;
    ReleaseTempRenderTexture(texture);
    if (m_MainTexture == texture)
        m_MainTexture = nullptr;
    if (m_SecondTexture == texture)
        m_SecondTexture = nullptr;
    texture = nullptr;
}

void ImageFilters::ReleaseIntermediateTextures()
{
    // The second texture goes back to the pool here, so it may no longer be reported as the last
    // target.
    if (m_LastTarget != nullptr && m_LastTarget == m_SecondTexture)
        m_LastTarget = nullptr;
    ReleaseTempRenderTexture(m_MainTexture);
    // Guards against releasing one texture twice when both members name it.
    if (m_SecondTexture != m_MainTexture)
        ReleaseTempRenderTexture(m_SecondTexture);
    m_MainTexture = m_SecondTexture = nullptr;
}

// --- Surfaces and blits ---

const ChannelAssigns* SetupMaterialPass(Kavri::Material& material, int pass, Tintral::ShaderPassContext& context)
{
    // Null means that the material has no runtime shader; BlitWithMaterial then leaves out the
    // pass.
    const RuntimeShader* shader = GetMaterialRuntimeShader(material);
    if (shader == nullptr)
        return nullptr;
    return SetPassWithShader(material, pass, *shader, context, shader->activeSubShader);
}

void GetImageFilterTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& depth, RenderSurfaceHandle& color)
{
    if (texture != nullptr && !texture->IsCreated())
        texture->Create();
    RenderTexture* depthSource = s_DepthSharing.depthSource;
    // The final target borrows the chain source's depth only while a filter runs and only at equal
    // size: a 1280x720 target beside a 1920x1080 source keeps its own. A null texture never
    // borrows and gets the back buffer's pair.
    if (s_DepthSharing.active && texture == s_DepthSharing.finalTarget && depthSource != nullptr &&
        texture != nullptr && depthSource->GetWidth() == texture->GetWidth() &&
        depthSource->GetHeight() == texture->GetHeight())
    {
        if (!depthSource->IsCreated())
            depthSource->Create();
        color = texture->GetColorSurfaceHandle();
        depth = depthSource->GetDepthSurfaceHandle();
        return;
    }
    if (texture != nullptr)
    {
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    color = device.GetBackBufferColorSurface();
    depth = device.GetBackBufferDepthSurface();
}

Kavri::Material* GetBlitCopyMaterial()
{
    if (s_BlitCopyMaterial != nullptr)
        return s_BlitCopyMaterial;
    Shader* shader = FindShaderByName("Hidden/BlitCopy");
    // Failure is not remembered, so a later call looks for the shader again.
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    // Only the static pointer refers to this material, so the flags keep it from being unloaded as
    // unused, and also from being saved or shown.
    s_BlitCopyMaterial = Kavri::Material::CreateMaterial(*shader, kHideInHierarchy | kDontSaveInEditor | kNotEditable |
                                                                      kDontSaveInBuild | kDontUnloadUnusedAsset);
    return s_BlitCopyMaterial;
}

void Blit(Texture* source, RenderTexture* destination)
{
    // Without a source, the pixels already rendered are grabbed into the destination. The current
    // camera's rectangle sets the area; without a camera the destination's full size does.
    if (source == nullptr && destination != nullptr)
    {
        Rectf rect(0.0f, 0.0f, float(destination->GetWidth()), float(destination->GetHeight()));
        if (const Camera* camera = GetRenderManager().GetCurrentCamera())
            rect = camera->GetRenderRectangle();
        const RectInt pixels = RoundRectToInt(rect);
        destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
        return;
    }
    // Pass -1 draws each pass of the copy material, and cube face -1 selects no face.
    if (Kavri::Material* material = GetBlitCopyMaterial())
        BlitWithMaterial(source, destination, *material, -1, true, -1);
}

void BlitWithMaterial(Texture* source, RenderTexture* destination, Kavri::Material& material, int pass,
                      bool setRenderTarget, int cubeFace)
{
    GfxDevice& device = GetGfxDevice();
    const bool antiAliased = ActiveTextureIsAntiAliased();
    // Even when the caller asks to keep the current target, an anti-aliased one forces activation
    // of the destination.
    if (antiAliased || setRenderTarget)
        ActivateBlitDestination(destination, cubeFace, antiAliased);
    const int passCount = material.GetPassCount();
    if (pass >= passCount || pass < -1)
    {
        ErrorString(Format("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                           material.GetName(), passCount)
                        .c_str());
        return;
    }
    ScopedMainTexture mainTexture(material, source);
    // A negative vertical texel size marks a source stored upside down.
    const bool flipped = source != nullptr && source->GetTexelSizeY() < 0.0f;
    float u = 1.0f, v = 1.0f;
    if (source != nullptr && source->GetUsageMode() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
    {
        // The image may fill only part of its texture: 100 pixels of data in a width of 128 end at
        // u = 0.78125, and sampling up to 1 would show the unused border.
        u = float(source->GetDataWidth()) / float(source->GetGLWidth());
        v = float(source->GetDataHeight()) / float(source->GetGLHeight());
    }
    DeviceMVPMatrices savedMatrices(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    const int first = pass < 0 ? 0 : pass;
    // The range is half open: pass 2 runs from 2 to 3, while -1 with three passes runs from 0 to
    // 3.
    const int end = pass < 0 ? passCount : pass + 1;
    for (int p = first; p < end; ++p)
    {
        const ChannelAssigns* channels = SetupMaterialPass(material, p, context);
        if (channels != nullptr)
            DrawBlitQuad(device, channels, flipped, u, v);
    }
}

void BlitMultiTap(Texture* source, RenderTexture* destination, Kavri::Material& material, int tapCount,
                  const Vector2f* offsets, int cubeFace)
{
    GfxDevice& device = GetGfxDevice();
    ActivateBlitDestination(destination, cubeFace, ActiveTextureIsAntiAliased());
    ScopedMainTexture mainTexture(material, source);
    const bool flipped = source != nullptr && source->GetTexelSizeY() < 0.0f;
    float tx = 0.0f, ty = 0.0f;
    if (source != nullptr && source->GetDataWidth() > 0 && source->GetDataHeight() > 0)
    {
        // Offsets are given in source pixels and scaled to texture units: 2 pixels in a width of
        // 256 become 0.0078125. Without a sized source the scale stays 0 and the taps coincide.
        tx = 1.0f / float(source->GetDataWidth());
        ty = 1.0f / float(source->GetDataHeight());
    }
    DeviceMVPMatrices savedMatrices(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    static const Tintral::FastPropertyName kBlurOffsets("_BlurOffsets");
    const float vA = flipped ? 1.0f : 0.0f;
    const float vB = flipped ? 0.0f : 1.0f;
    const int passCount = material.GetPassCount();
    for (int p = 0; p < passCount; ++p)
    {
        const Vector2f first = tapCount > 0 && offsets != nullptr ? offsets[0] : Vector2f(0.0f, 0.0f);
        // Set before the pass is set up, so that the pass sees the first offset in x and y and the
        // v of the lower edge in the fourth component.
        material.SetColor(kBlurOffsets, ColorRGBAf(first.x, first.y, 0.0f, vA));
        const ChannelAssigns* channels = SetupMaterialPass(material, p, context);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        // Each row holds u, v and then the x, y of the corner.
        const float corners[4][4] = {{0, vA, 0, 0}, {0, vB, 0, 1}, {1, vB, 1, 1}, {1, vA, 1, 0}};
        for (const auto& corner : corners)
        {
            for (int tap = 0; tap < tapCount && offsets != nullptr; ++tap)
            {
                // In a flipped source v runs the other way, so the vertical offset is negated to
                // keep pointing in the same direction in the image.
                const float offsetY = flipped ? -offsets[tap].y : offsets[tap].y;
                // Each tap has its own texture coordinate set, so the shader gets the shifted
                // positions ready made.
                device.ImmediateTexCoord(tap, offsets[tap].x * tx + corner[0], offsetY * ty + corner[1], 0.0f);
            }
            device.ImmediateVertex(corner[2], corner[3], 0.1f);
        }
        device.ImmediateEnd();
    }
}

// --- The camera's part ---
