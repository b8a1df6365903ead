// One input is an image file as a game hands it to the texture loader: PNG or JPEG by its first
// byte, anything else the error picture. An image that decodes is written as PNG and read again,
// which must give the same pixels; when the last byte's low bit is set, a small image is also
// loaded with compression into a mip chain. (Large images skip the slow steps: the mip chain is
// made by the engine's own bilinear halving, slow in this sanitised build.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
constexpr int64_t kMaxCompressedPixels = 256 * 256;
constexpr int64_t kMaxRoundTripPixels = 1024 * 1024;
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    ImageDecodeBuffer buffer;
    if (!LoadImageIntoTarget(buffer, data, size, kImageCompressNone))
        std::abort(); // the error picture can always be made
    const int64_t pixels = static_cast<int64_t>(buffer.GetDataWidth()) * buffer.GetDataHeight();

    if (size > 0 && (data[size - 1] & 1) != 0 && pixels <= kMaxCompressedPixels)
    {
        ImageDecodeBuffer compressed(true);
        if (!LoadImageIntoTarget(compressed, data, size, kImageCompress))
            std::abort();
    }

    if (buffer.GetDataFormat() != kTexFormatARGB32 || pixels > kMaxRoundTripPixels)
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

KAVRI_FUZZ_TARGET(ImageDecodingFuzzer, InitializeTarget, TestOneInput);
