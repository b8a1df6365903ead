#pragma once
// Small pieces between the abstract device and its callers that every back-end shares:
// binding render surfaces (surfaces to target setups), clearing within a viewport and clearing by
// quad, the screen quad, device resets and a few decisions (anti-aliasing budget, texture
// decompression).
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GfxDevice;
struct ColorRGBAf;
struct GraphicsCaps;
namespace Tintral
{
class ShaderPassContext;
}

// Builds a target setup from surfaces (their pending load and store actions move into the
// setup and are reset on the surfaces) and binds it.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int mipLevel, int cubeFace, uint32_t flags);

// Applies pass `pass` (0 to 7, the clear flags' colour, depth and stencil bits) of the
// built-in clear shader and answers that pass's channel assignment; null when the shader is
// missing or its active sub-shader does not have exactly 8 passes. Filled by the shader layer;
// the pass context carries the enabled keywords and global properties (null = none).
typedef const ChannelAssigns* (*ApplyClearPassFunc)(GfxDevice& device, int pass,
                                                    const Tintral::ShaderPassContext* context);
void SetApplyClearPassFunc(ApplyClearPassFunc function);

// Clears by drawing a quad over the viewport with the clear shader's pass for the flags
// (the pass decides what depth and stencil receive). Nothing without the clear shader.
// Wireframe and the device's matrices are as before afterwards.
void ClearByQuad(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color,
                 const Tintral::ShaderPassContext* context);

// The device clear when it honours the viewport or the viewport covers the whole target;
// otherwise a clear quad. Returns true when the device clear was used.
bool ClearWithViewportCheck(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil,
                            const Tintral::ShaderPassContext* context);

// One quad through immediate mode covering (0, 0) to (width, height), texture coordinates
// flipped vertically when asked.
void DrawScreenQuadImmediate(GfxDevice& device, const ChannelAssigns* channels, bool flipVertically, float width,
                             float height);

// The anti-aliasing sample count that fits the video-memory budget: a and c bytes per pixel
// are multiplied by the samples, b bytes are not. 0 when no check applies or one sample fits.
int ClampAntiAliasingToVideoMemory(const GraphicsCaps& caps, int width, int height, int a, int b, int c, int samples);

// Whether an upload of the format must be decompressed; the usage mode may be lowered to 0.
// uploadKind 2 always decompresses the DXT family.
void CheckTextureFormatNeedsDecompression(const GraphicsCaps& caps, int format, int& inOutUsageMode, int uploadKind,
                                          bool& outCompressed, bool& outDecompress);

// Device resets: after a device change or reset, reload every texture, then every shader
// object, then release every render texture (the texture and shader subsystems, once built).
