/*
 * Compresses RGBA images to DXT (through stb_dxt) and to ETC2 RGB, and decodes ETC2 images back to
 * RGBA. Both directions walk the image in 4 by 4 tiles, left to right and top to bottom, with the
 * blocks packed one after another. An ETC2 block is handled as one 64-bit number whose first byte
 * is the highest, and the bit positions used by the encoder must match those read by the decoder.
 * The two also share the modifier table and the rounding helpers, so that the error the encoder
 * measures is the error the decoder produces.
 */
#include "Runtime/Textures/BlockCompression.h"
#include <algorithm>
#include <cstring>
#include <stb_dxt.h>

namespace
{
// Gathers the tile whose top-left pixel is `first` from `columns` x `rows` real pixels, repeating
// the first columns and rows into the missing ones.
void GatherPaddedTile(const uint8_t* first, int pitch, int columns, int rows, uint8_t tile[64])
{
    // Column c of the tile takes real column kRepeatedColumn[columns - 1][c].
    static const int kRepeatedColumn[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    // Columns must be 1 to 4 here, and rows at least 1, or the lookup and the copies below read
    // outside their data.
    const int* sourceColumn = kRepeatedColumn[columns - 1];
    for (int y = 0; y < rows; ++y)
    {
        const uint8_t* row = first + static_cast<intptr_t>(y) * pitch;
        for (int x = 0; x < 4; ++x)
            std::memcpy(tile + (y * 4 + x) * 4, row + sourceColumn[x] * 4, 4);
    }
    // Ascending order matters: with one real row, row 2 copies row 1, which the step before has
    // just filled.
    for (int y = rows; y < 4; ++y)
        std::memcpy(tile + y * 16, tile + (y - rows) * 16, 16);
}

// ------------------------------------------------------------------------------------------------
// ETC2

const int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Distances between the paint colours of the T and H modes, picked by a 3-bit index.
const int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row comes from the block's 4-bit table number, the column from a texel's 3-bit index;
// indices 0 to 3 lower the alpha, 4 to 7 raise it or leave it.
const int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Bit 0 is the lowest bit of the number. The mask is built in 32 bits, so count must stay well
// below 32; the callers here use at most 8.
int Bits(uint64_t value, int lowest, int count) { return static_cast<int>((value >> lowest) & ((1u << count) - 1)); }
uint8_t Clamp255(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }
// The Extend functions widen a channel to 8 bits by repeating its top bits at the bottom, so that
// zero stays 0 and the largest value reaches 255: 4-bit 15 gives 240 + 15, 5-bit 31 gives 248 + 7.
int Extend4(int v) { return (v << 4) | v; }
int Extend5(int v) { return (v << 3) | (v >> 2); }
int Extend6(int v) { return (v << 2) | (v >> 4); }
int Extend7(int v) { return (v << 1) | (v >> 6); }

// The 2-bit index of texel (x, y): its high bit in bits 16-31, its low bit in bits 0-15, texels
// numbered down the columns.
int TexelIndex(uint64_t block, int x, int y)
{
    // Texel (2, 1) is number 9, so its index is made of bits 25 and 9.
    const int k = x * 4 + y;
    return (Bits(block, 16 + k, 1) << 1) | Bits(block, k, 1);
}

// Reads the bytes highest first whatever the machine's byte order; CompressImageETC2RGB writes
// them the same way.
uint64_t LoadBig64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Channels are ints, because planar interpolation can leave 0 to 255 before WriteTexel clamps.
struct Rgb
{
    int r, g, b;
};

void WriteTexel(uint8_t rgb[48], int texel, const Rgb& colour)
{
    rgb[texel * 3 + 0] = Clamp255(colour.r);
    rgb[texel * 3 + 1] = Clamp255(colour.g);
    rgb[texel * 3 + 2] = Clamp255(colour.b);
}

// T and H modes: four paint colours picked by the texel index; with a non-opaque punch-through
// block index 2 is transparent black.
void DecodePaintColours(uint64_t block, const Rgb paint[4], uint8_t rgb[48], uint8_t alpha[16], bool transparent)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int index = TexelIndex(block, x, y);
            const int texel = y * 4 + x;
            if (transparent && index == 2)
            {
                WriteTexel(rgb, texel, Rgb{0, 0, 0});
                alpha[texel] = 0;
                continue;
            }
            WriteTexel(rgb, texel, paint[index]);
            alpha[texel] = 255;
        }
}

Rgb Offset(const Rgb& c, int d)
{
    return Rgb{std::clamp(c.r + d, 0, 255), std::clamp(c.g + d, 0, 255), std::clamp(c.b + d, 0, 255)};
}

