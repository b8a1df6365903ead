/*
 * Copies pixels of the bound colour target back to CPU memory. Both public entry points end in
 * ReadBoundTarget, which resolves the target if needed, copies the rectangle into a staging
 * texture, maps it and hands the rows to a callback. The callback decides whether the pixel kind
 * suits the request and writes the rows bottom first, because D3D11 stores them top first.
 * Requests count `bottom` from the lower edge, so the rectangle is flipped before the copy.
 */
#include <cstring>
#include <utility>
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDeviceD3D11/D3D11ReadbackConversion.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"

namespace
{
// How the pixels of a target format are read: the staging format and the kind of pixels mapped.
struct ReadbackFormat
{
    DXGI_FORMAT staging;
    bool bgra, half, floats;
};

// Typeless and sRGB variants map to a plain typed format of the same family, which a copy accepts
// without converting, so stored sRGB bytes come back still encoded. On false, `out` is left
// untouched.
bool GetReadbackFormat(DXGI_FORMAT target, ReadbackFormat& out)
{
    switch (target)
    {
        case DXGI_FORMAT_R32G32B32A32_TYPELESS:
        case DXGI_FORMAT_R32G32B32A32_FLOAT: out = {DXGI_FORMAT_R32G32B32A32_FLOAT, false, false, true}; return true;
        case DXGI_FORMAT_R16G16B16A16_TYPELESS:
        case DXGI_FORMAT_R16G16B16A16_FLOAT: out = {DXGI_FORMAT_R16G16B16A16_FLOAT, false, true, true}; return true;
        case DXGI_FORMAT_R8G8B8A8_TYPELESS:
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB: out = {DXGI_FORMAT_R8G8B8A8_UNORM, false, false, false}; return true;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8A8_TYPELESS:
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: out = {DXGI_FORMAT_B8G8R8A8_UNORM, true, false, false}; return true;
        default: return false;
    }
}

// The mapped rectangle of the bound colour target, handed to `consume` (rows top first) while
// mapped. Rectangles outside the target, formats that cannot be read and failed API calls answer
// false; a multi-sampled target is resolved first.
template<typename Consume> bool ReadBoundTarget(int left, int bottom, int width, int height, Consume consume)
{
    ID3D11Device* device = GetD3D11Device();
    ID3D11DeviceContext* context = GetD3D11Context();
    if (device == nullptr || width <= 0 || height <= 0)
        return false;
    ID3D11RenderTargetView* view = nullptr;
    // The call adds a reference to the view, and GetResource adds one to the resource. The view
    // can therefore be released at once, while the resource has to be released on every path
    // below.
    context->OMGetRenderTargets(1, &view, nullptr);
    if (view == nullptr)
        return false;
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    view->Release();
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    // The cast to ID3D11Texture2D below is valid only after this test.
    if (dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D)
    {
        resource->Release();
        return false;
    }
    ID3D11Texture2D* source = static_cast<ID3D11Texture2D*>(resource);
    D3D11_TEXTURE2D_DESC desc = {};
    source->GetDesc(&desc);
    ReadbackFormat format;
    if (!GetReadbackFormat(desc.Format, format) || left < 0 || bottom < 0 || left + width > int(desc.Width) ||
        bottom + height > int(desc.Height))
    {
        source->Release();
        return false;
    }
    // A box copy cannot read from a multi-sampled texture. The resolved texture keeps the full
    // target size, so the rectangle needs no adjusting, and the typed format is needed because a
    // typeless one cannot be resolved.
    if (desc.SampleDesc.Count > 1)
    {
        D3D11_TEXTURE2D_DESC resolvedDesc = desc;
        resolvedDesc.SampleDesc = {1, 0};
        resolvedDesc.BindFlags = 0;
        resolvedDesc.Format = format.staging;
        ID3D11Texture2D* resolved = nullptr;
        const bool ok = SUCCEEDED(device->CreateTexture2D(&resolvedDesc, nullptr, &resolved));
        if (ok)
            context->ResolveSubresource(resolved, 0, source, 0, format.staging);
        // Released on success and failure alike; afterwards `source` names the resolved texture,
        // so one later Release fits both cases.
        source->Release();
        if (!ok)
            return false;
        SetDebugNameD3D11(resolved, "Readback-Resolve");
        source = resolved;
    }
    D3D11_TEXTURE2D_DESC stagingDesc = {};
    // The staging texture is only as large as the rectangle, so the mapped data begins at its
    // first pixel.
    stagingDesc.Width = UINT(width);
    stagingDesc.Height = UINT(height);
    stagingDesc.MipLevels = 1;
    stagingDesc.ArraySize = 1;
    stagingDesc.Format = format.staging;
    stagingDesc.SampleDesc = {1, 0};
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device->CreateTexture2D(&stagingDesc, nullptr, &staging)))
    {
        source->Release();
        return false;
    }
    SetDebugNameD3D11(staging, "Readback-Texture2D");
    const int targetHeight = int(desc.Height);
    // Converts from a lower-left to an upper-left origin. With a target 600 high, bottom 100 and
    // height 200, the box runs from row 300 up to but not including row 500. The far edges are
    // exclusive, hence a back of 1 for a flat texture.
    const D3D11_BOX box = {UINT(left),         UINT(targetHeight - bottom - height), 0,
                           UINT(left + width), UINT(targetHeight - bottom),          1};
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, source, 0, &box);
    source->Release();
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Mapping for read without flags waits until the GPU has finished the copy.
    bool ok = SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
    if (ok)
    {
        // The pointer is good only until Unmap, so the callback must copy what it needs. Its
        // answer becomes the result.
        ok = consume(static_cast<const uint8_t*>(mapped.pData), size_t(mapped.RowPitch), format);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return ok;
}

