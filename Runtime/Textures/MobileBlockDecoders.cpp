/*
 * Decodes ATC colour blocks and whole PVRTC images into 32-bit colours in software. An ATC block
 * stands alone: its palette is built and its indices pick from it. PVRTC needs the whole image at
 * once, because a texel mixes colours of the four nearest blocks. A first pass therefore unpacks
 * block colours and modulation weights into image-wide arrays, a second fills in the weights that
 * 2-bit blocks leave out, and a last one blends. The arrays have the stored size, while the last
 * pass writes just width x height texels.
 */
#include "Runtime/Textures/MobileBlockDecoders.h"
#include <algorithm>
#include <vector>

namespace
{
// Put together byte by byte, so the result does not depend on the host's byte order or on the
// alignment of the pointer.
uint32_t LoadLittle32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// Repeats the top bits in the low ones so that both ends of the range are exact: 31 gives 248 | 7
// = 255, 16 gives 128 | 4 = 132 and 0 stays 0.
int Expand5(int value) { return (value << 3) | (value >> 2); }
// The same for six bits: 63 gives 252 | 3 = 255.
int Expand6(int value) { return (value << 2) | (value >> 4); }

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// A PVRTC block colour as 8-bit channels.
struct BlockColor
{
    int r, g, b, a;
};

// The first colour of a block's colour word (its bit 0 is the block's modulation mode).
BlockColor UnpackColorA(uint32_t word)
{
    const uint32_t d = word & 0xFFFF;
    // The top bit marks an opaque colour. Bit 0 belongs to the mode, so blue has four bits here
    // and its top bit is repeated as the fifth: 0x1E becomes 31, which expands to 255.
    if (d & 0x8000)
        return {Expand5(int((d >> 10) & 0x1F)), Expand5(int((d >> 5) & 0x1F)),
                Expand5(int((d & 0x1E) | ((d & 0x1E) >> 4))), 255};
    // Four-bit channels repeat their top bit and the three-bit blue its top two, so a full channel
    // still reaches 31. Alpha has three bits placed above a zero bit, so it runs from 0 to 14 * 17
    // = 238 in steps of 34.
    return {Expand5(int(((d >> 7) & 0x1E) | ((d >> 11) & 1))), Expand5(int(((d >> 3) & 0x1E) | ((d >> 7) & 1))),
            Expand5(int(((d << 1) & 0x1C) | ((d >> 2) & 3))), int((d >> 11) & 0xE) * 17};
}

// The second colour fills the upper half of the word and shares no bit with the mode, so its blue
// keeps one bit more than the first colour's in both layouts.
BlockColor UnpackColorB(uint32_t word)
{
    const uint32_t d = word >> 16;
    if (d & 0x8000)
        return {Expand5(int((d >> 10) & 0x1F)), Expand5(int((d >> 5) & 0x1F)), Expand5(int(d & 0x1F)), 255};
    return {Expand5(int(((d >> 7) & 0x1E) | ((d >> 11) & 1))), Expand5(int(((d >> 3) & 0x1E) | ((d >> 7) & 1))),
            Expand5(int(((d << 1) & 0x1E) | ((d >> 3) & 1))), int((d >> 11) & 0xE) * 17};
}

// The block's place in the stored order: the bits of the row and column interleaved (the row's
// in the lower place) as far as the smaller dimension goes, the larger one's remaining bits above.
size_t TwiddledIndex(int blocksDown, int blocksAcross, int row, int column)
{
    // For 2 rows of 4 blocks, row 1 and column 3 give bit 0 from the row, bit 1 from the column
    // and then the column's remaining 1 shifted by two: 1 + 2 + 4 = 7.
    const int smaller = std::min(blocksDown, blocksAcross);
    size_t twiddled = 0;
    int shift = 0;
    for (int bit = 1; bit < smaller; bit <<= 1, ++shift)
    {
        if (row & bit)
            twiddled |= size_t(1) << (2 * shift);
        if (column & bit)
            twiddled |= size_t(1) << (2 * shift + 1);
    }
    // With equal sides no bits remain and this is zero.
    const int rest = (blocksDown < blocksAcross ? column : row) >> shift;
    return twiddled | (size_t(rest) << (2 * shift));
}

// The modulation values of a 2-bit block in its interpolated mode, read from the stored texels.
constexpr int kStoredWeights[4] = {0, 3, 5, 8};
// How a texel's weight comes about: read straight from the block, or averaged from all four
// neighbours, from left and right, or from above and below. Blocks of 4 bits a texel stay direct,
// since their mode bit only changes how a value maps to a weight.
enum
{
    kModulationDirect,
    kModulationAverageAll,
    kModulationAverageAcross,
    kModulationAverageDown
};
} // namespace

