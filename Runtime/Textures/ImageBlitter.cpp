/*
 * Converts, copies, scales, flips and clears rectangles of pixels whose formats are described by
 * channel masks or component positions. Any convertible pair can go through a float colour, read
 * by ReadBlitPixel and written by WriteBlitPixel. Unscaled copies first look for something
 * cheaper: a plain row move for equal formats, then a row routine fixed for the pair, then integer
 * arithmetic or lookup tables driven by a channel map. The shortcuts have to store the same values
 * as the float path, so a change to rounding or to the defaults for missing channels must be made
 * in both. No state is kept between calls.
 */
#include "Runtime/Textures/ImageBlitter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Puts the first byte in the lowest bits whatever the byte order of the machine, so masks can be
// written against memory order. The RGB24 bytes 0x10, 0x20, 0x30 become 0x302010, and the red mask
// 0xFF picks 0x10. Only the pixel's own bytes are touched, which matters for 3-byte pixels at the
// end of a row.
uint64_t LoadWord(const uint8_t* pixel, int bytes)
{
    uint64_t word = 0;
    for (int i = 0; i < bytes; ++i)
        word |= static_cast<uint64_t>(pixel[i]) << (8 * i);
    return word;
}

void StoreWord(uint8_t* pixel, int bytes, uint64_t word)
{
    for (int i = 0; i < bytes; ++i)
        pixel[i] = static_cast<uint8_t>(word >> (8 * i));
}

// The mask must be non-zero and contiguous, since the width is taken from its highest and lowest
// bit. For 0x07E0 the shift is 5 and the maximum 63, so a stored 21 reads as 1/3.
float ReadIntegerChannel(uint64_t word, uint32_t mask)
{
    const int low = LowestBit(mask);
    const int width = HighestBit(mask) - low + 1;
    // The shift is done in 64 bits because a 32-bit wide channel would overflow a 32-bit one.
    const uint64_t maximum = (uint64_t(1) << width) - 1;
    return static_cast<float>((word >> low) & maximum) / static_cast<float>(maximum);
}

uint64_t WriteIntegerChannel(float value, uint32_t mask)
{
    const int low = LowestBit(mask);
    const int width = HighestBit(mask) - low + 1;
    const uint64_t maximum = (uint64_t(1) << width) - 1;
    // The comparisons are arranged so that NaN fails the first one and is stored as 0; converting
    // NaN to an integer would be undefined.
    const float clamped = value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
    // Adding one half turns truncation into rounding: 0.5 in a 5-bit channel is 15.5 + 0.5, stored
    // as 16.
    const uint64_t stored = static_cast<uint64_t>(clamped * static_cast<float>(maximum) + 0.5f);
    return (stored & maximum) << low;
}

// For half and float formats the "mask" is the 1-based position of the component in the pixel,
// hence component - 1. ARGBFloat gives red position 2, which is read from byte 4. The bytes are
// copied with memcpy because a pixel address need not be aligned.
float ReadComponent(const PixelFormat& format, const uint8_t* pixel, uint32_t component)
{
    if (format.type == kPixelFormatHalf)
    {
        uint16_t half = 0;
        std::memcpy(&half, pixel + 2 * (component - 1), sizeof(half));
        return HalfToFloat(half);
    }
    float value = 0.0f;
    std::memcpy(&value, pixel + 4 * (component - 1), sizeof(value));
    return value;
}

// Unlike the integer channels, values are not clamped, so numbers below 0 or above 1 are passed on
// to the stored component.
void WriteComponent(const PixelFormat& format, uint8_t* pixel, uint32_t component, float value)
{
    if (format.type == kPixelFormatHalf)
    {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(pixel + 2 * (component - 1), &half, sizeof(half));
        return;
    }
    std::memcpy(pixel + 4 * (component - 1), &value, sizeof(value));
}

bool IsAlphaOnly(const PixelFormat& format) { return (format.masks[0] | format.masks[1] | format.masks[2]) == 0; }

