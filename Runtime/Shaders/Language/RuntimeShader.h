#pragma once
// Built shaders: a runtime shader holds sub-shaders, each holding passes shared by reference
// (a UsePass or a fallback shares the other shader's passes). A pass carries its render state
// with literals and property references, its texture stages and its GPU programs. A
// sub-shader derives from its passes the light-mode groups, the shadow-caster pass and its
// render queue.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Shaders/Language/ParsedShader.h"
#include "Runtime/Shaders/Language/PassRenderState.h"

class GfxDevice;
struct ShaderBuildTarget;
namespace Tintral
{
class PropertySheet;
class SubProgramList;
}

// The most texture stages (SetTexture combiners) a fixed-function pass may have.
constexpr int kMaxPassTextureStages = 4;

enum RuntimePassKind
{
    kRuntimePassNormal = 0,
    kRuntimePassUse = 1,
    kRuntimePassGrab = 2
};

// Options a pass may require of the quality level ("RequireOptions" = "SoftVegetation").
enum PassRequiredOption
{
    kPassRequiresSoftVegetation = 1
};

// Light-mode kinds, from a pass's "LightMode" tag.
enum ShaderLightMode
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeDeferred,
    kLightModeMeta,
    kLightModeCount
};
const char* GetLightModeName(int lightMode); // "ALWAYS" ... "META"
int GetLightModeGroup(int lightMode);        // 0 vertex, 1 vertex lightmapped, 2 forward, 3 prepass, 4 deferred, 5 none

// One variant of a GPU program: a sub-program the target can run.
struct RuntimeProgramVariant
{
    ParsedSubProgram parsed;
};

// A pass's program for one stage.
struct RuntimeProgram
{
    int stage = 0;
    int gpuProgramID = -1;
    std::vector<RuntimeProgramVariant> variants;
    // The variants as device programs, chosen by keywords (made on the main thread when a shader
    // asset is parsed; null for a shader that was only built).
    std::shared_ptr<Tintral::SubProgramList> variantList;
    bool IsSupported() const { return !variants.empty(); }
};

struct RuntimeTextureStage
{
    int32_t texture = -1;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    BoundVector constantColor = LiteralVector(0.0f, 0.0f, 0.0f, 0.0f);
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

// The combiners a device made for a pass's texture stages, kept for as long as the pass lives
// (or until another device sets the pass up), so that setting the pass up again makes none:
// making combiners cannot be recorded into a display list. A copied pass makes its own.
struct PassCombinerCache
{
    PassCombinerCache() = default;
    PassCombinerCache(const PassCombinerCache&) {}
    PassCombinerCache& operator=(const PassCombinerCache&) { return *this; }
    // Deletes the combiners on their device while it is still the current one.
    ~PassCombinerCache();
    // Drops the combiners (on their device while it is still the current one).
    void Clear();

    const void* device = nullptr;
    const void* stages = nullptr; // the stage records they were made from
    void* handle = nullptr;       // TextureCombinersHandle
};

class RuntimePass
{
public:
    RuntimePassKind kind = kRuntimePassNormal;
    std::string name; // upper case
    ShaderTagMap tags;
    int lightMode = kLightModeAlways;
    // What the quality level must offer for the pass to be drawn (the "RequireOptions" tag):
    // kPassRequiresSoftVegetation, or 0.
    uint32_t requiredOptions = 0;
    PassRenderState state;
    PropertySizeSet properties; // non-built-in properties the pass reads
    ChannelAssigns channels;
    std::shared_ptr<RuntimeProgram> programs[kProgramStageCount];
    bool programsUnsupported = false;
    std::vector<RuntimeTextureStage> stages;
    PassCombinerCache combiners;
    int32_t grabTexture = -1; // grab passes: the texture property written

    // Sets the light mode from the "LightMode" tag and the required options from the
    // "RequireOptions" tag.
    void UpdateLightMode();
    // Programs usable (both of them where the target has no fixed function; a warning names the
    // shader and the pass), the blend state within the target's capabilities, at most
    // kMaxPassTextureStages texture stages (a warning says so), and, for the current device's
    // target, combiners the device builds for the stages: they are made now and kept (a warning
    // names a pass the device cannot build them for).
    bool IsSupported(const ShaderBuildTarget& target, const std::string& shaderName);
    // The device's combiners for the stages, made unless this device made them already (with the
    // properties' textures, when given); whether it has them.
    bool MakeCombiners(GfxDevice& device, const Tintral::PropertySheet* properties);
};

using RuntimePassRef = std::shared_ptr<RuntimePass>;

class RuntimeSubShader
{
public:
    std::vector<RuntimePassRef> passes;
    int usablePassCount = 0;
    ShaderTagMap tags;
    int lod = 0;
    uint32_t lightModeGroups = 0; // bit per group 0 to 4
    bool hasForwardAddPass = false;
    bool forwardAddSupportsShadows = false;
    bool needsDefaultPass = false;
    bool hasLitPasses = false;
    bool castsShadows = true;
    int shadowCasterPass = -1;
    int renderQueue = -1; // -1 without a "Queue" tag

    void AddPass(RuntimePassRef pass);
    // The first pass whose "LightMode" tag names the light mode, or -1.
    int FindPassByLightMode(int lightMode) const;
    // Appends every pass whose name equals the name exactly.
    void CollectPassesByName(const std::string& name, std::vector<RuntimePassRef>& output) const;
    // Derives the group mask, forward-add facts, shadow-caster pass, shadow casting and queue.
    void Analyze();
    // A copy for another shader (fallbacks): shares the passes; derived facts start afresh.
    RuntimeSubShader CopyForFallback() const;
};

// True when the pass's tag of that name has one of the two values.
bool PassHasTagValue(const RuntimePass& pass, int nameID, int valueA, int valueB);

// Removes the sub-shader's unsupported passes; false when it cannot be used. sharedShadowFlag
// starts false and is shared by the shader's sub-shaders, tested from the last to the first.
bool IsSubShaderSupported(RuntimeSubShader& subShader, const ShaderBuildTarget& target, const std::string& shaderName,
                          bool& sharedShadowFlag);

class RuntimeShader
{
public:
    std::string name;
    std::vector<RuntimeSubShader> subShaders;
    int activeSubShader = 0;
    std::string fallback;
    std::string customEditor;
    std::vector<std::pair<std::string, std::string>> dependencies;
    std::vector<ParsedProperty> properties;       // the defaults, as written
    std::vector<int32_t> statePropertyIDs;        // properties the passes' device states read
    int maximumLOD = -1;                          // -1: the global maximum level of detail
    int pathSubShaders[5] = {-1, -1, -1, -1, -1}; // the sub-shader of each rendering path, or -1
    // Of the active sub-shader (ResolveActiveSubShader): its queue, whether projectors skip it,
    // and its batching mode (0 batched, 1 never, 2 not while fading between levels of detail).
    int shaderRenderQueue = 2000;
    bool ignoreProjector = false;
    int batchingMode = 0;
};
