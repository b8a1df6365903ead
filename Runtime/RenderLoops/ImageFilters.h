#pragma once
// Image filters: behaviours on a camera's game object that post-process its image
// ("OnRenderImage" with a source and a destination texture). Each camera's render loop keeps
// them in two lists ordered by the behaviour's position on its game object: the filters that
// run right after the opaque objects and the ones that run after everything else.
//
// When filters exist the camera renders into an intermediate texture of the temporary pool
// (the main texture, with depth); a chain then runs its filters one after the other,
// ping-ponging between temporary textures, the last filter writing into the real target. A
// second intermediate texture (without depth) receives the after-opaque chain's output when
// more rendering follows. While a filter runs, drawing into the chain's final target uses the
// camera's depth buffer, so that the last filter can still depth-test.
//
// The full-screen blits (Blit, BlitWithMaterial, BlitMultiTap) are what filters, command
// buffers and off-loop renders copy textures with.
//
// Prepare takes the camera's two intermediate textures ("ImageEffects Temp", the main one with
// depth) from the temporary pool ("can't use image filters ..." once when render textures or
// non-power-of-two targets are missing); DoRender runs one chain, ping-ponging between temporaries
// (the camera's texture serving again once free), the last filter writing the target, every
// texture returned to the pool. The render loop runs the after-opaque chain between events 12/13
// (the camera then draws on into its output) and the final chain between 18/19 (RenderCamera);
// SetupImageFilterTarget (CameraImageFilters.h) points the camera at the main texture (copying a
// target it keeps the contents of). Blit uses the "Hidden/BlitCopy" material; BlitWithMaterial binds "_MainTex"
// meanwhile, honours the source's flip and used part and reports "Invalid pass number ..." for a
// pass the material does not have.
#include <vector>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Behaviour/ImageFilterHooks.h"

class Camera;
class ChannelAssigns;
class Object;
class RenderTexture;
class Texture;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
}

// The callback (ImageFilterHooks.h) runs the behaviour's "OnRenderImage" (source, destination:
// render textures; a null destination is the back buffer).

struct ImageFilter
{
    Object* component = nullptr;
    ImageFilterCallback* callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into its list by the component's position on its game object; equal positions keep the
    // order of adding.
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of both lists with the filter's component and callback.
    void RemoveImageFilter(const ImageFilter& filter);

    // Takes the two intermediate textures for a camera render (nothing without filters unless
    // forced). Without render textures or non-power-of-two targets: an error, once per run.
    void Prepare(bool force, bool hdr, int antiAliasing);
    // The texture the camera should render into.
    RenderTexture* GetTargetTexture(bool needsRT, bool preferMain) const;
    // Runs one chain (the after-opaque one or the final one) into `target` (null: back buffer).
    // The final chain returns both intermediate textures to the pool.
    void DoRender(RenderTexture* target, bool forceIntoRT, bool afterOpaque, bool usesScreen, bool hdr);
    // A default-format (LDR) temporary in place of `texture`, which goes back to the pool.
    RenderTexture* SwitchToLDR(RenderTexture* texture, bool linear);
    // Back to the pool (forgotten as an intermediate texture); the reference becomes null.
    void ReleaseTexture(RenderTexture*& texture);
    // Returns whatever intermediate texture is still held (a render cut short).
    void ReleaseIntermediateTextures();

    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const std::vector<ImageFilter>& GetFilters() const { return m_Filters; }
    bool IsEmpty() const { return m_AfterOpaqueFilters.empty() && m_Filters.empty(); }
    bool HasAfterOpaqueFilters() const { return !m_AfterOpaqueFilters.empty(); }
    RenderTexture* GetMainTexture() const { return m_MainTexture; }
    RenderTexture* GetSecondTexture() const { return m_SecondTexture; }
    RenderTexture* GetLastTarget() const { return m_LastTarget; }

private:
    RenderTexture* GetChainTemporary(bool hdrNow, bool linear);

    std::vector<ImageFilter> m_AfterOpaqueFilters;
    std::vector<ImageFilter> m_Filters;
    RenderTexture* m_MainTexture = nullptr;
    RenderTexture* m_SecondTexture = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};

// The surfaces drawing into `texture` (null: the back buffer) uses: its own, except that while
// a chain runs, its final target takes the camera's depth buffer when the sizes agree.
void GetImageFilterTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& depth, RenderSurfaceHandle& color);

// Sets the pass of the material's active sub-shader up; the channels to draw with, or null.
const ChannelAssigns* SetupMaterialPass(Kavri::Material& material, int pass, Tintral::ShaderPassContext& context);

// Copies `source` into `destination` with the copy material. A null source copies the current
// camera's rectangle of the screen (the whole destination without a camera).
void Blit(Texture* source, RenderTexture* destination);
// Draws a full-screen quad into `destination` with the material's pass (-1: every pass), the
// source bound as "_MainTex". An invalid pass is an error and draws nothing.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Kavri::Material& material, int pass,
                      bool setRenderTarget, int cubeFace);
// The same with one texture coordinate per tap, each offset by its tap's offset in source texels.
void BlitMultiTap(Texture* source, RenderTexture* destination, Kavri::Material& material, int tapCount,
                  const Vector2f* offsets, int cubeFace);
// The material of "Hidden/BlitCopy", made on first use and kept; null (with an error) while the
// shader is not loaded.
Kavri::Material* GetBlitCopyMaterial();
