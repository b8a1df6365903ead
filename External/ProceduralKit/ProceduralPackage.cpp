/*
 * Serialises a package to a flat byte stream and back, and checks that its graph can be rendered.
 * The Write and Read helpers come in pairs that must handle the same fields in the same order and
 * width, since the stream carries no field tags. ReadPackage passes the parsed package to
 * CheckPackage before it returns true, and the linker runs the same check before writing. The
 * checks assign their reason to error and return false through the comma operator. Rendering
 * relies on what they establish: node indices in range, UIDs unique within their kind and no
 * cycle.
 */
#include "External/ProceduralKit/ProceduralPackage.h"

#include <cstring>
#include <set>

namespace ProceduralKit
{
namespace
{
constexpr char kMagic[4] = {'K', 'P', 'R', 'O'};
constexpr uint16_t kVersion = 1;

class Writer
{
public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Name(const std::string& name)
    {
        // The length is one byte, so a longer name is cut to 255 bytes; the count and the copied
        // bytes must be capped alike, or the reader would lose its place.
        U8(uint8_t(name.size() > 255 ? 255 : name.size()));
        bytes.insert(bytes.end(), name.begin(), name.begin() + (name.size() > 255 ? 255 : long(name.size())));
    }

private:
    // Little-endian hosts only write the bytes as they are (the player runs on x86-64).
    void Raw(const void* v, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(v);
        bytes.insert(bytes.end(), p, p + n);
    }
};

// Reads fields in sequence with a lasting failure: after the first read that does not fit, ok
// stays false and each further read yields zero or an empty name. Callers can therefore read a
// whole record and test ok afterwards.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    bool ok = true;
    // A value of the type's size; 0 once the bytes ran out.
    template<class T> T Value()
    {
        T v{};
        Raw(&v, sizeof(T));
        return v;
    }
    uint8_t U8() { return Value<uint8_t>(); }
    uint16_t U16() { return Value<uint16_t>(); }
    uint32_t U32() { return Value<uint32_t>(); }
    float F32() { return Value<float>(); }
    std::string Name()
    {
        size_t n = U8();
        if (!Fits(n))
            return {};
        std::string s(reinterpret_cast<const char*>(m_Bytes + m_Offset), n);
        m_Offset += n;
        return s;
    }
    bool AtEnd() const { return m_Offset == m_Size; }

private:
    bool Fits(size_t n)
    {
        // m_Offset never passes m_Size, so the subtraction cannot wrap. With 3 bytes left, a U32
        // fails and consumes nothing, and a U8 after it fails too because ok is already false.
        if (!ok || m_Size - m_Offset < n)
            ok = false;
        return ok;
    }
    void Raw(void* v, size_t n)
    {
        if (!Fits(n))
            return;
        std::memcpy(v, m_Bytes + m_Offset, n);
        m_Offset += n;
    }
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
};

void WriteInput(Writer& w, const InputDecl& input)
{
    w.U32(input.uid);
    w.U8(input.type);
    w.U8(input.fixed ? 1 : 0);
    w.Name(input.name);
    for (float v : input.value)
        w.F32(v);
    w.F32(input.minimum);
    w.F32(input.maximum);
}

void ReadInput(Reader& r, InputDecl& input)
{
    input.uid = r.U32();
    input.type = r.U8();
    input.fixed = (r.U8() & 1) != 0;
    input.name = r.Name();
    for (float& v : input.value)
        v = r.F32();
    input.minimum = r.F32();
    input.maximum = r.F32();
}

void WriteNode(Writer& w, const Node& node)
{
    w.U8(uint8_t(node.kind));
    // The count precedes the sources and parameters while the bindings come last, so ReadNode has
    // to hold on to it. It is one byte: a node must have at most 255 bindings to survive the round
    // trip.
    w.U8(uint8_t(node.bindings.size()));
    for (uint16_t s : node.sources)
        w.U16(s);
    for (float p : node.params)
        w.F32(p);
    w.U32(node.imageInputUid);
    for (const ParamBinding& b : node.bindings)
    {
        w.U8(b.param);
        w.U8(b.component);
        w.U32(b.inputUid);
    }
}

void ReadNode(Reader& r, Node& node)
{
    // The byte is cast as it comes; CheckNode later refuses values from Count up, so nothing may
    // index by kind before then.
    node.kind = NodeKind(r.U8());
    size_t bindings = r.U8();
    for (uint16_t& s : node.sources)
        s = r.U16();
    for (float& p : node.params)
        p = r.F32();
    node.imageInputUid = r.U32();
    for (size_t i = 0; i < bindings && r.ok; ++i)
    {
        ParamBinding b;
        b.param = r.U8();
        b.component = r.U8();
        b.inputUid = r.U32();
        node.bindings.push_back(b);
    }
}

void WriteBuilt(Writer& w, const BuiltOutput& built)
{
    w.U32(built.uid);
    w.U8(built.format);
    w.U8(built.mipCount);
    for (const ChannelSource& s : built.channels.slots)
    {
        w.U32(s.outputUid);
        w.U32(uint32_t(s.channel));
        w.F32(s.levelLow);
        w.F32(s.levelHigh);
    }
    w.U32(uint32_t(built.channels.levels));
}

void ReadBuilt(Reader& r, BuiltOutput& built)
{
    built.uid = r.U32();
    built.format = r.U8();
    built.mipCount = r.U8();
    for (ChannelSource& s : built.channels.slots)
    {
        s.outputUid = r.U32();
        s.channel = int32_t(r.U32());
        s.levelLow = r.F32();
        s.levelHigh = r.F32();
    }
    built.channels.levels = int32_t(r.U32());
}

std::string NodeLabel(size_t index, const Node& node)
{
    return "node " + std::to_string(index) + " (" + NodeKindName(node.kind) + ")";
}

// Depth-first walk marking nodes on the current path; a source already on it closes a cycle.
bool FindCycle(const Package& package, size_t& cycleNode)
{
    // kDone is kept apart from kOnPath so that two nodes sharing a source are not taken for a
    // cycle: a node whose sources are all walked may be met again.
    enum : uint8_t
    {
        kUnvisited,
        kOnPath,
        kDone
    };
    std::vector<uint8_t> state(package.nodes.size(), kUnvisited);
    std::vector<std::pair<size_t, int>> stack;
    for (size_t start = 0; start < package.nodes.size(); ++start)
    {
        if (state[start] != kUnvisited)
            continue;
        stack.push_back({start, 0});
        state[start] = kOnPath;
        while (!stack.empty())
        {
            // Both names refer into the top entry, so the state must be written before pop_back,
            // and next must advance before push_back, which can move the entries.
            auto& [node, next] = stack.back();
            if (next == kNodeSources)
            {
                state[node] = kDone;
                stack.pop_back();
                continue;
            }
            uint16_t source = package.nodes[node].sources[size_t(next++)];
            if (source == kNoSource || state[source] == kDone)
                continue;
            // Example: node 0 reads 1 and node 1 reads 0. Walking from 0 puts both on the path;
            // source 0 of node 1 is then kOnPath, and cycleNode becomes 0. A node that reads
            // itself is caught the same way.
            if (state[source] == kOnPath)
            {
                cycleNode = source;
                return true;
            }
            state[source] = kOnPath;
            stack.push_back({source, 0});
        }
    }
    return false;
}

bool CheckInputs(const Package& package, std::string& error)
{
    std::set<uint32_t> uids;
    for (const InputDecl& input : package.inputs)
    {
        if (!uids.insert(input.uid).second)
            return error = "input UID " + std::to_string(input.uid) + " is declared twice", false;
        // InputComponents gives 0 for an image as well as for an unknown type, so images need
        // their own test.
        bool known = InputComponents(input.type) != 0 || input.type == kInputImage;
        if (!known)
            return error = "input \"" + input.name + "\" has the unknown type " + std::to_string(input.type), false;
        // Only stored values that are too large are refused. Negative ones pass, and SideFromLog2
        // later raises them to 0, a side of 1. Values supplied for rendering are not seen here and
        // are limited there instead.
        if (input.name == "$outputsize" &&
            (input.value[0] > float(kMaxOutputLog2) || input.value[1] > float(kMaxOutputLog2)))
            return error = "output size 2^" + std::to_string(ParamToInt(input.value[0])) + " x 2^" +
                           std::to_string(ParamToInt(input.value[1])) + " is larger than 4096 x 4096",
                   false;
    }
    return true;
}

bool CheckNode(const Package& package, size_t index, std::string& error)
{
    const Node& node = package.nodes[index];
    if (node.kind >= NodeKind::Count)
        return error = "node " + std::to_string(index) + " has the unknown kind " + std::to_string(int(node.kind)),
               false;
    for (uint16_t source : node.sources)
        if (source != kNoSource && source >= package.nodes.size())
            return error = NodeLabel(index, node) + " reads the missing node " + std::to_string(source), false;
    for (const ParamBinding& b : node.bindings)
    {
        const InputDecl* input = FindInputByUid(package, b.inputUid);
        // BoundParams uses param and component directly as array indices, so this test is what
        // keeps them in range.
        if (b.param >= kNodeParams || b.component >= 4 || input == nullptr || input->type == kInputImage)
            return error = NodeLabel(index, node) + " binds parameter " + std::to_string(b.param) +
                           " to no scalar input (UID " + std::to_string(b.inputUid) + ")",
                   false;
    }
    if (node.kind == NodeKind::ImageInput)
    {
        const InputDecl* input = FindInputByUid(package, node.imageInputUid);
        if (input == nullptr || input->type != kInputImage)
            return error = NodeLabel(index, node) + " shows no image input (UID " + std::to_string(node.imageInputUid) +
                           ")",
                   false;
    }
    return true;
}

bool CheckOutputs(const Package& package, std::string& error)
{
    // Graph and built outputs have separate sets, so a built output may carry the UID of a graph
    // output; only repeats within one kind are refused.
    std::set<uint32_t> graphUids;
    for (const GraphOutput& output : package.outputs)
    {
        if (output.node >= package.nodes.size())
            return error = "output \"" + output.name + "\" names the missing node " + std::to_string(output.node),
                   false;
        if (!graphUids.insert(output.uid).second)
            return error = "output UID " + std::to_string(output.uid) + " is declared twice", false;
    }
    std::set<uint32_t> builtUids;
    for (const BuiltOutput& built : package.builtOutputs)
    {
        if (!builtUids.insert(built.uid).second)
            return error = "built output UID " + std::to_string(built.uid) + " is declared twice", false;
        if (!IsSupportedFormat(built.format))
            return error = "built output " + std::to_string(built.uid) + " asks for the unknown format " +
                           std::to_string(built.format),
                   false;
        // graphUids is complete by now, so each channel can be looked up. GatherChannels depends
        // on both conditions: the source must be found, and the channel is an offset into a pixel
        // of four floats.
        for (const ChannelSource& s : built.channels.slots)
            if (graphUids.count(s.outputUid) == 0 || s.channel < 0 || s.channel > 3)
                return error = "built output " + std::to_string(built.uid) + " takes a channel of no output", false;
    }
    return true;
}
} // namespace

