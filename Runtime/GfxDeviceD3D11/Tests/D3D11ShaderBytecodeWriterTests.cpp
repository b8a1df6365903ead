/*
 * Builds small shader programs with the bytecode writer and compares the words of the finished
 * container with expected tokens. The writer keeps two programs side by side, one for shader model
 * 4.0 and one for the 9-level feature levels, and each instruction is begun and given its operands
 * separately for each. Finish then packs both with the signatures into a checksummed container,
 * which the tests take apart again through the chunk finder. The container checker is tested as
 * well, on copies that were damaged on purpose.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDeviceD3D11/D3D11ShaderBytecodeWriter.h"

namespace
{
// The index counts words, not bytes. Copying the value out avoids any demand on the pointer's
// alignment.
uint32_t WordAt(const uint8_t* p, size_t index)
{
    uint32_t value;
    memcpy(&value, p + 4 * index, 4);
    return value;
}

std::vector<uint32_t> ChunkWords(const std::vector<uint8_t>& container, const char code[4])
{
    size_t size = 0;
    const uint8_t* data = FindDXBCChunk(container.data(), container.size(), code, size);
    // A fatal assertion can't be used in a function that returns a value, so a missing chunk is
    // reported here and gives an empty list.
    EXPECT_NE(nullptr, data) << std::string(code, 4);
    std::vector<uint32_t> words(data != nullptr ? size / 4 : 0);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = WordAt(data, i);
    return words;
}

bool Contains(const std::vector<uint32_t>& words, const std::vector<uint32_t>& run)
{
    // The run has to be contiguous and in order, so a match covers an instruction together with
    // its operands.
    return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

// A pixel program that passes its colour input through: no temporaries.
std::vector<uint8_t> PassThroughPixelProgram()
{
    ShaderBytecodeWriter writer(4, 0, kShaderProgramPixel);
    writer.DeclareOutput("SV_Target", 0, 0, 15);
    writer.DeclareInput("COLOR", 0, 0, 15);
    // Operands go to the instruction begun last in their own program: AddSource feeds the 4.0 one,
    // AddLevel9Source the 9-level one.
    writer.BeginInstruction(kOp4Mov);
    writer.AddDestination('o', 0, 15);
    writer.AddSource('v', 0);
    writer.BeginLevel9Instruction(kOp9Mov);
    writer.AddLevel9Destination('o', 0, 15);
    writer.AddLevel9Source('v', 0);
    // Each program needs its own terminator, a return in the 4.0 program and the end token in the
    // 9-level one.
    writer.BeginInstruction(kOp4Ret);
    writer.BeginLevel9Instruction(kOp9End);
    return writer.Finish();
}
}

TEST(D3D11ShaderBytecodeWriter, ContainerHoldsSignaturesBothProgramsAndItsChecksum)
{
    const std::vector<uint8_t> container = PassThroughPixelProgram();
    std::string error;
    EXPECT_TRUE(CheckDXBCContainer(container.data(), container.size(), error)) << error;
    // The loop below reads four entries of the offset table, which follows the count at word 8, so
    // a different count has to stop the test.
    ASSERT_EQ(4u, WordAt(container.data(), 7)); // chunk count
    const char* const order[4] = {"ISGN", "OSGN", "SHDR", "Aon9"};
    // Table entries are byte offsets from the start of the container, and each leads to the
    // chunk's four-letter code.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0, memcmp(container.data() + WordAt(container.data(), 8 + i), order[i], 4)) << order[i];

    // Signatures: one element each, padded to 4 bytes with 0xAB; outputs mark the unwritten
    // components.
    const std::vector<uint32_t> isgn = ChunkWords(container, "ISGN");
    // Two header words and one 24-byte element make 32 bytes, or 8 words. The name comes straight
    // after them, which is why it is read at byte 32 below.
    ASSERT_GE(isgn.size(), 8u);
    EXPECT_EQ(1u, isgn[0]);
    EXPECT_EQ(8u, isgn[1]);
    size_t size = 0;
    const uint8_t* isgnBytes = FindDXBCChunk(container.data(), container.size(), "ISGN", size);
    EXPECT_EQ(0u, size % 4);
    EXPECT_STREQ("COLOR", reinterpret_cast<const char*>(isgnBytes + 32));
    EXPECT_EQ(0xAB, isgnBytes[size - 1]); // "COLOR\0" ends two bytes short of a word
    // The element starts at byte 8. Its byte 20 holds the components that exist and byte 21 those
    // the program reads; 15 means all four. For an output, byte 21 lists what is never written, so
    // a full write gives 0.
    EXPECT_EQ(15, isgnBytes[8 + 20]);
    EXPECT_EQ(15, isgnBytes[8 + 21]);
    const uint8_t* osgnBytes = FindDXBCChunk(container.data(), container.size(), "OSGN", size);
    EXPECT_EQ(0, osgnBytes[8 + 21]);

    // The 4.0 program: pixel version, its length, no temporaries declared, a linear input.
    const std::vector<uint32_t> shdr = ChunkWords(container, "SHDR");
    EXPECT_EQ(0x40u, shdr[0]);
    // The length counts words and includes the version and length words themselves.
    EXPECT_EQ(shdr.size(), shdr[1]);
    // This word opens the declaration of temporaries, which the saturation test finds followed by
    // their number. A program without temporaries must leave it out altogether.
    for (uint32_t word : shdr)
        EXPECT_NE(0x02000068u, word);
    EXPECT_TRUE(Contains(shdr, {0x03001062u, 0x001010F2u, 0u}));
    // The 9-level program ends with the end token.
    const std::vector<uint32_t> aon9 = ChunkWords(container, "Aon9");
    EXPECT_EQ(0xFFFFu, aon9.back());
}

TEST(D3D11ShaderBytecodeWriter, OwnReaderRefusesDamagedContainers)
{
    const std::vector<uint8_t> whole = PassThroughPixelProgram();
    struct Case
    {
        const char* name;
        size_t offset; // byte changed, or the length kept when truncating
        bool truncate;
        const char* error;
    };
    const Case cases[] = {
        {"a byte of the program changed", whole.size() - 8, false, "checksum mismatch"},
        {"a checksum byte changed", 4, false, "checksum mismatch"},
        {"the magic changed", 0, false, "not a DXBC container"},
        {"cut short", whole.size() - 4, true, "size field"},
        {"shorter than a header", 16, true, "not a DXBC container"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = whole;
        // The shortened copy would fail the checksum too, but the expected message is about the
        // size field, so the length must be compared first. Flipping one bit in the other branch
        // always changes the byte, whatever it held.
        if (c.truncate)
            bytes.resize(c.offset);
        else
            bytes[c.offset] ^= 0x40;
        std::string error;
        EXPECT_FALSE(CheckDXBCContainer(bytes.data(), bytes.size(), error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
    size_t size = 0;
    // Long enough to hold a header, but with a wrong fourth letter. The finder returns null for
    // this as well as for a valid container that lacks the requested chunk.
    const uint8_t notContainer[40] = {'D', 'X', 'B', 'X'};
    EXPECT_EQ(nullptr, FindDXBCChunk(notContainer, sizeof(notContainer), "ISGN", size));
    EXPECT_EQ(nullptr, FindDXBCChunk(whole.data(), whole.size(), "RDEF", size));
}

// Equal constants share a register only if all four components match: (1, 2, 3, 5) gets a new one,
// and asking for (1, 2, 3, 4) again gives back 65. Numbering starts at 65 in vertex programs and
// at 10 in pixel programs.
TEST(D3D11ShaderBytecodeWriter, Level9ConstantsAreSharedAndNumberedPerProgramType)
{
    ShaderBytecodeWriter vertex(4, 0, kShaderProgramVertex);
    EXPECT_EQ(65, vertex.DefineLevel9Constant(1, 2, 3, 4));
    EXPECT_EQ(66, vertex.DefineLevel9Constant(1, 2, 3, 5));
    EXPECT_EQ(65, vertex.DefineLevel9Constant(1, 2, 3, 4));
    ShaderBytecodeWriter pixel(4, 0, kShaderProgramPixel);
    EXPECT_EQ(10, pixel.DefineLevel9Constant(0, 0, 0, 0));
    EXPECT_EQ(10, pixel.DefineLevel9Constant(0, 0, 0, 0));
}

TEST(D3D11ShaderBytecodeWriter, SaturationIsAModifierInPixelProgramsAndMaxMinInVertexPrograms)
{
    for (int type : {kShaderProgramVertex, kShaderProgramPixel})
    {
        SCOPED_TRACE(type == kShaderProgramVertex ? "vertex" : "pixel");
        ShaderBytecodeWriter writer(4, 0, type);
        writer.DeclareOutput(type == kShaderProgramVertex ? "SV_POSITION" : "SV_Target", 0, 0, 15);
        writer.BeginInstruction(kOp4Mov, true);
        writer.AddDestination('o', 0, 15);
        writer.AddSource('r', 2);
        // The last argument names a scratch register for the case where saturation takes several
        // instructions. Only the vertex program below uses r7.
        writer.BeginLevel9Instruction(kOp9Mov, true, 7);
        writer.AddLevel9Destination('o', 0, 15);
        writer.AddLevel9Source('r', 2);
        writer.BeginInstruction(kOp4Ret);
        writer.BeginLevel9Instruction(kOp9End);
        // The count is the highest register used plus one: r2 gives 3. The 9-level scratch
        // register r7 doesn't raise it.
        EXPECT_EQ(3, writer.GetTemporaryCount());
        const std::vector<uint8_t> container = writer.Finish();
        const std::vector<uint32_t> shdr = ChunkWords(container, "SHDR");
        EXPECT_TRUE(Contains(shdr, {0x02000068u, 3u}));
        EXPECT_TRUE(Contains(shdr, {0x05002036u})); // mov_sat, 5 tokens
        const std::vector<uint32_t> aon9 = ChunkWords(container, "Aon9");
        // Counting whole tokens shows that the clamp is written exactly once, and in the pixel
        // program not at all.
        int maxCount = 0, minCount = 0;
        for (uint32_t word : aon9)
        {
            maxCount += word == 0x0300000Bu;
            minCount += word == 0x0300000Au;
        }
        if (type == kShaderProgramVertex)
        {
            // mov r7, r2; max r7, r7, c65.x; min oPos, r7, c65.y.
            EXPECT_TRUE(Contains(aon9, {0x02000001u, 0x800F0007u, 0x80E40002u}));
            EXPECT_EQ(1, maxCount);
            EXPECT_EQ(1, minCount);
            // Defines c65 as (0, 1, 0, 0), with 0x3F800000 being 1.0 as a float. The max uses x as
            // the lower limit and the min uses y as the upper: 1.5 stays 1.5 after the max and
            // becomes 1, while -0.5 becomes 0 at once.
            EXPECT_TRUE(Contains(aon9, {0x05000051u, 0xA00F0041u, 0u, 0x3F800000u, 0u, 0u}));
        }
        else
        {
            // mov_sat oC0, r2.
            EXPECT_TRUE(Contains(aon9, {0x02000001u, 0x801F0800u, 0x80E40002u}));
            EXPECT_EQ(0, maxCount + minCount);
        }
    }
}

TEST(D3D11ShaderBytecodeWriter, OperandsFollowTheTokenRules)
{
    ShaderBytecodeWriter writer(4, 0, kShaderProgramPixel);
    struct Case
    {
        const char* name;
        uint32_t opcode;
        uint8_t mask;
        char letter;
        int index;
        uint8_t swizzle;
        bool negate;
        std::vector<uint32_t> expected; // the source's tokens
    };
    // A swizzle holds two bits per component and sits four bits up in the token: 0x1B gives 0x1B0,
    // plus 6 for the operand form. A single written component with a replicated swizzle uses the
    // shorter select form, 0x2A for z. For dp3 the unused fourth selector is cleared, turning 0xE4
    // into 0x24. The constant's index packs two numbers, 2 in the upper half and 5 in the lower,
    // which become separate words.
    const Case cases[] = {
        {"swizzle", kOp4Mov, 15, 'r', 1, 0x1B, false, {0x001001B6u, 1u}},
        {"one component, replicated", kOp4Mov, 1, 'r', 1, kSwizzleZZZZ, false, {0x0010002Au, 1u}},
        {"one component, mixed", kOp4Mov, 1, 'r', 1, 0x1B, false, {0x001001B6u, 1u}},
        {"dp3 drops w", kOp4Dp3, 1, 'r', 1, kSwizzleXYZW, false, {0x00100246u, 1u}},
        {"negated constant", kOp4Mov, 15, 'c', 0x00020005, kSwizzleXYZW, true, {0x80208E46u, 0x41u, 2u, 5u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writer.BeginInstruction(c.opcode);
        writer.AddDestination('r', 0, c.mask);
        writer.AddSource(c.letter, c.index, c.swizzle, c.negate);
    }
    // The tested register is only read, yet it is passed as a destination: mask 2 picks y, and the
    // writer turns it into a select operand.
    writer.BeginInstruction(kOp4Discard);
    writer.AddDestination('r', 3, 2);
    const std::vector<uint32_t> shdr = ChunkWords(writer.Finish(), "SHDR");
    for (const Case& c : cases)
    {
        // The top byte is the instruction's length in words: one for the opcode, two for the
        // destination and the rest for the source. The negated constant has four source words, so
        // its length is 7.
        std::vector<uint32_t> run = {c.opcode | uint32_t(3 + c.expected.size()) << 24};
        // The write mask sits four bits up, so mask 15 gives 0x001000F2 and mask 1 gives
        // 0x00100012. The next word is the register number, 0.
        run.push_back(0x00100002u | uint32_t(c.mask) << 4);
        run.push_back(0);
        run.insert(run.end(), c.expected.begin(), c.expected.end());
        EXPECT_TRUE(Contains(shdr, run)) << c.name;
    }
    // discard_nz r3.y: the test bit, select-1 on y.
    EXPECT_TRUE(Contains(shdr, {0x0304000Du, 0x0010001Au, 3u}));
}

// The return maps to the same 0xFFFF that ends the 9-level program. Movc has no single counterpart
// and gives all ones, so a caller has to check for that value before writing it as an opcode.
TEST(D3D11ShaderBytecodeWriter, Level9OpcodesMirrorTheirShaderModel4Opcodes)
{
    const uint32_t pairs[][2] = {
        {kOp4Add, 2},  {kOp4Discard, 65}, {kOp4Dp3, 8}, {kOp4Dp4, 9},     {kOp4Exp, 14}, {kOp4Ge, 13},
        {kOp4Log, 15}, {kOp4Lt, 12},      {kOp4Mad, 4}, {kOp4Min, 10},    {kOp4Max, 11}, {kOp4Mov, 1},
        {kOp4Mul, 5},  {kOp4Ret, 0xFFFF}, {kOp4Rsq, 7}, {kOp4Sample, 66}, {kOp4Rcp, 6},  {kOp4Movc, 0xFFFFFFFFu}};
    for (const auto& pair : pairs)
        EXPECT_EQ(pair[1], GetLevel9Opcode(pair[0])) << pair[0];
}
