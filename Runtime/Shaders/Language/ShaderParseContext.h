#pragma once
// Everything one parse works on (internal to the scanner, the parser and the build driver):
// the scan, the parsed shader being filled, the stack of inherited states and the pieces a
// rule collects before the rule that uses them is reduced. One context per parse.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include "Runtime/Shaders/Language/ParsedShader.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderScanContext.h"

class ShaderErrorList;

// Plain forms of the bound values for the parser's value stack (which needs trivial types).
struct ShaderLangFloat
{
    float value;
    int32_t name;
};
struct ShaderLangVector
{
    ShaderLangFloat x, y, z, w;
    int32_t name;
};

struct ShaderParseContext
{
    ShaderScanContext scan;
    ShaderBuildTarget target;
    ParsedShader* shader = nullptr;
    ShaderErrorList* errors = nullptr;
    std::deque<ParsedState> states;

    // Program slots of the pass being read, and the sub-programs of the Program being read.
    std::vector<ParsedSubProgram> slots[kProgramStageCount];
    bool slotFilled[kProgramStageCount] = {};
    std::vector<ParsedSubProgram> subPrograms;
    std::optional<ParsedSubProgram> subProgram; // empty while a foreign platform's is skipped
    bool skipSubProgram = false;

    std::vector<ParsedProperty> properties;
    std::vector<std::string> attributes;
    std::vector<ParsedPass> passes;         // of the sub-shader being read
    std::vector<ParsedTextureStage> stages; // of the pass being read
    ParsedTextureStage stage;
    ShaderTagMap tags;
    ChannelAssigns binds;
    std::vector<std::string> keywords;
    ParsedGrabPass grab;

    ParsedState& Top() { return states.back(); }
    void PushState() { states.push_back(states.back()); }
    void PopState() { states.pop_back(); }
    int Line() const { return scan.line; }
    void Warning(const std::string& message);
    void Error(const std::string& message);

    // Actions that need more than a line (ShaderParserActions.cpp).
    void AddProperty(const char* name, const char* description, int type, const float* values, int count);
    void AddTextureProperty(const char* name, const char* description, const char* texture, int dimension);
    void BindChannel(ChannelAssigns& channels, const char* source, int target, bool validate);
    void AddTag(ShaderTagMap& map, const char* name, const char* value);
    void MergeTags(ShaderTagMap& into);
    void EndMaterialBlock();
    void EndFogBlock();
    void EndStencilBlock();
    void BeginPass();
    void EndPass();
    void EndSubShader();
    void StoreProgram(const char* kind);
    void BeginSubProgram(const char* platform);
    void EndSubProgram();
    void AddValueParameter(int kind, float index, const char* name, float count, bool matrix);
    void AddTextureParameter(float index, const char* name, int dimension, float sampler);
    void EnableKeywords();
    void SetStageMatrix(const char* name);
    uint32_t CombinerWarning(const char* removed, uint32_t word);
};

// Every bound target of the block overwrites the state's entry.
void ChannelMerge(ChannelAssigns& into, const ChannelAssigns& block);
std::string ShaderUpperCase(const char* text);
BoundFloat ToBound(const ShaderLangFloat& value);
BoundVector ToBound(const ShaderLangVector& value);
ShaderLangFloat PlainLiteral(float value);
ShaderLangFloat PlainProperty(const char* name);