void DecodeTMode(uint64_t block, uint8_t rgb[48], uint8_t alpha[16], bool transparent)
{
    // Red skips bits 58 and 61 to 63: they are left free to push the differential red sum out of
    // range, which is what selects this mode.
    const Rgb c1{Extend4((Bits(block, 59, 2) << 2) | Bits(block, 56, 2)), Extend4(Bits(block, 52, 4)),
                 Extend4(Bits(block, 48, 4))};
    const Rgb c2{Extend4(Bits(block, 44, 4)), Extend4(Bits(block, 40, 4)), Extend4(Bits(block, 36, 4))};
    // The index steps over bit 33, the differential bit. With 2 in bits 34 and 35 and bit 32 set
    // it is 5, a distance of 32.
    const int d = kEtcDistances[(Bits(block, 34, 2) << 1) | Bits(block, 32, 1)];
    const Rgb paint[4] = {c1, Offset(c2, d), c2, Offset(c2, -d)};
    DecodePaintColours(block, paint, rgb, alpha, transparent);
}

void DecodeHMode(uint64_t block, uint8_t rgb[48], uint8_t alpha[16], bool transparent)
{
    // Bits 50 and 53 to 55 belong to no colour, as they force the green overflow that selects this
    // mode; bit 63 is free too, so that red can be kept in range.
    const int r1 = Bits(block, 59, 4);
    const int g1 = (Bits(block, 56, 3) << 1) | Bits(block, 52, 1);
    const int b1 = (Bits(block, 51, 1) << 3) | Bits(block, 47, 3);
    const int r2 = Bits(block, 43, 4);
    const int g2 = Bits(block, 39, 4);
    const int b2 = Bits(block, 35, 4);
    // The lowest bit of the distance index is not stored but follows from the order of the two
    // colours as 12-bit numbers. Colours (3, 2, 1) and (3, 2, 0) compare as 0x321 >= 0x320 and
    // give 1; with bit 34 set and bit 32 clear the index is then 5, a distance of 32.
    const int order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
    const int d = kEtcDistances[(Bits(block, 34, 1) << 2) | (Bits(block, 32, 1) << 1) | order];
    const Rgb c1{Extend4(r1), Extend4(g1), Extend4(b1)};
    const Rgb c2{Extend4(r2), Extend4(g2), Extend4(b2)};
    const Rgb paint[4] = {Offset(c1, d), Offset(c1, -d), Offset(c2, d), Offset(c2, -d)};
    DecodePaintColours(block, paint, rgb, alpha, transparent);
}

// Here the low 32 bits hold colours instead of texel indices, so no texel can be marked
// transparent and the block is opaque even in a punch-through image.
void DecodePlanarMode(uint64_t block, uint8_t rgb[48], uint8_t alpha[16])
{
    const Rgb o{Extend6(Bits(block, 57, 6)), Extend7((Bits(block, 56, 1) << 6) | Bits(block, 49, 6)),
                Extend6((Bits(block, 48, 1) << 5) | (Bits(block, 43, 2) << 3) | Bits(block, 39, 3))};
    const Rgb h{Extend6((Bits(block, 34, 5) << 1) | Bits(block, 32, 1)), Extend7(Bits(block, 25, 7)),
                Extend6(Bits(block, 19, 6))};
    const Rgb v{Extend6(Bits(block, 13, 6)), Extend7(Bits(block, 6, 7)), Extend6(Bits(block, 0, 6))};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The three colours sit at (0, 0), (4, 0) and (0, 4), and the sum is in quarters, with
            // 2 added to round. With red 0 at the origin, 255 across and 0 down, texel (3, 0) gets
            // (765 + 2) >> 2 = 191. Texel (3, 3) lies outside the triangle of the three and can
            // pass 255 or fall below 0, so the clamp in WriteTexel is needed.
            const Rgb c{(x * (h.r - o.r) + y * (v.r - o.r) + 4 * o.r + 2) >> 2,
                        (x * (h.g - o.g) + y * (v.g - o.g) + 4 * o.g + 2) >> 2,
                        (x * (h.b - o.b) + y * (v.b - o.b) + 4 * o.b + 2) >> 2};
            WriteTexel(rgb, y * 4 + x, c);
            alpha[y * 4 + x] = 255;
        }
}