bool CanBlit(const BlitSurface& source, const BlitSurface& destination)
{
    return source.pixels != nullptr && destination.pixels != nullptr && source.format.IsConvertible() &&
           destination.format.IsConvertible();
}

// Steps between rows by the pitch, not by the width, so that a view of part of a larger image
// lands on the right rows. The casts keep the products from overflowing an int.
uint8_t* PixelAt(const BlitSurface& surface, int x, int y)
{
    return surface.pixels + static_cast<intptr_t>(y) * surface.pitch +
           static_cast<intptr_t>(x) * surface.format.BytesPerPixel();
}

// Conversion between integer formats of at most 32 bits whose channels are contiguous masks of
// at most 8 bits, without going through floats: each destination channel is the source channel
// rescaled with rounding, round(v x destinationMax / sourceMax), which is exactly what the float
// path stores for these widths; channels the source lacks are constant bits.
struct IntegerChannelMap
{
    int sourceBytes = 0;
    int destinationBytes = 0;
    bool eightBitSource = true; // every mapped source channel is 8 bits wide
    uint32_t sourceShift[4] = {};
    // Largest value of the channel, 31 for five bits. It serves both as the mask after the shift
    // and as the divisor when rescaling.
    uint32_t sourceMax[4] = {};
    uint32_t destinationMax[4] = {}; // 0: the channel contributes nothing
    uint32_t destinationShift[4] = {};
    // Bits of the channels the source lacks, already in place, to be combined with every converted
    // pixel.
    uint32_t constantBits = 0;
};

bool ContiguousNarrowMask(uint32_t mask, uint32_t& shift, uint32_t& maximum)
{
    if (mask == 0)
        return false;
    shift = static_cast<uint32_t>(LowestBit(mask));
    maximum = mask >> shift;
    // A run of ones plus one shares no bit with the run: 0x3F & 0x40 is 0, while a mask with a gap
    // such as 5 gives 5 & 6 = 4 and is refused. The limit of 0xFF keeps values within the 256
    // entries of the conversion tables.
    return (maximum & (maximum + 1)) == 0 && maximum <= 0xFF;
}

// On false the map may be half filled and must be dropped; the caller then converts through
// floats. Sources and destinations of one to four whole bytes qualify.
bool BuildIntegerChannelMap(const PixelFormat& source, const PixelFormat& destination, IntegerChannelMap& map)
{
    if (source.type != kPixelFormatInteger || destination.type != kPixelFormatInteger || source.bits % 8 != 0 ||
        destination.bits % 8 != 0 || source.bits < 8 || source.bits > 32 || destination.bits < 8 ||
        destination.bits > 32)
        return false;
    map.sourceBytes = source.BytesPerPixel();
    map.destinationBytes = destination.BytesPerPixel();
    // Has to match ReadBlitPixel: an alpha-only source supplies white, any other source supplies 0
    // for a colour it lacks.
    const float missingColour = IsAlphaOnly(source) ? 1.0f : 0.0f;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t mask = destination.masks[c];
        if (mask == 0)
            continue;
        // A mask shared with an earlier channel (luminance) is written by that channel.
        bool shared = false;
        for (int earlier = 0; earlier < c; ++earlier)
            shared = shared || (destination.masks[earlier] & mask) != 0;
        if (shared)
            continue;
        uint32_t shift = 0, maximum = 0;
        if (!ContiguousNarrowMask(mask, shift, maximum))
            return false;
        if (source.masks[c] == 0)
        {
            // Missing alpha becomes opaque. Going from RGB24 to RGBA32 this yields constant bits
            // of 0xFF000000.
            map.constantBits |= static_cast<uint32_t>(WriteIntegerChannel(c == 3 ? 1.0f : missingColour, mask));
            continue;
        }
        if (!ContiguousNarrowMask(source.masks[c], map.sourceShift[c], map.sourceMax[c]))
            return false;
        // Only channels that are really mapped count, so a narrow source channel that the
        // destination ignores does not rule out the faster rows.
        map.eightBitSource = map.eightBitSource && map.sourceMax[c] == 0xFF;
        map.destinationMax[c] = maximum;
        map.destinationShift[c] = shift;
    }
    return true;
}

