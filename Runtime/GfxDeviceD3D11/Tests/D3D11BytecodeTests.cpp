/*
 * Checks three steps that Direct3D 11 shader bytes go through: text decoded into bytes, an input
 * signature copied out of one container into a new one, and the checksum a container carries. Each
 * test builds its own input by hand and shares no state with the others. The container test
 * recomputes the checksum with the same function the last test exercises, so it settles where the
 * checksum sits and which bytes it covers.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDeviceD3D11/D3D11Bytecode.h"

TEST(D3D11Bytecode, DecodesProgramTextsByTagAndFeatureLevel)
{
    struct Case
    {
        const char* text;
        int levelIndex;
        int shaderModel;
        std::vector<uint8_t> bytes;
    };
    // Two letters make one byte, high half first, with 'a' as 0 and 'p' as 15, so "bcde" gives
    // 0x12, 0x34. Only the low four bits of a character's distance from 'a' count: in the level-9
    // tag read at index 3, "ve" gives 0x54 because 'v' is 21 (0x15), and "l_" gives 0xbe because
    // '_' lies two below 'a'.
    const Case cases[] = {
        {"vs_5_0\nab cd", 5, 5, {0x01, 0x23}},
        {"ps_4_0 pp\n aa", 3, 4, {0xFF, 0x00}},
        {"vs_dx11 bc", 5, 4, {0x12}},
        {"vs_4_0_level_9_3 bcde", 2, 2, {0x12, 0x34}},
        {"ps_4_0_level_9_1 ab", 0, 0, {0x01}},
        // A level-9 profile on a 10.0 device is read as "s_4_0": its tag letters become bytes.
        {"vs_4_0_level_9_3 ab", 3, 4, {0xb4, 0x54, 0xbe, 0x01}},
        // A tag the level does not know: nothing skipped, shader model 0.
        {"xx", 5, 0, {0x77}},
        {"", 5, 0, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(c.shaderModel, DecodeProgramBytecode(c.text, c.levelIndex, bytes)) << c.text;
        EXPECT_EQ(c.bytes, bytes) << c.text;
    }
}

TEST(D3D11Bytecode, InputSignatureContainerHoldsTheOneChunk)
{
    // A container with an "OSGN" chunk (4 bytes) and an "ISGN" chunk (8 bytes).
    std::vector<uint8_t> shader(32 + 8 + 12 + 16, 0);
    const auto word = [&](size_t at, uint32_t value) { memcpy(shader.data() + at, &value, 4); };
    memcpy(shader.data(), "DXBC", 4);
    word(24, uint32_t(shader.size()));
    word(28, 2);
    // Two 4-byte offsets follow the 32-byte header, so the first chunk starts at 40. Its 8-byte
    // head and 4 bytes of data put the second at 52, whose 8 + 8 bytes end at 68, the full size.
    word(32, 40);
    word(36, 52);
    memcpy(shader.data() + 40, "OSGN", 4);
    word(44, 4);
    memcpy(shader.data() + 52, "ISGN", 4);
    word(56, 8);
    for (int i = 0; i < 8; ++i)
        shader[60 + size_t(i)] = uint8_t(i + 1);

    std::vector<uint8_t> container;
    ASSERT_TRUE(ExtractInputSignatureContainer(shader.data(), shader.size(), container));
    // The header and a single offset take 36 bytes; the chunk's head and data take 16.
    ASSERT_EQ(36u + 16u, container.size());
    EXPECT_EQ(0, memcmp(container.data(), "DXBC", 4));
    uint32_t words[4];
    memcpy(words, container.data() + 20, 16);
    EXPECT_EQ(1u, words[0]) << "version";
    EXPECT_EQ(52u, words[1]) << "total size";
    EXPECT_EQ(1u, words[2]) << "chunk count";
    EXPECT_EQ(36u, words[3]) << "chunk offset";
    EXPECT_EQ(0, memcmp(container.data() + 36, shader.data() + 52, 16)) << "the chunk copied whole";
    uint8_t checksum[16];
    // The checksum occupies bytes 4 to 19 and covers everything from byte 20 on, so it has to be
    // computed after the sizes and offsets are in place.
    ComputeDXBCChecksum(container.data() + 20, container.size() - 20, checksum);
    EXPECT_EQ(0, memcmp(checksum, container.data() + 4, 16));

    shader[52] = 'X'; // no "ISGN" chunk left
    EXPECT_FALSE(ExtractInputSignatureContainer(shader.data(), shader.size(), container));
    // The vector still held the earlier result, so a failed call has to clear it.
    EXPECT_TRUE(container.empty());
    const uint8_t notAContainer[40] = {'D', 'X', 'B', 'X'};
    EXPECT_FALSE(ExtractInputSignatureContainer(notAContainer, sizeof(notAContainer), container));
    word(56, 1000); // a chunk running past the end
    // With the code restored, the chunk is found again and only its size of 1000 can make the call
    // fail.
    shader[52] = 'I';
    EXPECT_FALSE(ExtractInputSignatureContainer(shader.data(), shader.size(), container));
}

TEST(D3D11Bytecode, ChecksumDependsOnEveryByteAndTheLength)
{
    // Inputs around the one- and two-block endings (55, 56 and 60 bytes) and an empty one all
    // differ from each other and from a one-byte change.
    std::vector<std::vector<uint8_t>> inputs = {{},
                                                std::vector<uint8_t>(55, 7),
                                                std::vector<uint8_t>(56, 7),
                                                std::vector<uint8_t>(60, 7),
                                                std::vector<uint8_t>(64, 7),
                                                std::vector<uint8_t>(130, 7)};
    std::vector<uint8_t> changed(60, 7);
    changed[59] = 8;
    inputs.push_back(changed);
    std::vector<std::vector<uint8_t>> sums;
    for (const std::vector<uint8_t>& input : inputs)
    {
        uint8_t sum[16];
        ComputeDXBCChecksum(input.data(), input.size(), sum);
        // Each sum is compared with those before it and stored only afterwards, so it never meets
        // itself.
        for (const std::vector<uint8_t>& other : sums)
            EXPECT_NE(other, std::vector<uint8_t>(sum, sum + 16)) << input.size() << " bytes";
        sums.emplace_back(sum, sum + 16);
    }
}