template<void (*kDecodeBlock)(const uint8_t*, uint8_t[48], uint8_t[16])>
void DecodeETC2Image(ColorRGBA32* destination, const uint8_t* source, int width, int height, int blockBytes,
                     int destinationWidth, int destinationRows)
{
    // Partial blocks count as whole ones: a width of 5 takes 2 blocks, and a 1 by 1 image still
    // takes one.
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    uint8_t rgb[48];
    uint8_t alpha[16];
    for (int by = 0; by < blocksDown; ++by)
        for (int bx = 0; bx < blocksAcross; ++bx, source += blockBytes)
        {
            kDecodeBlock(source, rgb, alpha);
            // The destination size clips the writes, not the image size: with width 5 and
            // destination width 8, the padding columns 5 to 7 are written as well. The source
            // still moves on a full block for each tile, clipped or not.
            for (int y = 0; y < 4 && by * 4 + y < destinationRows; ++y)
                for (int x = 0; x < 4 && bx * 4 + x < destinationWidth; ++x)
                {
                    const int texel = y * 4 + x;
                    destination[static_cast<intptr_t>(by * 4 + y) * destinationWidth + bx * 4 + x] =
                        ColorRGBA32(rgb[texel * 3], rgb[texel * 3 + 1], rgb[texel * 3 + 2], alpha[texel]);
                }
        }
}

void DecodeRGBBlock(const uint8_t* source, uint8_t rgb[48], uint8_t alpha[16])
{
    DecodeETC2ColorBlock(LoadBig64(source), rgb, alpha, false);
}
void DecodeRGBA1Block(const uint8_t* source, uint8_t rgb[48], uint8_t alpha[16])
{
    DecodeETC2ColorBlock(LoadBig64(source), rgb, alpha, true);
}
void DecodeRGBA8Block(const uint8_t* source, uint8_t rgb[48], uint8_t alpha[16])
{
    DecodeETC2ColorBlock(LoadBig64(source + 8), rgb, alpha, false);
    // Alpha must come second, because the colour decoder fills the alpha array with 255. In the
    // source the order is the reverse: alpha in the first 8 bytes, colour in the next 8.
    DecodeEACAlphaBlock(alpha, LoadBig64(source));
}
} // namespace

// The source is tightly packed, 4 bytes a pixel. The destination needs 8 bytes for each started
// tile, or 16 with alpha: a 5 by 5 image with alpha takes 4 tiles, 64 bytes.
void CompressImageDXT(int width, int height, const uint8_t* source, uint8_t* destination, bool alpha, bool dither)
{
    if (height <= 0 || width <= 0)
        return;
    const int pitch = width * 4;
    const int mode = dither ? STB_DXT_DITHER : STB_DXT_NORMAL;
    const int blockBytes = alpha ? 16 : 8;
    uint8_t tile[64];
    for (int y = 0; y < height; y += 4)
    {
        const int rows = std::min(4, height - y);
        const uint8_t* sourceRow = source + static_cast<intptr_t>(y) * pitch;
        for (int x = 0; x < width; x += 4, destination += blockBytes)
        {
            const int columns = std::min(4, width - x);
            const uint8_t* first = sourceRow + x * 4;
            // Only a full tile may be copied 16 bytes a row; at the right or bottom edge that
            // would read into the next row or past the image.
            if (rows == 4 && columns == 4)
            {
                for (int row = 0; row < 4; ++row)
                    std::memcpy(tile + row * 16, first + row * pitch, 16);
            }
            else
            {
                GatherPaddedTile(first, pitch, columns, rows, tile);
            }
            stb_compress_dxt_block(destination, tile, alpha ? 1 : 0, mode);
        }
    }
}