template<typename Word> Word LoadPixelWord(const uint8_t* pixel)
{
    // Copied with memcpy because rows may start at any address. The word is in the machine's byte
    // order, which agrees with LoadWord on little-endian machines.
    Word word;
    std::memcpy(&word, pixel, sizeof(word));
    return word;
}

// 32-bit pixels with 8-bit channels: arithmetic on every channel, which vectorises; (t + 1 +
// (t >> 8)) >> 8 is t / 255 for the t that occur here.
template<typename Destination>
void ConvertEightBitRow(const IntegerChannelMap& map, const uint8_t* source, uint8_t* destination, int width)
{
    const uint32_t s0 = map.sourceShift[0], s1 = map.sourceShift[1], s2 = map.sourceShift[2], s3 = map.sourceShift[3];
    const uint32_t m0 = map.destinationMax[0], m1 = map.destinationMax[1], m2 = map.destinationMax[2],
                   m3 = map.destinationMax[3];
    const uint32_t d0 = map.destinationShift[0], d1 = map.destinationShift[1], d2 = map.destinationShift[2],
                   d3 = map.destinationShift[3];
    const uint32_t constant = map.constantBits;
    for (int x = 0; x < width; ++x)
    {
        const uint32_t word = LoadPixelWord<uint32_t>(source + x * 4);
        const auto scale = [word](uint32_t shift, uint32_t maximum) {
            // For a value of 200 and a maximum of 31, t is 6327 and the result (6328 + 24) >> 8 =
            // 24, the rounded 24.3. An unmapped channel has maximum 0, so t is 127 and the result
            // 0, which spares a test per channel.
            const uint32_t t = ((word >> shift) & 0xFF) * maximum + 127;
            return (t + 1 + (t >> 8)) >> 8;
        };
        const Destination out = static_cast<Destination>(constant | (scale(s0, m0) << d0) | (scale(s1, m1) << d1) |
                                                         (scale(s2, m2) << d2) | (scale(s3, m3) << d3));
        std::memcpy(destination + x * sizeof(Destination), &out, sizeof(out));
    }
}

// 8-bit channels into 8-bit channels of 32-bit pixels: the bytes only move.
void MoveEightBitChannelsRow(const IntegerChannelMap& map, const uint8_t* source, uint8_t* destination, int width)
{
    // An unmapped channel has shift 0 and would otherwise mix the source's lowest byte into the
    // result; its mask of 0 prevents that.
    uint32_t masks[4];
    for (int c = 0; c < 4; ++c)
        masks[c] = map.destinationMax[c] == 0 ? 0u : 0xFFu;
    const uint32_t s0 = map.sourceShift[0], s1 = map.sourceShift[1], s2 = map.sourceShift[2], s3 = map.sourceShift[3];
    const uint32_t d0 = map.destinationShift[0], d1 = map.destinationShift[1], d2 = map.destinationShift[2],
                   d3 = map.destinationShift[3];
    const uint32_t constant = map.constantBits;
    for (int x = 0; x < width; ++x)
    {
        const uint32_t word = LoadPixelWord<uint32_t>(source + x * 4);
        const uint32_t out = constant | (((word >> s0) & masks[0]) << d0) | (((word >> s1) & masks[1]) << d1) |
                             (((word >> s2) & masks[2]) << d2) | (((word >> s3) & masks[3]) << d3);
        std::memcpy(destination + x * 4, &out, sizeof(out));
    }
}

