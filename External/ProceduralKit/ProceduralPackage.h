#pragma once
// A procedural package: a graph of generator nodes, the inputs that drive it and the outputs it
// names. The same record is what the linker produces (with the outputs it built from channels
// and the inputs it fixed), so one reader checks both.
//
// Invariants of a package that ReadPackage accepted: every node source names an earlier or later
// node of the package but the graph has no cycle; every binding names a declared input; every
// output names a node; the UIDs of inputs and of graph and built outputs are distinct within
// their kind; "$outputsize" never asks for more than kMaxOutputLog2 on a side.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralKit
{
// Largest side of an output, as a power of two (4096 pixels).
constexpr int kMaxOutputLog2 = 12;
constexpr uint32_t kMaxNodes = 4096;
constexpr uint32_t kMaxInputs = 1024;
constexpr uint32_t kMaxOutputs = 1024;
constexpr uint16_t kNoSource = 0xFFFF;
constexpr int kNodeParams = 12;
constexpr int kNodeSources = 4;

// Kinds of input, by the number the runtime reports: one to four floats, one to four ints, an
// image.
enum InputType : uint8_t
{
    kInputFloat1 = 0,
    kInputFloat2 = 1,
    kInputFloat3 = 2,
    kInputFloat4 = 3,
    kInputInt1 = 4,
    kInputImage = 5,
    kInputInt2 = 8,
    kInputInt3 = 9,
    kInputInt4 = 10,
};
// Components of an input type; 0 for the image and unknown types.
int InputComponents(uint8_t type);
bool IsIntInput(uint8_t type);

enum class NodeKind : uint8_t
{
    Constant,
    Gradient,
    ValueNoise,
    PerlinNoise,
    CellularNoise,
    Shape,
    Tile,
    Blend,
    Levels,
    Blur,
    Warp,
    HeightToNormal,
    ChannelShuffle,
    ImageInput,
    Count
};
const char* NodeKindName(NodeKind kind);

struct InputDecl
{
    uint32_t uid = 0;
    uint8_t type = kInputFloat1;
    bool fixed = false; // set by the linker's constant-input operation: no longer an input
    std::string name;   // at most 255 bytes
    std::array<float, 4> value{};
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
};

// One node parameter taken from a component of an input (ints as their float value).
struct ParamBinding
{
    uint8_t param = 0;
    uint8_t component = 0;
    uint32_t inputUid = 0;
};

struct Node
{
    NodeKind kind = NodeKind::Constant;
    std::array<uint16_t, kNodeSources> sources{kNoSource, kNoSource, kNoSource, kNoSource};
    std::array<float, kNodeParams> params{};
    uint32_t imageInputUid = 0; // ImageInput only: the image input it shows
    std::vector<ParamBinding> bindings;
};

struct GraphOutput
{
    uint32_t uid = 0;
    uint16_t node = 0;
    std::string name;
};

// One channel of a built output: a channel of a graph output, optionally remapped through a
// level pair ((0, 1) keeps it, (1, 0) inverts it).
struct ChannelSource
{
    uint32_t outputUid = 0;
    int32_t channel = 0; // 0 red, 1 green, 2 blue, 3 alpha
    float levelLow = 0.0f;
    float levelHigh = 1.0f;
};

// The linker's description of one output it builds (68 bytes as handed over).
struct ChannelDescriptor
{
    std::array<ChannelSource, 4> slots;
    int32_t levels = 0; // 1: the level pairs apply; 0: they are ignored
};
static_assert(sizeof(ChannelDescriptor) == 68);

// Pixel formats of built outputs.
enum OutputFormat : uint8_t
{
    kFormatRGBA8 = 0,
    kFormatDXT1 = 1,
    kFormatDXT5 = 17,
};
bool IsSupportedFormat(uint8_t format);

struct BuiltOutput
{
    uint32_t uid = 0;
    uint8_t format = kFormatRGBA8;
    uint8_t mipCount = 0; // 0: the full chain
    ChannelDescriptor channels;
};

struct Package
{
    std::vector<InputDecl> inputs;
    std::vector<Node> nodes;
    std::vector<GraphOutput> outputs;
    std::vector<BuiltOutput> builtOutputs;
};

// Reads and checks a package. On failure `error` holds the one message that says why (a
// truncated, cyclic or oversized package, or a reference to nothing) and the result is false.
bool ReadPackage(const uint8_t* bytes, size_t size, Package& package, std::string& error);
std::vector<uint8_t> WritePackage(const Package& package);

// Checks the graph of a package built in memory (what ReadPackage checks after reading).
bool CheckPackage(const Package& package, std::string& error);

// A parameter or input read as an int: truncated toward zero, held within [low, high]; NaN gives
// `low` when 0 lies below it, else 0. Hostile packages carry any float.
int ParamToInt(float v, int low = -(1 << 30), int high = 1 << 30);

const InputDecl* FindInputByUid(const Package& package, uint32_t uid);
const InputDecl* FindInputByName(const Package& package, const std::string& name);
} // namespace ProceduralKit