namespace
{
struct EtcHalfChoice
{
    int base[3];    // 4-bit base colour
    int table;      // modifier table
    int indices[8]; // 2-bit index of each texel of the half, in the order of `texels`
    int64_t error;  // squared error over the half
};

// The best base colour and table for the 8 texels (indices into the tile) of one half.
EtcHalfChoice ChooseEtcHalf(const uint8_t tile[64], const int texels[8])
{
    int sum[3] = {0, 0, 0};
    for (int t = 0; t < 8; ++t)
        for (int c = 0; c < 3; ++c)
            sum[c] += tile[texels[t] * 4 + c];
    EtcHalfChoice best;
    // The base is the rounded average of the half, not the result of a search; only table and
    // indices are tried below. Eight texels of 100 sum to 800, giving (12000 + 1020) / 2040 = 6,
    // which Extend4 turns into 102.
    for (int c = 0; c < 3; ++c)
        best.base[c] = std::clamp((sum[c] * 15 + 8 * 255 / 2) / (8 * 255), 0, 15);
    best.error = INT64_MAX;
    best.table = 0;
    for (int table = 0; table < 8; ++table)
    {
        // The copy carries the base colour over; table, error and all eight indices are set anew
        // for each table.
        EtcHalfChoice candidate = best;
        candidate.table = table;
        candidate.error = 0;
        for (int t = 0; t < 8; ++t)
        {
            int64_t bestTexel = INT64_MAX;
            for (int index = 0; index < 4; ++index)
            {
                // Bit 1 of the index is the sign and bit 0 picks the larger modifier, as in
                // DecodeETC2ColorBlock: index 3 of table 0 is -8.
                const int modifier = (index & 2 ? -1 : 1) * kEtcModifiers[table][index & 1];
                int64_t error = 0;
                for (int c = 0; c < 3; ++c)
                {
                    // Clamped as the decoder clamps, so that a modifier running past 0 or 255 is
                    // judged by the colour it really gives.
                    const int d = Clamp255(Extend4(candidate.base[c]) + modifier) - tile[texels[t] * 4 + c];
                    error += d * d;
                }
                if (error < bestTexel)
                {
                    bestTexel = error;
                    candidate.indices[t] = index;
                }
            }
            candidate.error += bestTexel;
        }
        // Strictly less, so the lowest table wins a tie; the first table is taken in any case, as
        // its error is below INT64_MAX.
        if (candidate.error < best.error)
            best = candidate;
    }
    return best;
}

// Texel numbers (y * 4 + x) of the two halves without and with flip.
void EtcHalfTexels(bool flip, int half, int texels[8])
{
    // Without flip the halves are left and right, so half 0 is 0, 1, 4, 5, 8, 9, 12, 13; with flip
    // they are top and bottom, and half 0 is 0 to 7. Either way exactly 8 entries are filled.
    int n = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((flip ? (y >= 2) : (x >= 2)) == (half == 1))
                texels[n++] = y * 4 + x;
}

// Tries both splits of the tile and keeps the one with the smaller total error. It writes only the
// form with two separate 4-bit base colours, and the tile's alpha plays no part.
uint64_t EncodeEtcBlock(const uint8_t tile[64])
{
    uint64_t bestBlock = 0;
    int64_t bestError = INT64_MAX;
    for (int flip = 0; flip < 2; ++flip)
    {
        EtcHalfChoice halves[2];
        int texels[2][8];
        for (int half = 0; half < 2; ++half)
        {
            EtcHalfTexels(flip != 0, half, texels[half]);
            halves[half] = ChooseEtcHalf(tile, texels[half]);
        }
        // On a tie the unflipped split stays, as it is tried first.
        if (halves[0].error + halves[1].error >= bestError)
            continue;
        bestError = halves[0].error + halves[1].error;
        uint64_t block = 0;
        for (int c = 0; c < 3; ++c)
        {
            block |= uint64_t(halves[0].base[c]) << (60 - 8 * c);
            block |= uint64_t(halves[1].base[c]) << (56 - 8 * c);
        }
        // Bit 33 stays 0, which tells the decoder to read two 4-bit bases; set, it would make it
        // read a 5-bit base and a signed delta from the same bits.
        block |= uint64_t(halves[0].table) << 37 | uint64_t(halves[1].table) << 34 | uint64_t(flip) << 32;
        for (int half = 0; half < 2; ++half)
            for (int t = 0; t < 8; ++t)
            {
                const int texel = texels[half][t];
                // The halves list texels along the rows, while the block numbers them down the
                // columns: texel 6 is x = 2, y = 1, so k is 9, and an index of 3 sets bits 25 and
                // 9.
                const int k = (texel % 4) * 4 + texel / 4; // numbered down the columns
                const int index = halves[half].indices[t];
                block |= uint64_t(index >> 1) << (16 + k) | uint64_t(index & 1) << k;
            }
        bestBlock = block;
    }
    return bestBlock;
}
} // namespace

void CompressImageETC2RGB(int width, int height, const uint8_t* source, uint8_t* destination)
{
    if (height <= 0 || width <= 0)
        return;
    const int pitch = width * 4;
    uint8_t tile[64];
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4, destination += 8)
        {
            // Full tiles take this path too; with 4 columns and 4 rows it is a plain copy.
            GatherPaddedTile(source + static_cast<intptr_t>(y) * pitch + x * 4, pitch, std::min(4, width - x),
                             std::min(4, height - y), tile);
            const uint64_t block = EncodeEtcBlock(tile);
            for (int i = 0; i < 8; ++i)
                destination[i] = uint8_t(block >> (56 - 8 * i));
        }
}