int ParamToInt(float v, int low, int high)
{
    // Only NaN differs from itself. It becomes 0, or low when low is above 0.
    if (!(v == v))
        return low > 0 ? low : 0;
    // The limits are tested before the cast because converting an out-of-range float to int is
    // undefined. float(2147483647) rounds up to 2147483648, but >= still sends that value to high,
    // and the next smaller float, 2147483520, fits an int. Inside the range the fraction is
    // dropped: 3.9 gives 3 and -1.7 gives -1.
    if (v <= float(low))
        return low;
    if (v >= float(high))
        return high;
    return int(v);
}

int InputComponents(uint8_t type)
{
    switch (type)
    {
        case kInputFloat1:
        case kInputInt1: return 1;
        case kInputFloat2:
        case kInputInt2: return 2;
        case kInputFloat3:
        case kInputInt3: return 3;
        case kInputFloat4:
        case kInputInt4: return 4;
        default: return 0;
    }
}

bool IsIntInput(uint8_t type)
{
    return type == kInputInt1 || type == kInputInt2 || type == kInputInt3 || type == kInputInt4;
}

bool IsSupportedFormat(uint8_t format)
{
    return format == kFormatRGBA8 || format == kFormatDXT1 || format == kFormatDXT5;
}

const char* NodeKindName(NodeKind kind)
{
    // Indexed by the enum value, so the names must follow the order of NodeKind; the assertion
    // below catches a missing name but not a swapped pair.
    static const char* const kNames[] = {"constant", "gradient",       "valueNoise",     "perlinNoise", "cellularNoise",
                                         "shape",    "tile",           "blend",          "levels",      "blur",
                                         "warp",     "heightToNormal", "channelShuffle", "imageInput"};
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(NodeKind::Count));
    return kind < NodeKind::Count ? kNames[size_t(kind)] : "unknown";
}