// The common pairs as rows whose byte positions are known when compiled: the shifts and scale
// factors become constants and the loops vectorise, which the rows above cannot (their factors
// vary per call, and the baseline instruction set has no 32-bit vector multiply).
// Destination byte k of a 32-bit pixel is source byte Bk.
template<int B0, int B1, int B2, int B3> void PermuteBytesRow(const uint8_t* source, uint8_t* destination, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const uint8_t* in = source + 4 * x;
        uint8_t* out = destination + 4 * x;
        // All four bytes are read before the first is written, so a row converted in place does
        // not read its own output.
        const uint8_t b0 = in[B0], b1 = in[B1], b2 = in[B2], b3 = in[B3];
        out[0] = b0;
        out[1] = b1;
        out[2] = b2;
        out[3] = b3;
    }
}

// RGB565 from the 8-bit red, green and blue at source bytes R, G and B, each rounded to its width.
template<int R, int G, int B> void PackRGB565Row(const uint8_t* source, uint8_t* destination, int width)
{
    for (int x = 0; x < width; ++x)
    {
        const uint8_t* in = source + 4 * x;
        const auto scale = [](uint32_t value, uint32_t maximum) {
            const uint32_t t = value * maximum + 127;
            return (t + 1 + (t >> 8)) >> 8;
        };
        // The bytes 255, 128, 0 scale to 31, 32 and 0, which pack to 0xF800 | 0x0400 = 0xFC00.
        const uint16_t out =
            static_cast<uint16_t>((scale(in[R], 31) << 11) | (scale(in[G], 63) << 5) | scale(in[B], 31));
        std::memcpy(destination + 2 * x, &out, sizeof(out));
    }
}

typedef void (*KnownPairRow)(const uint8_t* source, uint8_t* destination, int width);

// The source byte of each red, green, blue and alpha (-1: none) of the 32-bit formats with 8-bit
// channels.
struct ByteLayout
{
    int8_t channel[4];
};

// Succeeds only if each channel present fills exactly one whole byte of a 32-bit pixel. When it
// returns false the layout is partly written and must not be used.
bool EightBitLayout(const PixelFormat& format, ByteLayout& layout)
{
    if (format.type != kPixelFormatInteger || format.bits != 32)
        return false;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t mask = format.masks[c];
        layout.channel[c] = -1;
        if (mask == 0)
            continue;
        const int low = LowestBit(mask);
        if (low % 8 != 0 || mask != (0xFFu << low))
            return false;
        layout.channel[c] = static_cast<int8_t>(low / 8);
    }
    return true;
}

bool SameLayout(const ByteLayout& layout, int r, int g, int b, int a)
{
    return layout.channel[0] == r && layout.channel[1] == g && layout.channel[2] == b && layout.channel[3] == a;
}

// The row of a known pair of formats, or null.
KnownPairRow FindKnownPairRow(const PixelFormat& source, const PixelFormat& destination)
{
    ByteLayout from;
    // Only colour is required here. A source without alpha has -1 in the last place, matches none
    // of the three layouts below and so ends with null.
    if (!EightBitLayout(source, from) || from.channel[0] < 0 || from.channel[1] < 0 || from.channel[2] < 0)
        return nullptr;
    const bool rgba = SameLayout(from, 0, 1, 2, 3), argb = SameLayout(from, 1, 2, 3, 0),
               bgra = SameLayout(from, 2, 1, 0, 3);
    // The masks are compared one by one, so a 16-bit format with another channel order or with
    // alpha bits is not mistaken for this one.
    if (destination.type == kPixelFormatInteger && destination.bits == 16 && destination.masks[0] == 0xF800 &&
        destination.masks[1] == 0x07E0 && destination.masks[2] == 0x001F && destination.masks[3] == 0)
    {
        if (rgba)
            return PackRGB565Row<0, 1, 2>;
        if (argb)
            return PackRGB565Row<1, 2, 3>;
        if (bgra)
            return PackRGB565Row<2, 1, 0>;
        return nullptr;
    }
    ByteLayout to;
    if (!EightBitLayout(destination, to) || to.channel[3] < 0 || !(rgba || argb || bgra))
        return nullptr;
    // Each entry pairs a destination layout with one row per source layout. From ARGB to RGBA the
    // indices are 1, 2, 3, 0, because red, the first output byte, is the second source byte. Equal
    // layouts have null, meaning there is no row for them here.
    const struct
    {
        ByteLayout layout;
        KnownPairRow fromRGBA, fromARGB, fromBGRA;
    } kTargets[] = {
        {{{0, 1, 2, 3}}, nullptr, PermuteBytesRow<1, 2, 3, 0>, PermuteBytesRow<2, 1, 0, 3>},
        {{{1, 2, 3, 0}}, PermuteBytesRow<3, 0, 1, 2>, nullptr, PermuteBytesRow<3, 2, 1, 0>},
        {{{2, 1, 0, 3}}, PermuteBytesRow<2, 1, 0, 3>, PermuteBytesRow<3, 2, 1, 0>, nullptr},
    };
    for (const auto& target : kTargets)
        if (SameLayout(to, target.layout.channel[0], target.layout.channel[1], target.layout.channel[2],
                       target.layout.channel[3]))
            return rgba ? target.fromRGBA : argb ? target.fromARGB : target.fromBGRA;
    return nullptr;
}

