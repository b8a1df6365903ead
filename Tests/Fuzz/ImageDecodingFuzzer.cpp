// One input is an image file as a game hands it to the texture loader: PNG or JPEG by its first
// byte, anything else the error picture. The last byte's low bit asks for a compressing load
// into a mip chain. An image that decodes uncompressed is written as PNG and read again, which
// must give the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool compress = size > 0 && (data[size - 1] & 1) != 0;
    ImageDecodeBuffer buffer(compress);
    if (!LoadImageIntoTarget(buffer, data, size, compress ? kImageCompress : kImageCompressNone))
        std::abort(); // the error picture can always be made
    const int format = buffer.GetDataFormat();
    if (compress || format != kTexFormatARGB32)
        return 0;

    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodeImageToPNG(buffer.GetImage(), png))
        std::abort();
    ImageDecodeBuffer again;
    if (!LoadImageIntoTarget(again, png.data(), png.size(), kImageCompressNone) ||
        again.GetDataWidth() != buffer.GetDataWidth() || again.GetDataHeight() != buffer.GetDataHeight() ||
        again.GetData().size() != buffer.GetData().size() ||
        std::memcmp(again.GetData().data(), buffer.GetData().data(), buffer.GetData().size()) != 0)
        std::abort(); // what decodes must survive our own encoder
    return 0;
}
