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

// Clears the current viewport. A viewport that covers the whole target takes the device clear
// as it is; a smaller one takes it within a scissor rectangle of the viewport (inside the
// scissor already set, if any), since the device clears ignore the viewport but honour the
// scissor. The scissor state is as before afterwards. The pass context is not read.
void ClearWithViewportCheck(GfxDevice& device, uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil,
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