// Any other pair: a table per channel from the source value to the destination bits.
void ConvertTableRows(const IntegerChannelMap& map, const BlitSurface& source, const BlitSurface& destination,
                      int width, int height)
{
    // Filled only for active channels and only up to sourceMax. The lookup below masks its index
    // with the same sourceMax, so the unset entries are not read.
    uint32_t tables[4][256];
    int active[4];
    int activeCount = 0;
    for (int c = 0; c < 4; ++c)
    {
        if (map.destinationMax[c] == 0)
            continue;
        active[activeCount++] = c;
        const uint32_t sourceMax = map.sourceMax[c];
        const uint32_t destinationMax = map.destinationMax[c];
        // Doubling both sides rounds to nearest in integers. A 5-bit 16 widened to 8 bits is (16 *
        // 255 * 2 + 31) / 62 = 132, where the exact value is 131.6. The result is stored already
        // shifted, so the pixel loop only has to combine bits.
        for (uint32_t v = 0; v <= sourceMax; ++v)
            tables[c][v] = ((v * destinationMax * 2 + sourceMax) / (2 * sourceMax)) << map.destinationShift[c];
    }
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = PixelAt(source, 0, y);
        uint8_t* out = PixelAt(destination, 0, y);
        for (int x = 0; x < width; ++x, in += map.sourceBytes, out += map.destinationBytes)
        {
            const uint32_t word = static_cast<uint32_t>(LoadWord(in, map.sourceBytes));
            uint32_t result = map.constantBits;
            for (int i = 0; i < activeCount; ++i)
            {
                const int c = active[i];
                result |= tables[c][(word >> map.sourceShift[c]) & map.sourceMax[c]];
            }
            StoreWord(out, map.destinationBytes, result);
        }
    }
}

// False when the formats need the float path.
bool ConvertIntegerFormats(const BlitSurface& source, const BlitSurface& destination, int width, int height)
{
    // Tried first because these rows need no map and have their byte positions fixed at compile
    // time.
    if (KnownPairRow row = FindKnownPairRow(source.format, destination.format))
    {
        for (int y = 0; y < height; ++y)
            row(PixelAt(source, 0, y), PixelAt(destination, 0, y), width);
        return true;
    }
    IntegerChannelMap map;
    // Nothing has been written yet at this point, so the caller can convert the whole area through
    // floats instead.
    if (!BuildIntegerChannelMap(source.format, destination.format, map))
        return false;
    // Destinations of 1 or 3 bytes have no row routine and go to the tables, as do sources with
    // fewer bytes or narrower channels.
    if (map.sourceBytes == 4 && map.eightBitSource && (map.destinationBytes == 2 || map.destinationBytes == 4))
    {
        // With every mapped channel 8 bits wide on both sides, scaling would return the value
        // unchanged, so moving the bytes is enough.
        bool bytesOnly = map.destinationBytes == 4;
        for (int c = 0; c < 4; ++c)
            bytesOnly = bytesOnly && (map.destinationMax[c] == 0 || map.destinationMax[c] == 0xFF);
        for (int y = 0; y < height; ++y)
        {
            if (bytesOnly)
                MoveEightBitChannelsRow(map, PixelAt(source, 0, y), PixelAt(destination, 0, y), width);
            else if (map.destinationBytes == 2)
                ConvertEightBitRow<uint16_t>(map, PixelAt(source, 0, y), PixelAt(destination, 0, y), width);
            else
                ConvertEightBitRow<uint32_t>(map, PixelAt(source, 0, y), PixelAt(destination, 0, y), width);
        }
        return true;
    }
    ConvertTableRows(map, source, destination, width, height);
    return true;
}
} // namespace

