/*
 * Copies a rectangle of the render target in slot 0 back to the CPU as tightly packed RGBA bytes,
 * bottom row first. The target is resolved if it is multisampled, copied whole into a system
 * memory surface, locked over the wanted rectangle and converted pixel by pixel. Screenshots write
 * straight into the caller's buffer, while image readback passes a callback to a hook, which
 * supplies the pixel memory. Both end in the same read function, which leaves the output untouched
 * when it returns false.
 */
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
// RGBA bytes of one pixel of a locked render-target row; false for a format this cannot read.
bool ConvertPixelToRGBA(D3DFORMAT format, const uint8_t* source, uint8_t* out)
{
    switch (format)
    {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            // Stored blue, green, red, alpha.
            out[0] = source[2];
            out[1] = source[1];
            out[2] = source[0];
            out[3] = source[3];
            return true;
        case D3DFMT_R5G6B5:
        {
            // The pixel is little-endian, and each channel is shifted up to eight bits with its
            // low bits left zero. For example 0x8410 holds 16, 32, 16 and gives 128, 128, 128,
            // while 0xFFFF gives 248, 252, 248.
            const uint16_t v = uint16_t(source[0] | (source[1] << 8));
            out[0] = uint8_t((v >> 11) << 3);
            out[1] = uint8_t(((v >> 5) & 0x3F) << 2);
            out[2] = uint8_t((v & 0x1F) << 3);
            out[3] = 255;
            return true;
        }
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        {
            const uint16_t v = uint16_t(source[0] | (source[1] << 8));
            out[0] = uint8_t(((v >> 10) & 0x1F) << 3);
            out[1] = uint8_t(((v >> 5) & 0x1F) << 3);
            out[2] = uint8_t((v & 0x1F) << 3);
            out[3] = (v & 0x8000) ? 0x80 : 0;
            return true;
        }
        default: return false;
    }
}

// Every format other than the two 32-bit ones counts as two bytes. For an unreadable format the
// value does no harm, since ConvertPixelToRGBA refuses the first pixel, at offset 0, and the loops
// stop.
int BytesPerPixel(D3DFORMAT format) { return (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) ? 4 : 2; }

// Reads the rectangle (bottom counted from the lower edge) of the bound colour target as RGBA
// bytes, rows bottom first.
bool ReadRenderTargetRGBA(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    IDirect3DDevice9* dev = runtime.device;
    if (dev == nullptr)
        return false;
    // GetRenderTarget adds a reference, so each return below this point has to release the target
    // first.
    IDirect3DSurface9* target = nullptr;
    if (FAILED(dev->GetRenderTarget(0, &target)) || target == nullptr)
        return false;
    D3DSURFACE_DESC desc = {};
    target->GetDesc(&desc);
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE)
    {
        // Multisampled targets are read through a plain copy.
        IDirect3DSurface9* plain = nullptr;
        if (FAILED(dev->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE, &plain,
                                           nullptr)))
        {
            target->Release();
            return false;
        }
        dev->StretchRect(target, nullptr, plain, nullptr, D3DTEXF_NONE);
        // The resolved copy takes over the variable, so the later releases free it. desc stays
        // valid because both surfaces share size and format.
        target->Release();
        target = plain;
    }
    const int targetWidth = int(desc.Width), targetHeight = int(desc.Height);
    if (left < 0 || width <= 0 || left + width > targetWidth || bottom < 0 || height <= 0 ||
        bottom + height > targetHeight)
    {
        char message[160];
        snprintf(message, sizeof(message), "Trying to read pixel out of bounds, reading (%d, %d, %d, %d) from (%d, %d)",
                 left, bottom, width, height, targetWidth, targetHeight);
        DebugStringToFile(message, 0, __FILE__, __LINE__, 1);
        target->Release();
        return false;
    }
    // GetRenderTargetData needs a system memory surface of the same size and format as the source,
    // so the whole target is copied even for a single pixel.
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(
            dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)))
    {
        target->Release();
        return false;
    }
    bool ok = SUCCEEDED(dev->GetRenderTargetData(target, copy));
    target->Release();
    // Direct3D counts rows from the top, so the rectangle is turned over. With a target 100 high,
    // bottom 10 and height 20 give top 70 and bottom 90.
    const RECT rect = {left, targetHeight - bottom - height, left + width, targetHeight - bottom};
    D3DLOCKED_RECT locked = {};
    if (ok && SUCCEEDED(copy->LockRect(&locked, &rect, D3DLOCK_READONLY)))
    {
        // pBits already points at the rectangle's top left pixel, so left is not added again.
        const int bytes = BytesPerPixel(desc.Format);
        for (int row = 0; row < height && ok; ++row)
        {
            // The first locked row is the top one: it goes to the last output row.
            const uint8_t* source = static_cast<const uint8_t*>(locked.pBits) + size_t(row) * size_t(locked.Pitch);
            // Output rows are width * 4 bytes with no padding, unlike source rows, which are Pitch
            // bytes apart. The caller's buffer must hold width * height * 4 bytes.
            uint8_t* out = rgba32 + size_t(height - 1 - row) * size_t(width) * 4;
            for (int x = 0; x < width && ok; ++x)
                ok = ConvertPixelToRGBA(desc.Format, source + x * bytes, out + x * 4);
        }
        copy->UnlockRect();
    }
    else
        ok = false;
    copy->Release();
    return ok;
}

struct ReadRequestD3D9
{
    int left, bottom, width, height;
};
}

bool GfxDeviceD3D9::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    return ReadRenderTargetRGBA(left, bottom, width, height, rgba32);
}

bool GfxDeviceD3D9::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                  int destY)
{
    const auto readIntoImage = GetGfxDeviceHooks().readPixelsIntoImage;
    if (readIntoImage == nullptr || width <= 0 || height <= 0)
        return false;
    // The request lives on this stack frame and the callback gets only its address, so the
    // callback must run before readIntoImage returns.
    ReadRequestD3D9 request{left, bottom, width, height};
    return readIntoImage(image, destX, destY, width, height, &request, [](void* context, int format, void* pixels) {
        // Only bytes: a float image is then filled from them by the texture layer.
        const int kTexFormatRGBA32 = 4;
        if (format != kTexFormatRGBA32)
            return false;
        const ReadRequestD3D9& r = *static_cast<const ReadRequestD3D9*>(context);
        return ReadRenderTargetRGBA(r.left, r.bottom, r.width, r.height, static_cast<uint8_t*>(pixels));
    });
}
