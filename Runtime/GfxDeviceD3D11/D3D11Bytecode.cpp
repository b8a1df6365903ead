/*
 * Turns the text form of a shader program into bytes and builds small DXBC containers. Decoding
 * picks a profile tag that suits the device's feature level, skips it and joins letter pairs into
 * bytes. The rest works on finished bytecode: it finds the input signature chunk, wraps it in a
 * new header and stamps that with the checksum. Words are read and written byte by byte in
 * little-endian order, so alignment does not matter.
 */
#include "Runtime/GfxDeviceD3D11/D3D11Bytecode.h"
#include <cstring>
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

namespace
{
struct ProgramTag
{
    const char* tag;
    bool level10; // read from feature level 10.0 up, else below it
    // Counted from the start of the text, so the stage letter is included: "s_4_0" has 5
    // characters and skips 6.
    int skip;
    int shaderModel;
};
const ProgramTag kProgramTags[] = {
    {"s_dx11", true, 7, 4},
    {"s_4_0", true, 6, 4},
    {"s_5_0", true, 6, 5},
    {"s_4_0_level_9_1", false, 17, 0},
    {"s_4_0_level_9_3", false, 17, 2},
};

uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteWord(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}
}

int DecodeProgramBytecode(const char* text, int featureLevelIndex, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (text == nullptr)
        return 0;
    const bool level10 = featureLevelIndex >= 3;
    int skip = 0;
    int shaderModel = 0;
    // The tag follows the stage letter ("vs_4_0", "ps_5_0"...); a longer tag of the same start
    // wins ("s_4_0_level_9_1" over "s_4_0").
    size_t matched = 0;
    if (text[0] != '\0')
        for (const ProgramTag& tag : kProgramTags)
        {
            const size_t length = strlen(tag.tag);
            if (tag.level10 == level10 && length > matched && strncmp(text + 1, tag.tag, length) == 0)
            {
                matched = length;
                skip = tag.skip;
                shaderModel = tag.shaderModel;
            }
        }
    const size_t textLength = strlen(text);
    // The limit matters when the text ends right after its tag: "vs_4_0_level_9_1" has 16
    // characters but a skip of 17, which would step over the terminator.
    const char* p = text + (size_t(skip) < textLength ? size_t(skip) : textLength);
    while (*p != '\0')
    {
        if (uint8_t(*p) <= 96)
        {
            ++p;
            continue;
        }
        if (p[1] == '\0')
            break;
        // Each letter gives four bits, the high half first: "ce" is 2 and 4, so 0x24. Only the
        // first letter of a pair is tested as a separator, and a lone letter at the end is
        // dropped.
        bytes.push_back(uint8_t(((p[0] - 'a') & 0xF) << 4 | ((p[1] - 'a') & 0xF)));
        p += 2;
    }
    return shaderModel;
}

void ComputeDXBCChecksum(const uint8_t* data, size_t size, uint8_t checksum[16])
{
    MD5_CTX context;
    MD5_Init(&context);
    const size_t full = size / 64 * 64;
    for (size_t offset = 0; offset < full; offset += 64)
        MD5_Transform(&context, data + offset);
    const size_t rest = size - full;
    const uint32_t bits = uint32_t(size) * 8;
    uint8_t block[64] = {};
    // The length word, the 0x80 mark and the closing word take 9 bytes, so at most 55 data bytes
    // fit beside them in one block. For 100 bytes, 64 go through the loop above and 36 remain: the
    // block starts with 800, the mark lands at byte 40 and the last word is 201.
    if (rest < 56)
    {
        WriteWord(block, bits);
        if (rest > 0)
            memcpy(block + 4, data + full, rest);
        block[4 + rest] = 0x80;
        WriteWord(block + 60, uint32_t(size) * 2 + 1);
        MD5_Transform(&context, block);
    }
    else
    {
        memcpy(block, data + full, rest);
        block[rest] = 0x80;
        MD5_Transform(&context, block);
        // Without this the data of the block just processed would remain in the closing one.
        memset(block, 0, sizeof(block));
        WriteWord(block, bits);
        WriteWord(block + 60, uint32_t(size) * 2 + 1);
        MD5_Transform(&context, block);
    }
    WriteWord(checksum, context.A);
    WriteWord(checksum + 4, context.B);
    WriteWord(checksum + 8, context.C);
    WriteWord(checksum + 12, context.D);
    memset(&context, 0, sizeof(context));
}

bool ExtractInputSignatureContainer(const uint8_t* bytecode, size_t size, std::vector<uint8_t>& container)
{
    container.clear();
    if (bytecode == nullptr || size < 32 || memcmp(bytecode, "DXBC", 4) != 0)
        return false;
    const uint32_t chunkCount = ReadWord(bytecode + 28);
    for (uint32_t i = 0; i < chunkCount && 32 + size_t(i) * 4 + 4 <= size; ++i)
    {
        const uint32_t offset = ReadWord(bytecode + 32 + size_t(i) * 4);
        if (size_t(offset) + 8 > size || memcmp(bytecode + offset, "ISGN", 4) != 0)
            continue;
        const uint32_t chunkSize = ReadWord(bytecode + offset + 4);
        // The check of the offset above guarantees that this subtraction cannot go below zero.
        if (size_t(chunkSize) > size - offset - 8)
            return false;
        const size_t total = 36 + 8 + size_t(chunkSize);
        container.assign(total, 0);
        memcpy(container.data(), "DXBC", 4);
        WriteWord(container.data() + 20, 1);
        WriteWord(container.data() + 24, uint32_t(total));
        WriteWord(container.data() + 28, 1);
        WriteWord(container.data() + 32, 36);
        memcpy(container.data() + 36, bytecode + offset, 8 + size_t(chunkSize));
        // Comes last because it covers the version, size and chunk fields written above.
        ComputeDXBCChecksum(container.data() + 20, total - 20, container.data() + 4);
        return true;
    }
    return false;
}