// Integer masks refer to the word built by LoadWord, where the lowest byte comes first in memory:
// ARGB32 has alpha in 0xFF because alpha is its first byte. Half and float formats give component
// positions counted from 1 instead, with 0 for an absent channel.
PixelFormat GetPixelFormatForTextureFormat(int format)
{
    PixelFormat out;
    switch (format)
    {
        case kTexFormatAlpha8: InitPixelFormatFromMasks(out, 8, 0, 0, 0, 0xFF, kPixelFormatInteger); break;
        case kTexFormatARGB4444:
            InitPixelFormatFromMasks(out, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelFormatInteger);
            break;
        case kTexFormatRGB24:
            InitPixelFormatFromMasks(out, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0, kPixelFormatInteger);
            break;
        case kTexFormatRGBA32:
            InitPixelFormatFromMasks(out, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, kPixelFormatInteger);
            break;
        case kTexFormatARGB32:
            InitPixelFormatFromMasks(out, 32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, kPixelFormatInteger);
            break;
        case kTexFormatARGBFloat: InitPixelFormatFromMasks(out, 128, 2, 3, 4, 1, kPixelFormatFloat); break;
        case kTexFormatRGB565: InitPixelFormatFromMasks(out, 16, 0xF800, 0x07E0, 0x001F, 0, kPixelFormatInteger); break;
        case kTexFormatBGR24:
            InitPixelFormatFromMasks(out, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, kPixelFormatInteger);
            break;
        case kTexFormatRGBA4444:
            InitPixelFormatFromMasks(out, 16, 0xF000, 0x0F00, 0x00F0, 0x000F, kPixelFormatInteger);
            break;
        case kTexFormatBGRA32:
            InitPixelFormatFromMasks(out, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, kPixelFormatInteger);
            break;
        case kTexFormatRHalf: InitPixelFormatFromMasks(out, 16, 1, 0, 0, 0, kPixelFormatHalf); break;
        case kTexFormatRGHalf: InitPixelFormatFromMasks(out, 32, 1, 2, 0, 0, kPixelFormatHalf); break;
        case kTexFormatRGBAHalf: InitPixelFormatFromMasks(out, 64, 1, 2, 3, 4, kPixelFormatHalf); break;
        case kTexFormatRFloat: InitPixelFormatFromMasks(out, 32, 1, 0, 0, 0, kPixelFormatFloat); break;
        case kTexFormatRGFloat: InitPixelFormatFromMasks(out, 64, 1, 2, 0, 0, kPixelFormatFloat); break;
        case kTexFormatRGBAFloat: InitPixelFormatFromMasks(out, 128, 1, 2, 3, 4, kPixelFormatFloat); break;
        default: break;
    }
    return out;
}

// The order red, green, blue, alpha is relied on everywhere: index 3 is treated as alpha when
// defaults for missing channels are chosen.
void InitPixelFormatFromMasks(PixelFormat& out, int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                              int type)
{
    out.bits = bits;
    out.type = type;
    out.masks[0] = red;
    out.masks[1] = green;
    out.masks[2] = blue;
    out.masks[3] = alpha;
}