void DecodeATCColorBlock(const uint8_t* block, ColorRGBA32* out, int pitch)
{
    const uint32_t c0 = uint32_t(block[0]) | (uint32_t(block[1]) << 8);
    const uint32_t c1 = uint32_t(block[2]) | (uint32_t(block[3]) << 8);
    const int first[3] = {Expand5(int((c0 >> 10) & 0x1F)), Expand5(int((c0 >> 5) & 0x1F)), Expand5(int(c0 & 0x1F))};
    const int second[3] = {Expand5(int((c1 >> 11) & 0x1F)), Expand6(int((c1 >> 5) & 0x3F)), Expand5(int(c1 & 0x1F))};
    int palette[4][3];
    for (int channel = 0; channel < 3; ++channel)
    {
        const int a = first[channel], b = second[channel];
        if (c0 & 0x8000)
        {
            palette[0][channel] = 0;
            // Clamped because the second endpoint can outweigh the first: a = 10 and b = 100 would
            // give 10 - 25 = -15.
            palette[1][channel] = std::max(0, a - b / 4);
            palette[2][channel] = a;
        }
        else
        {
            palette[0][channel] = a;
            // Integer division rounds down: a = 255 and b = 0 give 159 here and 95 in the next
            // entry.
            palette[1][channel] = (5 * a + 3 * b) / 8;
            palette[2][channel] = (3 * a + 5 * b) / 8;
        }
        palette[3][channel] = b;
    }
    const uint32_t indices = LoadLittle32(block + 4);
    // Indices run row by row from the lowest bits: texel 5 takes bits 10 and 11 and lands at
    // out[pitch + 1].
    for (int texel = 0; texel < 16; ++texel)
    {
        const int* colour = palette[(indices >> (2 * texel)) & 3];
        out[(texel / 4) * pitch + texel % 4] =
            ColorRGBA32(uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), 255);
    }
}

