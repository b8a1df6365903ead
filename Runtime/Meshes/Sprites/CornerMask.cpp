#include "Runtime/Meshes/Sprites/CornerMask.h"

#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "Runtime/Foundation/Math/Color.h"

namespace
{
// Scratch of BuildCornerMask, kept between calls on the same thread: outlines are made again and
// again for sprites of similar sizes. Buffers above this many bytes are let go after each call
// rather than kept for the thread's life.
const size_t kKeptScratchBytes = 8u << 20;

struct CornerMaskScratch
{
    std::vector<uint64_t> rows, next; // one bit per pixel, rows padded to whole words
    std::vector<uint16_t> distance;   // Manhattan distances, for wide extrusions
};

CornerMaskScratch& GetCornerMaskScratch()
{
    static thread_local CornerMaskScratch scratch;
    return scratch;
}

void ReleaseLargeScratch(CornerMaskScratch& scratch)
{
    if (scratch.rows.size() * 8 > kKeptScratchBytes)
    {
        std::vector<uint64_t>().swap(scratch.rows);
        std::vector<uint64_t>().swap(scratch.next);
    }
    if (scratch.distance.size() * 2 > kKeptScratchBytes)
        std::vector<uint16_t>().swap(scratch.distance);
}

// Sets the corners of the pixels a .. b - 1 of pixel row y: corners a .. b of corner rows y and
// y + 1.
void SetPixelRunCorners(CornerMask& mask, int y, int a, int b)
{
    const size_t w = size_t(mask.width);
    mask.bits.set_range(size_t(y) * w + size_t(a), size_t(y) * w + size_t(b) + 1);
    mask.bits.set_range(size_t(y + 1) * w + size_t(a), size_t(y + 1) * w + size_t(b) + 1);
}

// Sets the corners of every run of set bits of each pixel row.
void SetCornersOfRows(CornerMask& mask, const uint64_t* rows, size_t rowWords, int width, int height)
{
    for (int y = 0; y < height; ++y)
    {
        const uint64_t* row = rows + size_t(y) * rowWords;
        size_t x = 0;
        while (x < size_t(width))
        {
            // The next set bit at or after x, then the next clear one after it.
            size_t word = x / 64;
            uint64_t bits = row[word] & (~uint64_t(0) << (x % 64));
            while (bits == 0 && ++word < rowWords)
                bits = row[word];
            if (bits == 0)
                break;
            const size_t a = word * 64 + size_t(__builtin_ctzll(bits));
            if (a >= size_t(width))
                break;
            uint64_t clear = ~row[word] & (~uint64_t(0) << (a % 64));
            while (clear == 0 && ++word < rowWords)
                clear = ~row[word];
            const size_t b =
                clear == 0 ? size_t(width) : std::min(size_t(width), word * 64 + size_t(__builtin_ctzll(clear)));
            SetPixelRunCorners(mask, y, int(a), int(b));
            x = b;
        }
    }
}

// The pixels within the Manhattan distance `extrude` of an opaque one, through the distance
// transform (two passes); for extrusions too wide for repeated dilation.
void MarkByDistance(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, unsigned extrude,
                    CornerMaskScratch& scratch, uint64_t* rows, size_t rowWords)
{
    // Sprites are at most 16384 on a side, so distances fit 16 bits. A pixel no opaque pixel
    // reaches keeps a distance above any extrusion.
    const uint16_t far = 65535;
    const size_t w = size_t(width);
    std::vector<uint16_t>& distance = scratch.distance;
    distance.resize(w * size_t(height));
    for (size_t i = 0; i < distance.size(); ++i)
        distance[i] = pixels[i].a > alphaTolerance ? 0 : far;
    for (int y = 0; y < height; ++y)
    {
        uint16_t* row = &distance[size_t(y) * w];
        const uint16_t* below = y > 0 ? row - w : nullptr;
        for (int x = 0; x < width; ++x)
        {
            uint16_t d = row[x];
            if (below != nullptr && below[x] + 1 < d)
                d = uint16_t(below[x] + 1);
            if (x > 0 && row[x - 1] + 1 < d)
                d = uint16_t(row[x - 1] + 1);
            row[x] = d;
        }
    }
    for (int y = height - 1; y >= 0; --y)
    {
        uint16_t* row = &distance[size_t(y) * w];
        const uint16_t* above = y + 1 < height ? row + w : nullptr;
        for (int x = width - 1; x >= 0; --x)
        {
            uint16_t d = row[x];
            if (above != nullptr && above[x] + 1 < d)
                d = uint16_t(above[x] + 1);
            if (x + 1 < width && row[x + 1] + 1 < d)
                d = uint16_t(row[x + 1] + 1);
            row[x] = d;
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (distance[size_t(y) * w + size_t(x)] <= extrude)
                rows[size_t(y) * rowWords + size_t(x) / 64] |= uint64_t(1) << (x % 64);
}

// One bit per pixel whose alpha is above the tolerance, pixel k in bit k.
uint64_t OpaqueBitsOf(const ColorRGBA32* pixels, size_t count, int alphaTolerance)
{
    uint64_t bits = 0;
    for (size_t x = 0; x < count; ++x)
        bits |= uint64_t(pixels[x].a > alphaTolerance) << x;
    return bits;
}

// The same for 64 pixels, 16 at a time where SSE2 is there: the alpha bytes (the top byte of
// each little-endian pixel) are packed into one register and compared at once.
uint64_t OpaqueBitsOf64(const ColorRGBA32* pixels, int alphaTolerance)
{
#if defined(__SSE2__)
    if (alphaTolerance >= 0 && alphaTolerance < 255)
    {
        // Unsigned a > t as a signed compare of both with the top bit flipped.
        const __m128i flip = _mm_set1_epi8(char(0x80));
        const __m128i limit = _mm_set1_epi8(char(alphaTolerance ^ 0x80));
        uint64_t bits = 0;
        for (int group = 0; group < 4; ++group)
        {
            const __m128i* source = reinterpret_cast<const __m128i*>(pixels + group * 16);
            const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(source + 0), 24);
            const __m128i a1 = _mm_srli_epi32(_mm_loadu_si128(source + 1), 24);
            const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(source + 2), 24);
            const __m128i a3 = _mm_srli_epi32(_mm_loadu_si128(source + 3), 24);
            const __m128i alphas = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
            const __m128i above = _mm_cmpgt_epi8(_mm_xor_si128(alphas, flip), limit);
            bits |= uint64_t(uint32_t(_mm_movemask_epi8(above))) << (group * 16);
        }
        return bits;
    }
#endif
    return OpaqueBitsOf(pixels, 64, alphaTolerance);
}

// Extrusions up to this wide grow the opaque pixels one step at a time.
const unsigned kMaxStepwiseExtrusion = 64;
} // namespace