// Giving the three colours one mask makes a read return grey. The integer map builder recognises
// the repeated mask and lets the red channel write it once.
void InitLuminancePixelFormat(PixelFormat& out, int bits, uint32_t luminance, uint32_t alpha, int type)
{
    InitPixelFormatFromMasks(out, bits, luminance, luminance, luminance, alpha, type);
}

ColorRGBAf ReadBlitPixel(const PixelFormat& format, const uint8_t* pixel)
{
    // Absent channels keep these defaults: an RHalf pixel reads as (r, 0, 0, 1), an Alpha8 pixel
    // as (1, 1, 1, a).
    const float missingColour = IsAlphaOnly(format) ? 1.0f : 0.0f;
    float channels[4] = {missingColour, missingColour, missingColour, 1.0f};
    if (format.type == kPixelFormatInteger)
    {
        const uint64_t word = LoadWord(pixel, format.BytesPerPixel());
        for (int c = 0; c < 4; ++c)
            if (format.masks[c] != 0)
                channels[c] = ReadIntegerChannel(word, format.masks[c]);
    }
    else
    {
        for (int c = 0; c < 4; ++c)
            if (format.masks[c] != 0)
                channels[c] = ReadComponent(format, pixel, format.masks[c]);
    }
    return ColorRGBAf(channels[0], channels[1], channels[2], channels[3]);
}

void WriteBlitPixel(const PixelFormat& format, uint8_t* pixel, const ColorRGBAf& colour)
{
    const float channels[4] = {colour.r, colour.g, colour.b, colour.a};
    if (format.type == kPixelFormatInteger)
    {
        const int bytes = format.BytesPerPixel();
        // Starts at 0, so bits of an integer pixel that no mask covers are stored as 0, not
        // preserved.
        uint64_t word = 0;
        // Luminance records share one mask among red, green and blue: red wins, as on reading.
        for (int c = 3; c >= 0; --c)
            if (format.masks[c] != 0)
                word = (word & ~static_cast<uint64_t>(format.masks[c])) |
                       WriteIntegerChannel(channels[c], format.masks[c]);
        StoreWord(pixel, bytes, word);
        return;
    }
    // Only the listed components are written; values for channels the format lacks are dropped.
    for (int c = 0; c < 4; ++c)
        if (format.masks[c] != 0)
            WriteComponent(format, pixel, format.masks[c], channels[c]);
}

void BlitCopy(const BlitSurface& source, const BlitSurface& destination)
{
    if (!CanBlit(source, destination))
        return;
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    // Compares the descriptions byte by byte, so equality means the same bits, type and masks, and
    // pixels can be moved without being interpreted.
    const bool sameFormat = std::memcmp(&source.format, &destination.format, sizeof(PixelFormat)) == 0;
    // When this succeeds the whole area is done. When it returns false the loop below converts
    // each pixel through a float colour.
    if (!sameFormat && ConvertIntegerFormats(source, destination, width, height))
        return;
    for (int y = 0; y < height; ++y)
    {
        if (sameFormat)
        {
            // A memmove, since the source and destination rows may overlap when both are views of
            // one buffer. Only the pixels' bytes are moved, so anything between the end of the row
            // and the pitch stays as it was.
            std::memmove(PixelAt(destination, 0, y), PixelAt(source, 0, y),
                         static_cast<size_t>(width) * source.format.BytesPerPixel());
            continue;
        }
        for (int x = 0; x < width; ++x)
            WriteBlitPixel(destination.format, PixelAt(destination, x, y),
                           ReadBlitPixel(source.format, PixelAt(source, x, y)));
    }
}