// 8-bit rows (top first, `pitch` apart) as RGBA bytes with the bottom row first.
void CopyRowsBottomFirst(const uint8_t* rows, size_t pitch, int width, int height, bool bgra, uint8_t* rgba32)
{
    for (int r = 0; r < height; ++r)
    {
        // Source row 0 goes last: with height 3 it lands at offset 2 * width * 4. Rows are copied
        // singly because `pitch` may exceed width * 4, while the output is tightly packed.
        uint8_t* out = rgba32 + size_t(height - 1 - r) * size_t(width) * 4;
        std::memcpy(out, rows + size_t(r) * pitch, size_t(width) * 4);
        if (bgra)
            for (int x = 0; x < width; ++x)
                std::swap(out[x * 4], out[x * 4 + 2]);
    }
}

// Carries the rectangle through the untyped context pointer, as the callback passed to the hook
// captures nothing. It lives on the stack of ReadbackImage and must not be kept beyond that call.
struct ReadRequestD3D11
{
    int left, bottom, width, height;
};
}

bool GfxDeviceD3D11::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    ApplySRGBWrite();
    return ReadBoundTarget(left, bottom, width, height,
                           [&](const uint8_t* rows, size_t pitch, const ReadbackFormat& format) {
                               // Only 8-bit targets fit the byte output; float and half targets
                               // are refused, not converted.
                               if (format.floats)
                                   return false;
                               CopyRowsBottomFirst(rows, pitch, width, height, format.bgra, rgba32);
                               return true;
                           });
}

bool GfxDeviceD3D11::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                   int destY)
{
    ApplySRGBWrite();
    const auto readIntoImage = GetGfxDeviceHooks().readPixelsIntoImage;
    if (readIntoImage == nullptr || width <= 0 || height <= 0)
        return false;
    ReadRequestD3D11 request{left, bottom, width, height};
    // The texture layer asks for RGBA floats (float and half images) or RGBA bytes, rows bottom
    // first, and converts them into the image.
    return readIntoImage(image, destX, destY, width, height, &request, [](void* context, int format, void* pixels) {
        const ReadRequestD3D11& r = *static_cast<const ReadRequestD3D11*>(context);
        return ReadBoundTarget(
            r.left, r.bottom, r.width, r.height, [&](const uint8_t* rows, size_t pitch, const ReadbackFormat& source) {
                if (format == kTexFormatRGBAFloat)
                {
                    ReadbackImageView view;
                    view.format = kTexFormatRGBAFloat;
                    // Four floats of 4 bytes per pixel with no padding, so a width of 10 gives 160
                    // bytes per row.
                    view.rowBytes = size_t(r.width) * 16;
                    view.pixels = static_cast<uint8_t*>(pixels);
                    if (!source.floats)
                        return false;
                    ConvertReadbackRows(view, r.width, r.height, 0, 0, rows, pitch, false, source.half);
                    return true;
                }
                // Float requests need a float or half target and byte requests an 8-bit one; a
                // mismatch answers false without writing pixels.
                if (format != kTexFormatRGBA32 || source.floats)
                    return false;
                CopyRowsBottomFirst(rows, pitch, r.width, r.height, source.bgra, static_cast<uint8_t*>(pixels));
                return true;
            });
    });
}