void DecodeETC2ColorBlock(uint64_t block, uint8_t rgb[48], uint8_t alpha[16], bool punchThrough)
{
    const bool differentialBit = Bits(block, 33, 1) != 0;
    // Punch-through blocks are read as differential whatever bit 33 says, since there the bit
    // tells opaque from non-opaque.
    const bool differential = punchThrough || differentialBit;
    const bool transparent = punchThrough && !differentialBit; // a non-opaque punch-through block
    const bool flip = Bits(block, 32, 1) != 0;
    Rgb base[2];
    if (differential)
    {
        const int r = Bits(block, 59, 5), g = Bits(block, 51, 5), b = Bits(block, 43, 5);
        // The 3-bit deltas are signed.
        const int dr = (Bits(block, 56, 3) ^ 4) - 4, dg = (Bits(block, 48, 3) ^ 4) - 4,
                  db = (Bits(block, 40, 3) ^ 4) - 4;
        // A sum outside 0 to 31 is no colour but a mode switch: base 30 with delta 3 gives 33 and
        // selects the T mode. The tests must run red, green, blue, because a T block's green and
        // blue bits hold other data and could overflow as well.
        if (r + dr < 0 || r + dr > 31)
            return DecodeTMode(block, rgb, alpha, transparent);
        if (g + dg < 0 || g + dg > 31)
            return DecodeHMode(block, rgb, alpha, transparent);
        if (b + db < 0 || b + db > 31)
            return DecodePlanarMode(block, rgb, alpha);
        base[0] = Rgb{Extend5(r), Extend5(g), Extend5(b)};
        base[1] = Rgb{Extend5(r + dr), Extend5(g + dg), Extend5(b + db)};
    }
    else
    {
        base[0] = Rgb{Extend4(Bits(block, 60, 4)), Extend4(Bits(block, 52, 4)), Extend4(Bits(block, 44, 4))};
        base[1] = Rgb{Extend4(Bits(block, 56, 4)), Extend4(Bits(block, 48, 4)), Extend4(Bits(block, 40, 4))};
    }
    const int tables[2] = {Bits(block, 37, 3), Bits(block, 34, 3)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int half = flip ? (y >= 2) : (x >= 2);
            const int index = TexelIndex(block, x, y);
            const int texel = y * 4 + x;
            if (transparent && index == 2)
            {
                WriteTexel(rgb, texel, Rgb{0, 0, 0});
                alpha[texel] = 0;
                continue;
            }
            // Index 0 and 1 add the small and large modifier, 2 and 3 subtract them.
            int modifier = kEtcModifiers[tables[half]][index & 1];
            if (index & 2)
                modifier = -modifier;
            // With index 2 taken by transparency, index 0 gives the plain base colour; 1 and 3
            // still add and subtract the large modifier.
            if (transparent && index == 0)
                modifier = 0;
            WriteTexel(rgb, texel, Offset(base[half], modifier));
            alpha[texel] = 255;
        }
}

void DecodeEACAlphaBlock(uint8_t alpha[16], uint64_t block)
{
    const int base = Bits(block, 56, 8);
    const int multiplier = Bits(block, 52, 4);
    const int* modifiers = kEacModifiers[Bits(block, 48, 4)];
    for (int k = 0; k < 16; ++k)
    {
        // The first texel's index lies highest, in bits 45 to 47, and the last in bits 0 to 2.
        const int index = Bits(block, 45 - 3 * k, 3);
        // Texels run down the columns, so k = 1 is x = 0, y = 1, entry 4. Base 128, multiplier 2,
        // table 0 and index 7 give 128 + 2 * 14 = 156; a multiplier of 0 leaves the base
        // everywhere.
        alpha[(k % 4) * 4 + k / 4] = Clamp255(base + multiplier * modifiers[index]);
    }
}

void DecodeETC2RGBImage(ColorRGBA32* destination, const uint8_t* source, int width, int height, int destinationWidth,
                        int destinationRows)
{
    DecodeETC2Image<DecodeRGBBlock>(destination, source, width, height, 8, destinationWidth, destinationRows);
}

// Blocks are as large as the RGB ones, 8 bytes, because transparency is carried by index 2 instead
// of an alpha block.
void DecodeETC2RGBA1Image(ColorRGBA32* destination, const uint8_t* source, int width, int height, int destinationWidth,
                          int destinationRows)
{
    DecodeETC2Image<DecodeRGBA1Block>(destination, source, width, height, 8, destinationWidth, destinationRows);
}

void DecodeETC2RGBA8Image(ColorRGBA32* destination, const uint8_t* source, int width, int height, int destinationWidth,
                          int destinationRows)
{
    DecodeETC2Image<DecodeRGBA8Block>(destination, source, width, height, 16, destinationWidth, destinationRows);
}