const InputDecl* FindInputByUid(const Package& package, uint32_t uid)
{
    for (const InputDecl& input : package.inputs)
        if (input.uid == uid)
            return &input;
    return nullptr;
}

const InputDecl* FindInputByName(const Package& package, const std::string& name)
{
    // Names are not checked for uniqueness as UIDs are, so the first match wins.
    for (const InputDecl& input : package.inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

bool CheckPackage(const Package& package, std::string& error)
{
    if (package.inputs.size() > kMaxInputs || package.nodes.size() > kMaxNodes ||
        package.outputs.size() > kMaxOutputs || package.builtOutputs.size() > kMaxOutputs)
        return error = "the package holds more inputs, nodes or outputs than a package may", false;
    if (!CheckInputs(package, error))
        return false;
    for (size_t i = 0; i < package.nodes.size(); ++i)
        if (!CheckNode(package, i, error))
            return false;
    // This must come after the node checks: FindCycle uses each source as an index and would read
    // past its state array on a missing node.
    size_t cycleNode = 0;
    if (FindCycle(package, cycleNode))
        return error = "the graph has a cycle through " + NodeLabel(cycleNode, package.nodes[cycleNode]), false;
    return CheckOutputs(package, error);
}

// Writes the package as given; run CheckPackage first, as Link does, because ReadPackage refuses a
// stream whose content fails it.
std::vector<uint8_t> WritePackage(const Package& package)
{
    Writer w;
    // Room for the header up front: g++ reports a copy into the first, four-byte allocation as
    // an overflow it cannot have.
    w.bytes.reserve(64);
    w.bytes.insert(w.bytes.end(), kMagic, kMagic + 4);
    w.U16(kVersion);
    w.U16(0);
    w.U32(uint32_t(package.inputs.size()));
    w.U32(uint32_t(package.nodes.size()));
    w.U32(uint32_t(package.outputs.size()));
    w.U32(uint32_t(package.builtOutputs.size()));
    for (const InputDecl& input : package.inputs)
        WriteInput(w, input);
    for (const Node& node : package.nodes)
        WriteNode(w, node);
    for (const GraphOutput& output : package.outputs)
    {
        w.U32(output.uid);
        w.U16(output.node);
        w.Name(output.name);
    }
    for (const BuiltOutput& built : package.builtOutputs)
        WriteBuilt(w, built);
    // bytes is a member of w, so returning it without the move would copy the whole buffer.
    return std::move(w.bytes);
}

// A refusal leaves package empty and the reason in error; success does not touch error.
bool ReadPackage(const uint8_t* bytes, size_t size, Package& package, std::string& error)
{
    package = Package{};
    if (size < 4 || bytes == nullptr || std::memcmp(bytes, kMagic, 4) != 0)
        return error = "Procedural package refused: not a procedural package", false;
    Reader r(bytes + 4, size - 4);
    uint16_t version = r.U16();
    r.U16();
    // Braced initialisers are evaluated from left to right, so the counts arrive in stream order;
    // as arguments of a function call their order would not be fixed.
    uint32_t counts[4] = {r.U32(), r.U32(), r.U32(), r.U32()};
    if (r.ok && version != kVersion)
        return error = "Procedural package refused: version " + std::to_string(version) + " is not 1", false;
    // This must come before the resizes: each count is a 32-bit value from the stream, and a few
    // bytes could otherwise ask for billions of entries. A header that is cut short leaves ok
    // false, skips both tests and is reported as truncated below.
    if (r.ok && (counts[0] > kMaxInputs || counts[1] > kMaxNodes || counts[2] > kMaxOutputs || counts[3] > kMaxOutputs))
        return error = "Procedural package refused: it declares more inputs, nodes or outputs than a package may",
               false;
    package.inputs.resize(r.ok ? counts[0] : 0);
    for (size_t i = 0; i < package.inputs.size() && r.ok; ++i)
        ReadInput(r, package.inputs[i]);
    package.nodes.resize(r.ok ? counts[1] : 0);
    for (size_t i = 0; i < package.nodes.size() && r.ok; ++i)
        ReadNode(r, package.nodes[i]);
    package.outputs.resize(r.ok ? counts[2] : 0);
    for (size_t i = 0; i < package.outputs.size() && r.ok; ++i)
    {
        package.outputs[i].uid = r.U32();
        package.outputs[i].node = r.U16();
        package.outputs[i].name = r.Name();
    }
    package.builtOutputs.resize(r.ok ? counts[3] : 0);
    for (size_t i = 0; i < package.builtOutputs.size() && r.ok; ++i)
        ReadBuilt(r, package.builtOutputs[i]);
    if (!r.ok)
        return package = Package{}, error = "Procedural package refused: it is truncated", false;
    if (!r.AtEnd())
        return package = Package{}, error = "Procedural package refused: bytes follow its last output", false;
    std::string why;
    // Parsing shows only that the bytes have the right shape; indices, UIDs, types and formats are
    // tested here.
    if (!CheckPackage(package, why))
        return package = Package{}, error = "Procedural package refused: " + why, false;
    return true;
}
} // namespace ProceduralKit