void BuildCornerMask(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, unsigned extrude,
                     CornerMask& mask)
{
    mask.width = width + 1;
    mask.height = height + 1;
    const size_t cornerCount = size_t(mask.width) * size_t(mask.height);
    if (mask.bits.size() == cornerCount)
        mask.bits.reset_all();
    else
        mask.bits = dynamic_bitset(cornerCount, false, kMemSprites);
    if (width <= 0 || height <= 0)
        return;
    // A pixel is in when it lies within the Manhattan distance `extrude` of a pixel whose alpha is
    // above the tolerance; its four corners are then set. The pixels are kept one bit each.
    CornerMaskScratch& scratch = GetCornerMaskScratch();
    const size_t rowWords = (size_t(width) + 63) / 64;
    const size_t words = rowWords * size_t(height);
    scratch.rows.assign(words, 0);
    uint64_t* rows = scratch.rows.data();
    if (extrude > kMaxStepwiseExtrusion)
        MarkByDistance(pixels, width, height, alphaTolerance, extrude, scratch, rows, rowWords);
    else
    {
        for (int y = 0; y < height; ++y)
        {
            const ColorRGBA32* pixelRow = pixels + size_t(y) * size_t(width);
            uint64_t* row = rows + size_t(y) * rowWords;
            for (size_t word = 0; word < rowWords; ++word)
            {
                const size_t first = word * 64;
                const size_t end = std::min(size_t(width), first + 64);
                row[word] = end - first == 64 ? OpaqueBitsOf64(pixelRow + first, alphaTolerance)
                                              : OpaqueBitsOf(pixelRow + first, end - first, alphaTolerance);
            }
        }
        // Each step adds the four neighbours of every pixel in: after `extrude` steps, exactly the
        // pixels within that Manhattan distance.
        const uint64_t lastWordMask = width % 64 == 0 ? ~uint64_t(0) : (uint64_t(1) << (width % 64)) - 1;
        scratch.next.resize(words);
        for (unsigned step = 0; step < extrude; ++step)
        {
            uint64_t* next = scratch.next.data();
            for (int y = 0; y < height; ++y)
            {
                const uint64_t* row = rows + size_t(y) * rowWords;
                const uint64_t* below = y > 0 ? row - rowWords : nullptr;
                const uint64_t* above = y + 1 < height ? row + rowWords : nullptr;
                uint64_t* out = next + size_t(y) * rowWords;
                for (size_t word = 0; word < rowWords; ++word)
                {
                    const uint64_t here = row[word];
                    uint64_t grown = here | (here << 1) | (here >> 1);
                    if (word > 0)
                        grown |= row[word - 1] >> 63;
                    if (word + 1 < rowWords)
                        grown |= row[word + 1] << 63;
                    if (below != nullptr)
                        grown |= below[word];
                    if (above != nullptr)
                        grown |= above[word];
                    out[word] = word + 1 == rowWords ? grown & lastWordMask : grown;
                }
            }
            scratch.rows.swap(scratch.next);
            rows = scratch.rows.data();
        }
    }
    SetCornersOfRows(mask, rows, rowWords, width, height);
    ReleaseLargeScratch(scratch);
}