void BlitScaleNearest(const BlitSurface& source, const BlitSurface& destination)
{
    if (!CanBlit(source, destination))
        return;
    for (int y = 0; y < destination.height; ++y)
    {
        // Rounds down, so the result stays below source.height for each y in range. Stretching 2
        // rows to 5 picks 0, 0, 0, 1, 1. The product is formed in 64 bits because two large sizes
        // would overflow an int.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / destination.height);
        for (int x = 0; x < destination.width; ++x)
        {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * source.width / destination.width);
            WriteBlitPixel(destination.format, PixelAt(destination, x, y),
                           ReadBlitPixel(source.format, PixelAt(source, sx, sy)));
        }
    }
}

namespace
{
// Source position of a destination pixel centre, split into the lower texel and the weight of
// the upper one, clamped to the source.
void BilinearTap(int index, int sourceSize, int destinationSize, int& low, int& high, float& weight)
{
    // Pixel centres lie at half positions, hence the 0.5 added and taken off again. Shrinking 4 to
    // 2 puts index 0 at 0.5, an even mix of texels 0 and 1. Enlarging 2 to 4 puts it at -0.25,
    // which the clamp moves to 0.
    const float position = (static_cast<float>(index) + 0.5f) * sourceSize / destinationSize - 0.5f;
    // Needs a source size of at least 1, since std::clamp is undefined when the upper bound is
    // below the lower.
    const float clamped = std::clamp(position, 0.0f, static_cast<float>(sourceSize - 1));
    low = static_cast<int>(std::floor(clamped));
    // At the last texel low and high are the same, so the read stays inside the source; the weight
    // is 0 there.
    high = std::min(low + 1, sourceSize - 1);
    weight = clamped - static_cast<float>(low);
}
} // namespace

// Blends two texels along x on each of two rows, then the two results along y, all in floats so
// that rounding happens once, on writing. Just these 2x2 texels count, even when shrinking: from 8
// to 2, index 0 lies at 1.5 and uses texels 1 and 2, not 0 or 3.
void BlitScaleBilinear(const BlitSurface& source, const BlitSurface& destination)
{
    if (!CanBlit(source, destination))
        return;
    for (int y = 0; y < destination.height; ++y)
    {
        int y0, y1;
        float ty;
        // The vertical tap is the same for the whole row, so it is computed once outside the inner
        // loop.
        BilinearTap(y, source.height, destination.height, y0, y1, ty);
        for (int x = 0; x < destination.width; ++x)
        {
            int x0, x1;
            float tx;
            BilinearTap(x, source.width, destination.width, x0, x1, tx);
            const ColorRGBAf top = Lerp(ReadBlitPixel(source.format, PixelAt(source, x0, y0)),
                                        ReadBlitPixel(source.format, PixelAt(source, x1, y0)), tx);
            const ColorRGBAf bottom = Lerp(ReadBlitPixel(source.format, PixelAt(source, x0, y1)),
                                           ReadBlitPixel(source.format, PixelAt(source, x1, y1)), tx);
            WriteBlitPixel(destination.format, PixelAt(destination, x, y), Lerp(top, bottom, ty));
        }
    }
}

void BlitFlipY(const BlitSurface& surface)
{
    if (surface.pixels == nullptr || !surface.format.IsConvertible())
        return;
    // Leaves out any bytes up to the pitch, so flipping a view of part of an image does not
    // disturb the pixels beside it.
    const size_t rowBytes = static_cast<size_t>(surface.width) * surface.format.BytesPerPixel();
    // The two rows meet in the middle: an odd height leaves its centre row in place, and a height
    // of 0 or 1 swaps nothing.
    for (int top = 0, bottom = surface.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(PixelAt(surface, 0, top), PixelAt(surface, 0, top) + rowBytes, PixelAt(surface, 0, bottom));
}

void BlitClear(const BlitSurface& surface, const ColorRGBAf& colour)
{
    if (surface.pixels == nullptr || !surface.format.IsConvertible())
        return;
    // Each pixel goes through WriteBlitPixel, so the colour is rounded and clamped for integer
    // formats and kept unclamped for half and float ones.
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            WriteBlitPixel(surface.format, PixelAt(surface, x, y), colour);
}
