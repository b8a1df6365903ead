/*
 * Checks how a fixed-function state key is ordered, how vertex channels fill it in, and which
 * shader programs are generated from it. The generator tests hand a key to the vertex generator,
 * the pixel generator or both, and look at the result from two sides: the bytecode, through its
 * signature and program chunks, and the list of built-in vectors with their places in a constant
 * buffer. The helpers reduce both sides to plain containers, so that a case can state its
 * expectation as a list of names or a set of numbers.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDeviceD3D11/D3D11FixedFunction.h"
#include "Runtime/GfxDeviceD3D11/D3D11ShaderBytecodeWriter.h"

namespace
{
FixedFunctionKey TwoStageKey()
{
    FixedFunctionKey key;
    // Only stages 0 and 1 count with this value. The ordering test relies on that when it changes
    // combiners 2 and 3 and expects no difference.
    key.stageCount = 2;
    key.colorCombiners[0] = key.alphaCombiners[0] = 0x01010103u;
    key.colorCombiners[1] = key.alphaCombiners[1] = 0x01000001u;
    return key;
}

// The semantic names of a signature chunk, in order.
std::vector<std::string> SignatureNames(const std::vector<uint8_t>& container, const char code[4])
{
    size_t size = 0;
    // A missing chunk gives an empty list, so a comparison with expected names fails instead of
    // reading through a null pointer.
    const uint8_t* data = FindDXBCChunk(container.data(), container.size(), code, size);
    std::vector<std::string> names;
    if (data == nullptr)
        return names;
    uint32_t count, nameOffset;
    memcpy(&count, data, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The chunk starts with the element count, and its 24-byte elements begin at byte 8. The
        // first word of each is the name's offset from the start of the chunk data, not from the
        // container: element 1 is read at 8 + 24 = 32.
        memcpy(&nameOffset, data + 8 + 24 * i, 4);
        names.push_back(reinterpret_cast<const char*>(data + nameOffset));
    }
    return names;
}

std::set<int> BoundVectors(const FixedFunctionStageProgram& program)
{
    // A set drops order and repeats, so the tests fix which vectors are bound but not the sequence
    // the generator lists them in.
    std::set<int> vectors;
    for (const FixedFunctionBinding& binding : program.bindings)
        vectors.insert(binding.vector);
    return vectors;
}
}

// Keys that compare equal here can share one generated program, so a field that doesn't affect the
// code must not take part in the order, and a field that does must.
TEST(D3D11FixedFunctionKey, OrderIgnoresStageFlagsAndUnusedStages)
{
    struct Case
    {
        const char* name;
        void (*change)(FixedFunctionKey&);
        bool same;
    };
    const Case cases[] = {
        {"stage flags", [](FixedFunctionKey& k) { k.stageFlags = 3; }, true},
        {"combiner of stage 3 while two are used", [](FixedFunctionKey& k) { k.colorCombiners[3] = 7; }, true},
        {"alpha combiner of stage 2 while two are used", [](FixedFunctionKey& k) { k.alphaCombiners[2] = 7; }, true},
        {"combiner of stage 1", [](FixedFunctionKey& k) { k.colorCombiners[1] = 7; }, false},
        {"lighting", [](FixedFunctionKey& k) { k.lighting = 1; }, false},
        {"fog mode", [](FixedFunctionKey& k) { k.fogMode = 2; }, false},
        {"uniform colour", [](FixedFunctionKey& k) { k.uniformColor = 0; }, false},
        {"cube stage", [](FixedFunctionKey& k) { k.cubeMask = 2; }, false},
        {"alpha test", [](FixedFunctionKey& k) { k.alphaTest = 5; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FixedFunctionKey a = TwoStageKey();
        FixedFunctionKey b = a;
        c.change(b);
        // Asking in both directions tells equality from order. Neither less means the same key;
        // for different keys exactly one direction must hold, since a comparison that is true both
        // ways would break a sorted container.
        const bool less = LessFixedFunctionKey(a, b), greater = LessFixedFunctionKey(b, a);
        if (c.same)
            EXPECT_FALSE(less || greater);
        else
            EXPECT_NE(less, greater);
    }
}

TEST(D3D11FixedFunctionKey, ChannelsGiveCoordinateSetsAndUniformColor)
{
    FixedFunctionKey key = TwoStageKey();
    // Each stage has four bits in this value, so stage 2 sits at bit 8 and the key starts as
    // 0x700.
    key.texCoordSources = 0x7u << 8; // stage 2's field is left as it was by a non-coordinate source
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    // Targets 4 and 5 are the coordinates of stages 0 and 1. Stage 0 takes set 1 and stage 1 takes
    // set 0, which gives 0x001 beside the kept 0x700. Target 6 gets a normal, which is no
    // coordinate set, so stage 2's 7 survives.
    channels.Bind(kShaderChannelTexCoord1, 4);
    channels.Bind(kShaderChannelTexCoord0, 5);
    channels.Bind(kShaderChannelNormal, 6);
    UpdateFixedFunctionKeyFromChannels(key, channels, 8);
    EXPECT_EQ(0x701u, key.texCoordSources);
    // No colour channel is bound yet, so the colour has to come from a uniform. Binding one below
    // turns the flag back to 0, which shows that the update also clears it.
    EXPECT_EQ(1, key.uniformColor);
    channels.Bind(kShaderChannelColor, 1);
    channels.Bind(kShaderChannelTexCoord3, 4);
    // Stage 0 now reads set 3, so the low four bits go from 1 to 3 while the other fields stay.
    UpdateFixedFunctionKeyFromChannels(key, channels, 1); // only the first input looked at
    EXPECT_EQ(0x703u, key.texCoordSources);
    EXPECT_EQ(0, key.uniformColor);
}

TEST(D3D11FixedFunctionPrograms, KeysGiveTheirInputsOutputsAndBuiltInValues)
{
    struct Case
    {
        const char* name;
        void (*make)(FixedFunctionKey&);
        std::vector<std::string> vertexInputs, vertexOutputs;
        // Vectors expected in each program's bindings, compared as sets, so the order they are
        // written in below has no meaning.
        std::set<int> vertexVectors, pixelVectors;
        // Whether the vertex program needs the matrices in slots 1 and 5. Slot 0 is expected in
        // each case and has no flag.
        bool eyeMatrix, normalMatrix;
    };
    const Case cases[] = {
        {"unlit, fixed colour",
         [](FixedFunctionKey&) {},
         {"POSITION"},
         {"COLOR", "SV_POSITION"},
         {155},
         {},
         false,
         false},
        {"vertex colour, two stages from one set",
         [](FixedFunctionKey& k) {
             // Both stages read the same coordinate set, so TEXCOORD appears once among the inputs
             // but twice among the outputs, one for each stage. With the colour taken from the
             // vertex, COLOR becomes an input and vector 155, bound in the other cases, is gone.
             k = TwoStageKey();
             k.uniformColor = 0;
         },
         {"POSITION", "COLOR", "TEXCOORD"},
         {"COLOR", "TEXCOORD", "TEXCOORD", "SV_POSITION"},
         {160, 161},
         {},
         false,
         false},
        // Fog without lighting still needs the eye position.
        {"linear fog",
         [](FixedFunctionKey& k) { k.fogMode = 1; },
         {"POSITION"},
         {"COLOR", "FOG", "SV_POSITION"},
         {155, 171},
         {170},
         true,
         false},
        // Colour material 2 without a colour channel: ambient and diffuse from the fixed colour.
        {"lit by one light, specular",
         [](FixedFunctionKey& k) {
             // Lighting adds the NORMAL input and both extra matrices, and specular adds the
             // second COLOR output.
             k.lighting = 1;
             k.specular = 1;
             k.lightCount = 1;
             k.colorMaterial = 2;
         },
         {"POSITION", "NORMAL"},
         {"COLOR", "COLOR", "SV_POSITION"},
         {155, 32, 164, 165, 166, 167, 172, 8, 24, 16},
         {},
         true,
         true},
        {"alpha test never",
         [](FixedFunctionKey& k) { k.alphaTest = 1; },
         {"POSITION"},
         {"COLOR", "SV_POSITION"},
         {155},
         {169},
         false,
         false},
        {"alpha test always",
         [](FixedFunctionKey& k) { k.alphaTest = 8; },
         {"POSITION"},
         {"COLOR", "SV_POSITION"},
         {155},
         {},
         false,
         false},
    };
    // The two programs come from one key and are checked as a pair, because the pixel program's
    // inputs have to line up with the vertex program's outputs.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixedFunctionKey key;
        c.make(key);
        FixedFunctionStageProgram vertex, pixel;
        GenerateFixedFunctionVertexShader(key, vertex);
        GenerateFixedFunctionPixelShader(key, pixel);
        std::string error;
        EXPECT_TRUE(CheckDXBCContainer(vertex.bytecode.data(), vertex.bytecode.size(), error)) << error;
        EXPECT_TRUE(CheckDXBCContainer(pixel.bytecode.data(), pixel.bytecode.size(), error)) << error;
        EXPECT_EQ(c.vertexInputs, SignatureNames(vertex.bytecode, "ISGN"));
        EXPECT_EQ(c.vertexOutputs, SignatureNames(vertex.bytecode, "OSGN"));
        // The pixel program reads what the vertex program writes, position aside.
        std::vector<std::string> pixelInputs = c.vertexOutputs;
        // Each case lists SV_POSITION last, so dropping the final name leaves exactly what the
        // pixel program should read, in the same order.
        pixelInputs.pop_back();
        EXPECT_EQ(pixelInputs, SignatureNames(pixel.bytecode, "ISGN"));
        EXPECT_EQ(c.vertexVectors, BoundVectors(vertex));
        EXPECT_EQ(c.pixelVectors, BoundVectors(pixel));
        EXPECT_EQ(0, vertex.matrices.slots[0].registerIndex);
        // A matrix that isn't used is marked with -1. Used ones lie 64 apart, the bytes of sixteen
        // floats, and the normal matrix's 128 comes after the eye matrix, which is present
        // whenever it is.
        EXPECT_EQ(c.eyeMatrix ? 64 : -1, vertex.matrices.slots[1].registerIndex);
        EXPECT_EQ(c.normalMatrix ? 128 : -1, vertex.matrices.slots[5].registerIndex);
        for (const FixedFunctionBinding& binding : vertex.bindings)
            EXPECT_LE(binding.offset + binding.size, vertex.bufferSize);
        for (const FixedFunctionBinding& binding : pixel.bindings)
            EXPECT_LE(binding.offset + binding.size, pixel.bufferSize);
    }
}

TEST(D3D11FixedFunctionPrograms, StagesDeclareTheirTextureDimensions)
{
    FixedFunctionKey key = TwoStageKey();
    // Bit 1 stands for stage 1, so stage 0 stays a 2D texture and both kinds of declaration occur
    // in one program.
    key.cubeMask = 2;
    key.colorCombiners[1] = 0x01000102u; // a constant colour times the previous stage
    key.alphaCombiners[1] = 0x01000102u;
    FixedFunctionStageProgram pixel;
    GenerateFixedFunctionPixelShader(key, pixel);
    size_t size = 0;
    const uint8_t* shdr = FindDXBCChunk(pixel.bytecode.data(), pixel.bytecode.size(), "SHDR", size);
    // Stops the test here, since the copy below would read from a null pointer.
    ASSERT_NE(nullptr, shdr);
    std::vector<uint32_t> words(size / 4);
    memcpy(words.data(), shdr, words.size() * 4);
    // Looks for two neighbouring words anywhere in the program, so the test doesn't depend on
    // where the declarations stand. Writing the bound as i + 1 also keeps an empty program from
    // wrapping below zero.
    const auto has = [&](uint32_t a, uint32_t b) {
        for (size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i] == a && words[i + 1] == b)
                return true;
        return false;
    };
    EXPECT_TRUE(has(0x04001858u, 0x00107000u)); // texture 0: 2D
    EXPECT_TRUE(has(0x04003058u, 0x00107000u)); // texture 1: cube
    // The constant in stage 1's combiner is what brings this vector in: with the unchanged
    // two-stage key the pixel program binds none.
    EXPECT_EQ(std::set<int>{157}, BoundVectors(pixel));
    EXPECT_EQ(16, pixel.bindings[0].offset);
}