bool DecodePVRTCImage(const uint8_t* source, int width, int height, bool twoBits, int destinationWidth,
                      ColorRGBA32* destination)
{
    const int blockWidth = twoBits ? 8 : 4, blockHeight = 4;
    // Levels below the smallest stored size are stored at that size.
    const int storedWidth = std::max(width, twoBits ? 16 : 8), storedHeight = std::max(height, 8);
    // The stored size is tested, not the requested one: with 4 bits a texel a width of 6 passes
    // because it is stored as 8, while 12 is refused. The block order and the wrapping below rely
    // on it.
    if (source == nullptr || width <= 0 || height <= 0 || !IsPowerOfTwo(storedWidth) || !IsPowerOfTwo(storedHeight))
        return false;
    const int blocksAcross = storedWidth / blockWidth, blocksDown = storedHeight / blockHeight;
    const size_t texels = size_t(storedWidth) * size_t(storedHeight);

    // Every texel's modulation weight (0 colour A .. 8 colour B), whether its alpha is punched
    // out, and how a 2-bit interpolated block finds the weights it does not store.
    std::vector<uint8_t> weights(texels), punched(texels), modes(texels);
    std::vector<BlockColor> colorsA(size_t(blocksAcross) * size_t(blocksDown));
    std::vector<BlockColor> colorsB(colorsA.size());
    for (int by = 0; by < blocksDown; ++by)
    {
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            // A block is 8 bytes, the modulation word first and the colour word after it. The
            // source must hold blocksAcross * blocksDown such blocks; its length is not known
            // here.
            const uint8_t* block = source + 8 * TwiddledIndex(blocksDown, blocksAcross, by, bx);
            uint32_t modulation = LoadLittle32(block);
            const uint32_t colours = LoadLittle32(block + 4);
            colorsA[size_t(by) * size_t(blocksAcross) + size_t(bx)] = UnpackColorA(colours);
            colorsB[size_t(by) * size_t(blocksAcross) + size_t(bx)] = UnpackColorB(colours);
            const bool modeBit = (colours & 1) != 0;
            int mode = kModulationDirect;
            if (twoBits && modeBit)
            {
                // The first stored texel's low bit and the eleventh's say which neighbours fill
                // the texels between the stored ones; the bits they lend are taken from their
                // neighbours.
                mode = kModulationAverageAll;
                if (modulation & 1)
                {
                    // Bit 20 has to be read as the direction before the next line overwrites it
                    // with bit 21. The texel that lent it then holds 0 or 3, a weight of 0 or 8.
                    mode = (modulation & (1u << 20)) ? kModulationAverageDown : kModulationAverageAcross;
                    modulation = (modulation & (1u << 21)) ? modulation | (1u << 20) : modulation & ~(1u << 20);
                }
                modulation = (modulation & 2) ? modulation | 1 : modulation & ~1u;
            }
            for (int y = 0; y < blockHeight; ++y)
            {
                for (int x = 0; x < blockWidth; ++x)
                {
                    const size_t at = size_t(by * blockHeight + y) * size_t(storedWidth) + size_t(bx * blockWidth + x);
                    // Kept per texel because the second pass walks the image without regard to
                    // blocks.
                    modes[at] = uint8_t(mode);
                    if (!twoBits)
                    {
                        const int value = int(modulation >> (2 * (y * 4 + x))) & 3;
                        // With the mode bit set the weights are 0, 4, 4 and 8, and value 2 also
                        // clears the alpha; otherwise they are 0, 3, 5 and 8.
                        weights[at] = uint8_t(modeBit ? (value == 0 ? 0 : value == 3 ? 8 : 4) : kStoredWeights[value]);
                        punched[at] = modeBit && value == 2;
                    }
                    else if (mode == kModulationDirect)
                        weights[at] = ((modulation >> (y * 8 + x)) & 1) ? 8 : 0;
                    else if (((x ^ y) & 1) == 0)
                    {
                        // A block stores 16 of its 32 weights in a checkerboard, taken in row
                        // order from the low bits. The others stay zero until the second pass.
                        weights[at] = uint8_t(kStoredWeights[modulation & 3]);
                        modulation >>= 2;
                    }
                }
            }
        }
    }
    if (twoBits)
    {
        // The texels between the stored ones average their stored neighbours (wrapping at the
        // image's edges).
        auto weightAt = [&](int x, int y) {
            // Adding the size first keeps the remainder positive: x = -1 in a width of 16 becomes
            // 15.
            x = (x + storedWidth) % storedWidth;
            y = (y + storedHeight) % storedHeight;
            return int(weights[size_t(y) * size_t(storedWidth) + size_t(x)]);
        };
        std::vector<uint8_t> filled = weights;
        for (int y = 0; y < storedHeight; ++y)
        {
            for (int x = 0; x < storedWidth; ++x)
            {
                const size_t at = size_t(y) * size_t(storedWidth) + size_t(x);
                // Block sides are even, so the parity of image coordinates equals the parity
                // inside the block used above.
                if (modes[at] == kModulationDirect || ((x ^ y) & 1) == 0)
                    continue;
                // The four neighbours have the other parity, so the first pass has written their
                // weights whatever the mode of the block they lie in.
                const int left = weightAt(x - 1, y), right = weightAt(x + 1, y);
                const int up = weightAt(x, y - 1), down = weightAt(x, y + 1);
                // The added 2 rounds to nearest: neighbours 8, 8, 3 and 0 sum to 19 and give 21 /
                // 4 = 5.
                if (modes[at] == kModulationAverageAll)
                    filled[at] = uint8_t((left + right + up + down + 2) / 4);
                else if (modes[at] == kModulationAverageAcross)
                    filled[at] = uint8_t((left + right + 1) / 2);
                else
                    filled[at] = uint8_t((up + down + 1) / 2);
            }
        }
        weights.swap(filled);
    }

    // The two colour images stretched between the block centres, then mixed texel by texel.
    const int totalWeight = blockWidth * blockHeight * 8;
    for (int y = 0; y < height; ++y)
    {
        const int fromCentreY = y - blockHeight / 2 + storedHeight; // kept positive for the wrap
        // With a stored height of 8, y = 0 gives 6: row0 is 1, the last row, row1 wraps to 0 and
        // fy = 2 mixes them evenly. At y = 2 fy is 0 and row 0 counts alone.
        const int row0 = (fromCentreY / blockHeight) % blocksDown, row1 = (row0 + 1) % blocksDown;
        const int fy = fromCentreY % blockHeight;
        for (int x = 0; x < width; ++x)
        {
            const int fromCentreX = x - blockWidth / 2 + storedWidth;
            const int column0 = (fromCentreX / blockWidth) % blocksAcross, column1 = (column0 + 1) % blocksAcross;
            const int fx = fromCentreX % blockWidth;
            const size_t corners[4] = {size_t(row0) * size_t(blocksAcross) + size_t(column0),
                                       size_t(row0) * size_t(blocksAcross) + size_t(column1),
                                       size_t(row1) * size_t(blocksAcross) + size_t(column0),
                                       size_t(row1) * size_t(blocksAcross) + size_t(column1)};
            const int cornerWeights[4] = {(blockWidth - fx) * (blockHeight - fy), fx * (blockHeight - fy),
                                          (blockWidth - fx) * fy, fx * fy};
            int a[4] = {}, b[4] = {};
            for (int corner = 0; corner < 4; ++corner)
            {
                const BlockColor& ca = colorsA[corners[corner]];
                const BlockColor& cb = colorsB[corners[corner]];
                const int w = cornerWeights[corner];
                a[0] += w * ca.r, a[1] += w * ca.g, a[2] += w * ca.b, a[3] += w * ca.a;
                b[0] += w * cb.r, b[1] += w * cb.g, b[2] += w * cb.b, b[3] += w * cb.a;
            }
            // The weights are indexed by the stored width, the destination by its own pitch.
            const size_t at = size_t(y) * size_t(storedWidth) + size_t(x);
            const int m = weights[at];
            int channels[4];
            // Half the total is added to round: corner averages of 100 and 200 with m = 3 give
            // (8000 + 9600 + 64) / 128 = 138.
            for (int c = 0; c < 4; ++c)
                channels[c] = (a[c] * (8 - m) + b[c] * m + totalWeight / 2) / totalWeight;
            // Done after the mix, so the texel keeps its blended colour and loses just its alpha.
            if (punched[at])
                channels[3] = 0;
            destination[size_t(y) * size_t(destinationWidth) + size_t(x)] =
                ColorRGBA32(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]), uint8_t(channels[3]));
        }
    }
    return true;
}
