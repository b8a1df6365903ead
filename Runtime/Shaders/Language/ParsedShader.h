#pragma once
// The parsed form of one shader text: what the parser's actions build and the build driver
// turns into a runtime shader. Render states are inherited by copying: a category, a
// sub-shader, a pass and the Material, Fog and Stencil blocks each edit a copy of the state
// around them, so a state command written in a sub-shader reaches every pass inside it.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// A literal, or an interned property name (name != -1, value 0) read at draw time.
using BoundFloat = ShaderPropertyBoundFloat;
// Four bound components, or a property (vectorName) that supplies the whole vector.
using BoundVector = ShaderPropertyBoundVector;

inline BoundFloat LiteralFloat(float value)
{
    BoundFloat result;
    result.value = value;
    return result;
}
BoundFloat PropertyFloat(const char* name);
BoundVector LiteralVector(float x, float y, float z, float w);
BoundVector PropertyVector(const char* name);

// Tags: interned tag name -> interned tag value (ShaderTags.h).
using ShaderTagMap = std::map<int, int>;

enum ParsedPropertyType
{
    kParsedPropertyColor = 0,
    kParsedPropertyVector = 1,
    kParsedPropertyFloat = 2,
    kParsedPropertyRange = 3,
    kParsedPropertyTexture = 4
};

enum ParsedPropertyFlags
{
    kPropertyHideInInspector = 1,
    kPropertyPerRendererData = 2,
    kPropertyNoScaleOffset = 4,
    kPropertyNormal = 8,
    kPropertyHDR = 16,
    kPropertyGamma = 32
};

// Texture dimensions as the language writes them (TEXDIM values).
enum ParsedTextureDimension
{
    kParsedTexDim2D = 2,
    kParsedTexDim3D = 3,
    kParsedTexDimCube = 4,
    kParsedTexDimAny = 5
};

struct ParsedProperty
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes; // bracketed attributes that are not known flags
    int type = kParsedPropertyFloat;
    uint32_t flags = 0;
    float defaultValue[4] = {}; // vector; float: [0]; range: default, minimum, maximum
    std::string defaultTexture;
    int textureDimension = kParsedTexDimAny;
};

// Stencil operation group: pass, fail, depth-fail operations and the comparison.
struct ParsedStencilGroup
{
    BoundFloat pass = LiteralFloat(0.0f);
    BoundFloat fail = LiteralFloat(0.0f);
    BoundFloat zfail = LiteralFloat(0.0f);
    BoundFloat compare = LiteralFloat(8.0f);
};

enum ParsedStencilFace
{
    kStencilBothFaces = 0,
    kStencilFrontFace = 1,
    kStencilBackFace = 2
};

// The root values are the defaults every shader starts from (see MakeRootState).
struct ParsedState
{
    std::string name; // upper case
    BoundFloat depthTest, depthWrite, alphaTest, alphaRef, shininess, cull;
    BoundFloat offsetFactor, offsetUnits;
    bool lighting = false;
    BoundFloat alphaToMask;
    BoundFloat srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    BoundFloat blendOp, blendOpAlpha;
    BoundFloat colorMask; // R 8, G 4, B 2, A 1
    BoundVector color, diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    ParsedStencilGroup stencil[3]; // both, front, back
    BoundFloat stencilReadMask, stencilWriteMask, stencilRef;
    BoundFloat fogStart, fogEnd, fogDensity;
    BoundVector fogColor;
    int fogMode = -1; // -1 unset, 0 off, 1 linear, 2 exp, 3 exp2
    int gpuProgramID = -1;
    int colorMaterialMode = 0; // 0 none, 1 emission, 2 ambient and diffuse
    ChannelAssigns channels;
    ShaderTagMap tags;
    int lod = 0;
};

// The state every build starts from: depth test less-or-equal with writes, back faces culled,
// no blending, all colour channels written, fog read from the global fog properties.
ParsedState MakeRootState();

// A texture combiner word: scale << 24 | first source << 16 | operation << 8 | second source.
enum
{
    kDefaultColorCombiner = 0x01010000u,
    kDefaultAlphaCombiner = 0x01050004u
};

struct ParsedTextureStage
{
    int32_t texture = -1; // interned property name
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    BoundVector constantColor;
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

// One platform's GPU program text with what it binds and reads.
struct ParsedSubProgram
{
    struct ValueParameter
    {
        std::string name;
        int kind = 0; // 0 float, 1 int, 2 bool, 3 half, 4 short
        int index = 0;
        int count = 1; // columns of a value, rows of a matrix
        bool matrix = false;
    };
    struct TextureParameter
    {
        std::string name;
        int index = 0;
        int dimension = kParsedTexDim2D;
        int sampler = 0;
    };
    struct ConstantBuffer
    {
        std::string name;
        int size = 0;
    };
    struct NamedSlot
    {
        std::string name;
        int index = 0;
    };

    std::string platform; // empty when the sub-program names none
    std::string source;
    ChannelAssigns channels;
    ShaderKeywordSet keywords;
    std::vector<ValueParameter> values;
    std::vector<TextureParameter> textures;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<NamedSlot> constantBufferBindings;
    std::vector<NamedSlot> buffers;
};

enum ShaderProgramStage
{
    kProgramStageVertex = 1,
    kProgramStageFragment = 2,
    kProgramStageGeometry = 3,
    kProgramStageHull = 4,
    kProgramStageDomain = 5,
    kProgramStageCount = 6 // slot 0 is never filled by the language
};

struct ParsedNormalPass
{
    ParsedState state;
    std::vector<ParsedSubProgram> programs[kProgramStageCount];
    bool hasProgram[kProgramStageCount] = {};
    std::vector<ParsedTextureStage> stages;
};

struct ParsedGrabPass
{
    std::string name; // upper case
    std::string textureName;
    ShaderTagMap tags;
};

struct ParsedUsePass
{
    std::string reference; // "<shader name>/<pass name>"
};

using ParsedPass = std::variant<ParsedNormalPass, ParsedGrabPass, ParsedUsePass>;

struct ParsedSubShader
{
    std::vector<ParsedPass> passes;
    ShaderTagMap tags;
    int lod = 0;
};

struct ParsedShader
{
    std::string name;
    bool hasProperties = false;
    std::vector<ParsedProperty> properties;
    std::vector<ParsedSubShader> subShaders;
    std::string fallback;
    bool fallbackOff = false;
    std::string customEditor;
    std::vector<std::pair<std::string, std::string>> dependencies;
};
