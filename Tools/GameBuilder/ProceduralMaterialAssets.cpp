/*
 * Turns the "proceduralMaterials" entries of a game description into engine objects: a compiled
 * graph package, one texture per graph output and the material that shows them. Reading goes from
 * inputs to nodes to outputs, because each list is checked against the names of the one before it,
 * and ends with a trial compilation that the kit reads back. The check against the shaders is a
 * separate pass over the materials already read. Writing compiles the same description again and
 * stores archive, material and textures under consecutive path IDs, tied together by placeholder
 * references. The package and the stored material describe the inputs twice, so UIDs and positions
 * have to be derived identically in both.
 */
#include "Tools/GameBuilder/ProceduralMaterialAssets.h"
#include <iterator>
#include <algorithm>
#include <map>
#include <set>
#include "External/ProceduralKit/ProceduralPackage.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/EngineClasses.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/ProceduralMaterialPathIDs.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"

using namespace DescriptionReading;

namespace
{
// UIDs 1 and 2 belong to the two inputs added to every graph, and the description's input i gets 3
// + i, so the third one gets 5. Both the package and the stored material use these numbers;
// changing them in one place alone would break the link between a material's input and its graph.
constexpr uint32_t kOutputSizeUID = 1;
constexpr uint32_t kRandomSeedUID = 2;
constexpr uint32_t kFirstInputUID = 3;

// Ties a type name of the description to the kit's storage type and to the property type stored in
// the material. The kit type alone does not identify a name: "color" and "float4" are both
// kInputFloat4, and "boolean" and "int" are both kInputInt1, so the property type tells them
// apart.
struct InputKind
{
    const char* name;
    uint8_t kitType;
    int propertyType;
};
constexpr InputKind kInputKinds[] = {
    {"float", ProceduralKit::kInputFloat1, 1},  {"float2", ProceduralKit::kInputFloat2, 2},
    {"float3", ProceduralKit::kInputFloat3, 3}, {"float4", ProceduralKit::kInputFloat4, 4},
    {"color", ProceduralKit::kInputFloat4, 6},  {"int", ProceduralKit::kInputInt1, 1},
    {"int2", ProceduralKit::kInputInt2, 2},     {"int3", ProceduralKit::kInputInt3, 3},
    {"int4", ProceduralKit::kInputInt4, 4},     {"boolean", ProceduralKit::kInputInt1, 0},
    {"image", ProceduralKit::kInputImage, 8},
};

// Uses the table index as the choice's value, so "int2" yields 6 and returns the seventh row. An
// entry without "type" falls back to index 0, which makes "float" the default as long as it stays
// first. The returned reference points into the constant table and stays valid.
const InputKind& ReadInputKind(const json& given, const Place& place)
{
    std::vector<NamedChoice> choices;
    for (size_t i = 0; i < std::size(kInputKinds); ++i)
        choices.push_back({kInputKinds[i].name, int32_t(i)});
    return kInputKinds[ReadNamedChoice(given, "type", place, 0, choices.data(), choices.data() + choices.size())];
}

// Collects the names of inputs or nodes for the DidYouMean suggestions in error messages.
std::vector<std::string> NamesOf(const auto& records)
{
    std::vector<std::string> names;
    for (const auto& record : records)
        names.push_back(record.name);
    return names;
}

// A name of the graph: non-empty, at most 255 bytes (the package's limit), not yet used.
std::string ReadGraphName(const json& given, const Place& place, const std::vector<std::string>& used, const char* what)
{
    // Uniqueness is judged against the list passed in, which holds the names of one kind alone, so
    // an input and a node may share a name while two nodes may not.
    const std::string name = ReadString(given, "name", place, true);
    if (name.empty() || name.size() > 255)
        place.FailField("name", "must be a name of 1 to 255 bytes");
    if (std::find(used.begin(), used.end(), name) != used.end())
        place.FailField("name", "is '" + name + "', which names another " + what + " of the graph");
    return name;
}

// Reads one graph input with its type, default value and optional range. The type comes before the
// value because it decides how many numbers the value must have and whether they must be whole.
ProceduralInputDescription ReadInput(const json& given, const Place& place, const std::vector<std::string>& used)
{
    RequireObject(given, place, "every entry of 'inputs'");
    CheckKeys(given, place, KeyTables::kProceduralInput);
    ProceduralInputDescription input;
    input.name = ReadGraphName(given, place, used, "input");
    // Indexing the first character relies on ReadGraphName having refused an empty name. The
    // prefix is reserved because the compiled package adds "$outputsize" and "$randomseed" itself.
    if (input.name[0] == '$')
        place.FailField("name", "is '" + input.name + "': names beginning with '$' are the kit's own");
    input.label = ReadString(given, "label", place, false, input.name);
    const InputKind& kind = ReadInputKind(given, place);
    input.kitType = kind.kitType;
    input.propertyType = kind.propertyType;
    // The count is 0 for an image input, which therefore takes neither a default value nor a
    // range.
    const int components = ProceduralKit::InputComponents(kind.kitType);
    if (const json* value = Find(given, "value"))
    {
        if (components == 0)
            place.FailField("value", "is not taken by an image input (a script gives it its texture)");
        // A one-component input may be written as a bare number: 3 is wrapped as [3] so that it
        // passes through the same reader as an array.
        if (components == 1 && value->is_number())
            ReadNumbers(json::array({*value}), "value", place, input.value.data(), 1);
        else
            ReadNumbers(*value, "value", place, input.value.data(), size_t(components));
        // The values are held as floats, so wholeness is tested by a round trip through an
        // integer: 2.5 becomes 2 and is refused, 3 stays 3 and passes.
        if (ProceduralKit::IsIntInput(kind.kitType))
            for (int c = 0; c < components; ++c)
                if (input.value[size_t(c)] != float(int64_t(input.value[size_t(c)])))
                    place.FailField("value",
                                    "must hold whole numbers for an input of type '" + std::string(kind.name) + "'");
    }
    // Half a range is refused, and the message names the absent end: with "minimum" alone it is
    // "maximum" that is reported missing.
    const bool hasMinimum = Find(given, "minimum") != nullptr;
    if (hasMinimum != (Find(given, "maximum") != nullptr))
        place.FailField(hasMinimum ? "maximum" : "minimum", "is missing: a range gives both ends");
    if (hasMinimum)
    {
        if (components == 0)
            place.FailField("minimum", "is not taken by an image input");
        input.clamped = true;
        // The lower bound for "maximum" is the minimum just read, so an inverted range cannot get
        // through, while equal ends are accepted. The order of these two reads matters for that
        // reason.
        input.minimum = ReadFloat(given, "minimum", place, 0, -3.4028235e38, 3.4028235e38);
        input.maximum = ReadFloat(given, "maximum", place, 0, input.minimum, 3.4028235e38);
        // One range applies to all components. This also runs when "value" was left out, so a
        // range has to admit the default that the input description starts with.
        for (int c = 0; c < components; ++c)
            if (input.value[size_t(c)] < input.minimum || input.value[size_t(c)] > input.maximum)
                place.FailField("value", "lies outside the input's range [minimum, maximum]");
    }
    return input;
}

// Reads one node, resolving bindings and image against the inputs, which must therefore be read
// already. Sources are kept as plain names, since a node may read one listed after it;
// CheckSources looks them up once the whole list is known.
ProceduralNodeDescription ReadNode(const json& given, const Place& place, const std::vector<std::string>& used,
                                   const std::vector<ProceduralInputDescription>& inputs)
{
    RequireObject(given, place, "every entry of 'nodes'");
    CheckKeys(given, place, KeyTables::kProceduralNode);
    ProceduralNodeDescription node;
    node.name = ReadGraphName(given, place, used, "node");
    // From here on errors carry the node's name, which is why the name is read before anything
    // else.
    const Place inside = place.Inside("node '" + node.name + "'");
    // The choices come from the kit's own enumeration, so a kind added there is accepted here
    // without a change.
    std::vector<NamedChoice> kinds;
    for (uint8_t k = 0; k < uint8_t(ProceduralKit::NodeKind::Count); ++k)
        kinds.push_back({ProceduralKit::NodeKindName(ProceduralKit::NodeKind(k)), k});
    // ReadNamedChoice would otherwise fall back to kind 0 without a word, so absence has to be
    // refused separately.
    if (Find(given, "kind") == nullptr)
        inside.FailField("kind", "is missing");
    node.kind = uint8_t(ReadNamedChoice(given, "kind", inside, 0, kinds.data(), kinds.data() + kinds.size()));
    // The length limit matters later too: CompileProceduralPackage copies these numbers into the
    // package node's parameter array without checking again. A shorter list is allowed and leaves
    // the remaining parameters as the package node initialises them.
    if (const json* params = Find(given, "params"))
    {
        if (!params->is_array() || params->size() > size_t(ProceduralKit::kNodeParams))
            inside.FailField("params", "must be an array of at most 12 numbers");
        node.params.resize(params->size());
        ReadNumbers(*params, "params", inside, node.params.data(), params->size());
    }
    if (const json* sources = Find(given, "sources"))
    {
        if (!sources->is_array() || sources->size() > size_t(ProceduralKit::kNodeSources))
            inside.FailField("sources", "must be an array of at most 4 node names (null for none)");
        for (size_t s = 0; s < sources->size(); ++s)
        {
            const json& source = (*sources)[s];
            if (!source.is_null() && !source.is_string())
                inside.FailField("sources[" + std::to_string(s) + "]", "must be a node's name or null");
            // A null keeps its place as an empty string, because the position is the source slot:
            // ["a", null, "b"] fills slots 0 and 2 and leaves slot 1 unused. An empty string in
            // the description means the same as null.
            node.sources.push_back(source.is_null() ? std::string() : source.get<std::string>());
        }
    }
    const json* bindings = Find(given, "bindings");
    if (bindings != nullptr && !bindings->is_array())
        inside.FailField("bindings", "must be an array of bindings");
    // With no "bindings" key the pointer is null and the loop does not run.
    for (size_t b = 0; bindings != nullptr && b < bindings->size(); ++b)
    {
        const json& entry = (*bindings)[b];
        const std::string field = "bindings[" + std::to_string(b) + "]";
        const Place at = inside.Inside("field '" + field + "'");
        RequireObject(entry, at, "a binding");
        CheckKeys(entry, at, KeyTables::kProceduralBinding);
        ProceduralBindingDescription binding;
        // The parameter number is checked against the kit's limit and not against the length of
        // "params", so a binding may address a parameter for which no number was given.
        binding.param = int(ReadInteger(entry, "param", at, 0, 0, ProceduralKit::kNodeParams - 1));
        binding.input = ReadString(entry, "input", at, true);
        const auto input = std::find_if(inputs.begin(), inputs.end(),
                                        [&](const ProceduralInputDescription& i) { return i.name == binding.input; });
        if (input == inputs.end())
            at.FailField("input", "names '" + binding.input + "', which is not one of the graph's inputs" +
                                      DidYouMean(binding.input, NamesOf(inputs)));
        const int components = ProceduralKit::InputComponents(input->kitType);
        // This must come before the component is read, since zero components would leave the range
        // 0 to -1, which no number satisfies.
        if (components == 0)
            at.FailField("input", "names image input '" + binding.input +
                                      "': an image reaches a graph only through an \"imageInput\" node");
        // The range follows the bound input's type: a float3 input allows 0, 1 and 2.
        binding.component = int(ReadInteger(entry, "component", at, 0, 0, components - 1));
        node.bindings.push_back(binding);
    }
    // The same flag makes "image" required for an "imageInput" node and forbidden for the other
    // kinds.
    const bool showsImage = node.kind == uint8_t(ProceduralKit::NodeKind::ImageInput);
    node.image = ReadString(given, "image", inside, showsImage);
    if (!showsImage && Find(given, "image") != nullptr)
        inside.FailField("image", "is taken only by an \"imageInput\" node");
    if (showsImage)
    {
        const auto input = std::find_if(inputs.begin(), inputs.end(),
                                        [&](const ProceduralInputDescription& i) { return i.name == node.image; });
        // The input has to exist and also be of the image type; the name of a float input is
        // refused with the same message.
        if (input == inputs.end() || input->kitType != ProceduralKit::kInputImage)
            inside.FailField("image", "names '" + node.image + "', which is not one of the graph's image inputs");
    }
    return node;
}

// Reads one output, whose node must already be in the list. Several outputs may show the same
// node. The material property is optional here, and whether two outputs claim the same one is
// checked by the caller, which sees them all.
ProceduralOutputDescription ReadOutput(const json& given, const Place& place, const std::vector<std::string>& used,
                                       const std::vector<ProceduralNodeDescription>& nodes)
{
    RequireObject(given, place, "every entry of 'outputs'");
    CheckKeys(given, place, KeyTables::kProceduralOutput);
    ProceduralOutputDescription output;
    output.name = ReadGraphName(given, place, used, "output");
    const Place inside = place.Inside("output '" + output.name + "'");
    output.node = ReadString(given, "node", inside, true);
    if (std::none_of(nodes.begin(), nodes.end(), [&](const auto& node) { return node.name == output.node; }))
        inside.FailField("node", "names '" + output.node + "', which is not one of the graph's nodes" +
                                     DidYouMean(output.node, NamesOf(nodes)));
    output.property = ReadString(given, "property", inside, false);
    output.format = ReadNamedChoice(given, "format", inside, kProceduralRawAlpha,
                                    {{"compressedAlpha", kProceduralCompressedAlpha},
                                     {"rawAlpha", kProceduralRawAlpha},
                                     {"compressed", kProceduralCompressed},
                                     {"raw", kProceduralRaw}});
    return output;
}

// Gives a node's position in the list, which is also its index in the compiled package, or -1 for
// an unknown name. Names are unique within a graph, so the first match is the only one.
int NodeIndex(const std::vector<ProceduralNodeDescription>& nodes, const std::string& name)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return int(i);
    return -1;
}

// Every source names a node, and no node reaches itself through its sources.
void CheckSources(const std::vector<ProceduralNodeDescription>& nodes, const Place& place)
{
    // Unknown names are refused before the walk below, so that a lookup there and in
    // NodesReachedFrom cannot yield -1 for a non-empty name.
    for (const ProceduralNodeDescription& node : nodes)
        for (size_t s = 0; s < node.sources.size(); ++s)
            if (!node.sources[s].empty() && NodeIndex(nodes, node.sources[s]) < 0)
                place.Inside("node '" + node.name + "'")
                    .FailField("sources[" + std::to_string(s) + "]", "names '" + node.sources[s] +
                                                                         "', which is not one of the graph's nodes" +
                                                                         DidYouMean(node.sources[s], NamesOf(nodes)));
    // A node is on the path while its sources are still being followed, and done once they have
    // all been followed without meeting a cycle. Meeting a node on the path means a cycle; meeting
    // a done one merely means two nodes share a source.
    enum : uint8_t
    {
        kUnvisited,
        kOnPath,
        kDone
    };
    // Depth-first search with its own stack instead of recursion, so a long chain of nodes does
    // not use up the call stack. Each stack entry remembers which source to visit next when the
    // search comes back to it.
    std::vector<uint8_t> state(nodes.size(), kUnvisited);
    std::vector<std::pair<int, size_t>> path; // node, next source to visit
    for (size_t start = 0; start < nodes.size(); ++start)
    {
        if (state[start] != kUnvisited)
            continue;
        path.push_back({int(start), 0});
        state[start] = kOnPath;
        while (!path.empty())
        {
            // These are references into the top stack entry, and the push at the end of the loop
            // may move the stack's storage. They must not be used after it, which is why the
            // source counter is advanced as soon as it is read.
            auto& [at, next] = path.back();
            const ProceduralNodeDescription& node = nodes[size_t(at)];
            if (next == node.sources.size())
            {
                state[size_t(at)] = kDone;
                path.pop_back();
                continue;
            }
            const std::string& sourceName = node.sources[next++];
            const int source = sourceName.empty() ? -1 : NodeIndex(nodes, sourceName);
            // An unused slot has nothing to follow, and a done node needs no second walk, which
            // keeps the search short when many nodes share sources.
            if (source < 0 || state[size_t(source)] == kDone)
                continue;
            if (state[size_t(source)] == kOnPath)
            {
                std::string cycle;
                bool inCycle = false;
                // The stack may begin with nodes that merely lead to the cycle, so names are
                // collected from the repeated node onward. If a reads b, b reads c and c reads b,
                // the path is a, b, c and the message shows "b -> c -> b".
                for (const auto& [step, ignored] : path)
                {
                    inCycle = inCycle || step == source;
                    if (inCycle)
                        cycle += nodes[size_t(step)].name + " -> ";
                }
                place.Inside("node '" + node.name + "'")
                    .FailField("sources", "closes a cycle (" + cycle + sourceName + ")");
            }
            state[size_t(source)] = kOnPath;
            path.push_back({source, 0});
        }
    }
}

// The nodes each node reads, itself included.
std::set<int> NodesReachedFrom(const std::vector<ProceduralNodeDescription>& nodes, int first)
{
    // Walks the sources from the given node and lets the set drop nodes met before, so shared
    // sources are expanded once. Source names must have passed CheckSources, because an unknown
    // one would put -1 on the list and index outside the nodes.
    std::set<int> reached;
    std::vector<int> pending = {first};
    while (!pending.empty())
    {
        const int at = pending.back();
        pending.pop_back();
        if (!reached.insert(at).second)
            continue;
        for (const std::string& source : nodes[size_t(at)].sources)
            if (!source.empty())
                pending.push_back(NodeIndex(nodes, source));
    }
    return reached;
}

// Returns the exponent of one side: 256 gives 8, 1 gives 0, and 300 matches no power and is
// refused. There is no return after the last statement, so the function depends on FailField not
// coming back.
int ReadPowerOfTwoLog2(const json& value, size_t index, const Place& place)
{
    const json& side = value[index];
    const std::string rule = "must be two powers of two from 1 to 4096 (width, height)";
    if (!side.is_number_integer())
        place.FailField("size", rule);
    const int64_t pixels = side.get<int64_t>();
    for (int log2 = 0; log2 <= ProceduralKit::kMaxOutputLog2; ++log2)
        if (pixels == (int64_t(1) << log2))
            return log2;
    place.FailField("size", rule);
}

// The output UIDs whose images an input changes.
std::set<uint32_t> OutputsReading(const ProceduralMaterialAssetDescription& material, const std::string& input)
{
    // Finds, for each output, the nodes it depends on and tests whether one of them binds the
    // input or shows it as its image. An empty input name counts as read by every node and so
    // selects all outputs, which is how the size and seed inputs are marked. Several matching
    // nodes add the same UID, which the set keeps once.
    std::set<uint32_t> outputs;
    for (size_t o = 0; o < material.outputs.size(); ++o)
        for (const int node : NodesReachedFrom(material.nodes, NodeIndex(material.nodes, material.outputs[o].node)))
        {
            const ProceduralNodeDescription& reached = material.nodes[size_t(node)];
            const bool reads = input.empty() || reached.image == input ||
                               std::any_of(reached.bindings.begin(), reached.bindings.end(),
                                           [&](const auto& binding) { return binding.input == input; });
            if (reads)
                outputs.insert(kFirstProceduralOutputUID + uint32_t(o));
        }
    return outputs;
}

// Fills the stored form of one input. The label starts as the name; the writer replaces it for
// inputs from the description, while the two built-in ones keep it. The index must be the input's
// position in the package and the UID the one it has there.
SubstanceInput StoredInput(const char* name, int propertyType, int kitType, uint32_t index, uint32_t uid,
                           const std::array<float, 4>& value, std::set<uint32_t> altered)
{
    SubstanceInput input;
    input.name = name;
    input.label = name;
    input.type = propertyType;
    input.internalType = kitType;
    input.internalIndex = index;
    input.internalIdentifier = uid;
    std::copy(value.begin(), value.end(), input.value.scalar);
    input.alteredTexturesUID = std::move(altered);
    return input;
}

// Creates an engine object of the class named by T, resets it and gives it its name. The caller
// owns the result and has to end it with DestroySingleObject once it is written.
template<class T> T* MakeEngineObject(const std::string& name)
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    object->Reset();
    object->SetName(name.c_str());
    return object;
}
} // namespace

// Reads all entries and appends each to the game after its checks have passed, including a trial
// compilation of its graph.
void ReadProceduralMaterialAssets(const json& materials, GameDescription& game)
{
    if (!materials.is_array())
        Place().FailField("proceduralMaterials", "must be an array of procedural materials");
    for (const json& given : materials)
    {
        // Accepted entries are appended one by one, so the current count plus one is this entry's
        // position, counted from 1. Until the path is read, this number is all that error messages
        // can show.
        const std::string number = "procedural material #" + std::to_string(game.proceduralMaterials.size() + 1);
        RequireObject(given, Place(number), "every entry of 'proceduralMaterials'");
        CheckKeys(given, Place(number), KeyTables::kProceduralMaterial);
        ProceduralMaterialAssetDescription material;
        material.material.path = ReadString(given, "path", Place(number), true);
        const Place place(number + " ('" + material.material.path + "')");
        material.material.shader = ReadString(given, "shader", place, true);
        material.loadingBehavior = ReadNamedChoice(given, "loadingBehavior", place, kSubstanceGenerate,
                                                   {{"doNothing", kSubstanceDoNothing},
                                                    {"generate", kSubstanceGenerate},
                                                    {"bakeAndKeep", kSubstanceBakeAndKeep},
                                                    {"bakeAndDiscard", kSubstanceBakeAndDiscard},
                                                    {"cache", kSubstanceCache},
                                                    {"doNothingAndCache", kSubstanceDoNothingAndCache}});
        material.readable = ReadBool(given, "readable", place, false);
        // Sides are kept as exponents, so [256, 128] is stored as 8 and 7. Without the key the
        // description keeps its own default.
        if (const json* size = Find(given, "size"))
        {
            if (!size->is_array() || size->size() != 2)
                place.FailField("size", "must be two powers of two from 1 to 4096 (width, height)");
            material.widthLog2 = ReadPowerOfTwoLog2(*size, 0, place);
            material.heightLog2 = ReadPowerOfTwoLog2(*size, 1, place);
        }
        material.seed = int(ReadInteger(given, "seed", place, 0, 0, INT32_MAX));
        // Reads an optional array, handing each entry to the callback with a place such as
        // "nodes[2]". The list of used names is new for each call, which limits the uniqueness
        // rule to one array. A missing key reads as an empty list, so required lists are tested
        // for emptiness afterwards.
        auto readList = [&](const char* key, const char* what, auto readEntry) {
            const json* list = Find(given, key);
            if (list == nullptr)
                return;
            if (!list->is_array())
                place.FailField(key, std::string("must be an array of ") + what);
            std::vector<std::string> used;
            for (size_t i = 0; i < list->size(); ++i)
                readEntry((*list)[i], place.Inside(std::string(key) + "[" + std::to_string(i) + "]"), used);
        };
        // The name is recorded after the entry has been read, since an entry would otherwise clash
        // with itself. The three calls must stay in this order: nodes look up inputs, and outputs
        // look up nodes.
        readList("inputs", "inputs", [&](const json& entry, const Place& at, std::vector<std::string>& used) {
            material.inputs.push_back(ReadInput(entry, at, used));
            used.push_back(material.inputs.back().name);
        });
        readList("nodes", "nodes", [&](const json& entry, const Place& at, std::vector<std::string>& used) {
            material.nodes.push_back(ReadNode(entry, at, used, material.inputs));
            used.push_back(material.nodes.back().name);
        });
        if (material.nodes.empty())
            place.FailField("nodes", "must hold at least one node");
        // This has to come before compilation, which turns source names into indices and would
        // write an unknown name as no source at all.
        CheckSources(material.nodes, place);
        readList("outputs", "outputs", [&](const json& entry, const Place& at, std::vector<std::string>& used) {
            material.outputs.push_back(ReadOutput(entry, at, used, material.nodes));
            used.push_back(material.outputs.back().name);
        });
        if (material.outputs.empty())
            place.FailField("outputs", "must hold at least one output");
        // Each output with a property adds an empty texture entry to the embedded material
        // description, so that the later check against the shader covers that property. The
        // entries gathered so far also reveal a second output claiming the same property. An
        // output without a property becomes a texture that the material does not show.
        for (const ProceduralOutputDescription& output : material.outputs)
        {
            if (output.property.empty())
                continue;
            const bool shown = std::any_of(material.material.textures.begin(), material.material.textures.end(),
                                           [&](const auto& entry) { return entry.first == output.property; });
            if (shown)
                place.Inside("output '" + output.name + "'")
                    .FailField("property", "is '" + output.property + "', which another output already fills");
            material.material.textures.push_back({output.property, MaterialTextureDescription()});
        }
        // The kit's own check of the compiled graph; what it refuses is named here first.
        std::string refusal;
        // The bytes made here serve the check alone and are dropped; the writer compiles the
        // description again.
        ProceduralKit::Package package;
        const std::vector<uint8_t> bytes = CompileProceduralPackage(material);
        if (!ProceduralKit::ReadPackage(bytes.data(), bytes.size(), package, refusal))
            place.Fail(refusal);
        CheckResourcePath(game, material.material.path, "procedural material", Place(number));
        game.proceduralMaterials.push_back(std::move(material));
    }
}

// Checks the materials against their shaders and stops at the first fault, with its text in error.
// The place text ends in an open quote so that the name of the faulty field can follow it.
bool CheckProceduralMaterialAssets(const std::string& descriptionPath, const GameDescription& game, std::string& error)
{
    for (size_t i = 0; i < game.proceduralMaterials.size(); ++i)
    {
        const MaterialAssetDescription& material = game.proceduralMaterials[i].material;
        const std::string place =
            descriptionPath + ": procedural material #" + std::to_string(i + 1) + " ('" + material.path + "'): field '";
        if (!CheckMaterialAgainstShader(place, material, game, error))
            return false;
    }
    return true;
}

// Translates a description that has passed the reader's checks into package bytes, replacing names
// by UIDs and node indices. It repeats no validation, so it must not be given names that were not
// checked.
std::vector<uint8_t> CompileProceduralPackage(const ProceduralMaterialAssetDescription& material)
{
    using namespace ProceduralKit;
    // The size and seed inputs come first, which puts the description's input k at position k + 2;
    // the stored material relies on this order. The size is passed as exponents, so 256 by 128
    // becomes 8 and 7.
    Package package;
    package.inputs.push_back({kOutputSizeUID,
                              kInputInt2,
                              false,
                              "$outputsize",
                              {float(material.widthLog2), float(material.heightLog2), 0, 0}});
    package.inputs.push_back({kRandomSeedUID, kInputInt1, false, "$randomseed", {float(material.seed), 0, 0, 0}});
    // Maps each input name to its UID for the bindings and image nodes below, so it must be
    // complete before the nodes are translated.
    std::map<std::string, uint32_t> inputUIDs;
    for (size_t i = 0; i < material.inputs.size(); ++i)
    {
        const ProceduralInputDescription& given = material.inputs[i];
        InputDecl input{kFirstInputUID + uint32_t(i), given.kitType, false, given.name, given.value};
        // An input without a range keeps the limits that the declaration starts with.
        if (given.clamped)
        {
            input.minimum = given.minimum;
            input.maximum = given.maximum;
        }
        inputUIDs[given.name] = input.uid;
        package.inputs.push_back(input);
    }
    for (const ProceduralNodeDescription& given : material.nodes)
    {
        Node node;
        node.kind = NodeKind(given.kind);
        std::copy(given.params.begin(), given.params.end(), node.params.begin());
        for (size_t s = 0; s < given.sources.size(); ++s)
        {
            // Slots keep their positions. An empty one is written as kNoSource, because -1 cannot
            // be stored in the unsigned index.
            const int source = given.sources[s].empty() ? -1 : NodeIndex(material.nodes, given.sources[s]);
            node.sources[s] = source < 0 ? kNoSource : uint16_t(source);
        }
        // Looking up a name missing from the map would quietly insert UID 0; ReadNode has already
        // refused such names. The narrowing to a byte fits, since parameter and component were
        // range-checked there.
        for (const ProceduralBindingDescription& binding : given.bindings)
            node.bindings.push_back({uint8_t(binding.param), uint8_t(binding.component), inputUIDs[binding.input]});
        if (!given.image.empty())
            node.imageInputUid = inputUIDs[given.image];
        package.nodes.push_back(std::move(node));
    }
    for (size_t o = 0; o < material.outputs.size(); ++o)
    {
        // ReadOutput has refused unknown nodes, so the lower limit of 0 merely keeps a -1 out of
        // the unsigned conversion.
        const int node = NodeIndex(material.nodes, material.outputs[o].node);
        package.outputs.push_back(
            {kFirstProceduralOutputUID + uint32_t(o), uint16_t(std::max(node, 0)), material.outputs[o].name});
    }
    return WritePackage(package);
}

// Writes the archive, the textures and the material of each description entry. The engine objects
// exist just long enough to be serialised, and references between them go through placeholders
// that stand for path IDs.
void WriteProceduralMaterialAssets(const GameDescription& game, int32_t builtinResourcesFile,
                                   SerializedFileWriter& file)
{
    if (game.proceduralMaterials.empty())
        return;
    EnsureEngineClassesRegistered();
    for (size_t i = 0; i < game.proceduralMaterials.size(); ++i)
    {
        const ProceduralMaterialAssetDescription& given = game.proceduralMaterials[i];
        const std::string name = ResourceAssetName(given.material.path);
        // A material takes 2 plus its output count in consecutive IDs: the archive at first, the
        // material at first + 1 and output o at first + 2 + o. With three outputs that is first to
        // first + 4. ProceduralMaterialFirstPathID has to space the materials to match.
        const int64_t first = ProceduralMaterialFirstPathID(game, i);
        int32_t shaderFile = 0;
        int64_t shaderPathID = 0;
        FindMaterialShader(game, given.material.shader, builtinResourcesFile, shaderFile, shaderPathID);
        // The material's shader is an object of another file; a stand-in is written as it.
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        // Textures refer to the material and the material refers to the textures, so neither could
        // be written first with real references. Registering all IDs up front lets the objects be
        // written in whatever order. The shader differs in being a live object, so its instance ID
        // is mapped to its place in the other file.
        PlaceholderReferences references;
        references.AddLiveObject(shader->GetInstanceID(), shaderFile, shaderPathID);
        const int32_t archiveReference = references.Add(0, first);
        const int32_t materialReference = references.Add(0, first + 1);
        std::vector<PPtr<ProceduralTexture>> textures;
        for (size_t o = 0; o < given.outputs.size(); ++o)
            textures.push_back(PPtr<ProceduralTexture>(references.Add(0, first + 2 + int64_t(o))));

        std::vector<uint8_t> package = CompileProceduralPackage(given);
        // The generated-texture cache keeps a material's files under its hash: one of everything
        // its textures are made from (its path, the package with the inputs' defaults, the
        // formats), so no two materials, nor two builds of a changed graph, share an entry.
        std::string made = given.material.path;
        // The zero character separates the parts: without it, a path ending in "1" followed by
        // format "2" would give the same text as the path without that digit followed by "12".
        for (const ProceduralOutputDescription& output : given.outputs)
            made += '\0' + std::to_string(output.format);
        // The hash of path and formats seeds the hash of the package, so a change in either alters
        // the result. It must be taken before the package is moved into the archive below.
        const Hash128 hash = SpookyHash128(package.data(), package.size(), SpookyHash128(made.data(), made.size()));
        SubstanceArchive* archive = MakeEngineObject<SubstanceArchive>(name);
        archive->SetPackageData(std::move(package));
        WriteEngineObject(*archive, first, references, file);
        DestroySingleObject(archive);

        for (size_t o = 0; o < given.outputs.size(); ++o)
        {
            ProceduralTexture* texture = MakeEngineObject<ProceduralTexture>(given.outputs[o].name);
            // The output's UID goes into the upper 32 bits and leaves the lower half zero. The
            // widening comes before the shift because shifting a 32-bit value by 32 is undefined.
            texture->SetSubstanceTextureUID(uint64_t(kFirstProceduralOutputUID + uint32_t(o)) << 32);
            texture->SetFormat(given.outputs[o].format);
            texture->SetSubstanceMaterialReference(materialReference);
            WriteEngineObject(*texture, first + 2 + int64_t(o), references, file);
            DestroySingleObject(texture);
        }

        ProceduralMaterial* material = MakeEngineObject<ProceduralMaterial>(name);
        material->SetShader(shader);
        // The texture objects are already destroyed, so the property receives the placeholder's
        // instance ID directly, which is turned into a path ID on writing. Outputs without a
        // property are skipped here but still appear in the texture list stored below.
        for (size_t o = 0; o < given.outputs.size(); ++o)
            if (!given.outputs[o].property.empty())
                material->GetSavedProperties()
                    .GetTexEnv(Tintral::FastPropertyName(given.outputs[o].property.c_str()))
                    .m_Texture.instanceID = textures[o].GetInstanceID();
        // Inputs are appended in the package's order: size at 0, seed at 1, then those of the
        // description. Size and seed affect all outputs, hence the empty input name passed to
        // OutputsReading.
        std::vector<SubstanceInput>& inputs = material->Inputs();
        inputs.push_back(StoredInput("$outputsize", 2, ProceduralKit::kInputInt2, 0, kOutputSizeUID,
                                     {float(given.widthLog2), float(given.heightLog2), 0, 0},
                                     OutputsReading(given, std::string())));
        inputs.push_back(StoredInput("$randomseed", 1, ProceduralKit::kInputInt1, 1, kRandomSeedUID,
                                     {float(given.seed), 0, 0, 0}, OutputsReading(given, std::string())));
        for (size_t k = 0; k < given.inputs.size(); ++k)
        {
            const ProceduralInputDescription& input = given.inputs[k];
            // The first input of the description gets index 2 and UID 3, the same pair the package
            // gives it. Its set of altered textures holds just the outputs whose nodes depend on
            // it.
            SubstanceInput stored =
                StoredInput(input.name.c_str(), input.propertyType, input.kitType, uint32_t(k + 2),
                            kFirstInputUID + uint32_t(k), input.value, OutputsReading(given, input.name));
            stored.label = input.label.c_str();
            // The limits count together with the flag, so an input without a range is stored with
            // neither.
            if (input.clamped)
            {
                stored.flags |= kInputClamped;
                stored.minimum = input.minimum;
                stored.maximum = input.maximum;
            }
            inputs.push_back(std::move(stored));
        }
        material->SetReadable(given.readable);
        material->SetStoredSize(given.widthLog2, given.heightLog2);
        material->SetHash(hash);
        // The texture references are in output order and include those that fill no property.
        material->SetStoredReferences(PPtr<SubstanceArchive>(archiveReference), textures, given.loadingBehavior);
        WriteEngineObject(*material, first + 1, references, file);
        // The material points to the shader, and the reference table knows the shader by its
        // instance ID, so the shader is kept until the material has been written and destroyed.
        DestroySingleObject(material);
        DestroySingleObject(shader);
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// CheckKeys is given this list, so a key that the reader above starts to use must be entered here
// too. The texts are descriptions for people; the defaults they mention are set elsewhere and have
// to be kept in step by hand.
constexpr KeyInfo kProceduralMaterialList[] = {
    {"path", "resource path", "the name renderers and scripts find it by"},
    {"shader", "string", "the shader's name"},
    {"loadingBehavior", "string",
     "when it is generated: doNothing, generate, bakeAndKeep, bakeAndDiscard, cache, doNothingAndCache"},
    {"readable", "boolean", "keeps a copy of generated pixels for GetPixels32"},
    {"size", "[width, height]", "output size in pixels, powers of two from 1 to 4096 (default 256)"},
    {"seed", "integer", "the random seed every node uses"},
    {"inputs", "array", "the graph's inputs, which scripts change"},
    {"nodes", "array", "the graph's generator nodes"},
    {"outputs", "array", "the nodes shown as textures"},
};
// Neither "value" nor the range applies to an image input, which ReadInput refuses, though the
// keys are listed for all types.
constexpr KeyInfo kProceduralInputList[] = {
    {"name", "string", "the name scripts use"},
    {"label", "string", "the name shown to people (default: the name)"},
    {"type", "string", "float, float2, float3, float4, color, int, int2, int3, int4, boolean or image"},
    {"value", "number or array", "the default, one number per component"},
    {"minimum", "number", "values are clamped to at least this (with maximum)"},
    {"maximum", "number", "values are clamped to at most this (with minimum)"},
};
// The kinds named in this text are not the source of the accepted names, which ReadNode takes from
// the kit, so a new kind needs this text updated separately.
constexpr KeyInfo kProceduralNodeList[] = {
    {"name", "string", "the name sources and outputs use"},
    {"kind", "string",
     "the generator: constant, gradient, valueNoise, perlinNoise, cellularNoise, shape, tile, "
     "blend, levels, blur, warp, heightToNormal, channelShuffle or imageInput"},
    {"params", "array of numbers", "up to 12 parameters, as the kind defines them"},
    {"sources", "array of strings", "up to 4 nodes whose images it reads (null for none)"},
    {"bindings", "array", "parameters taken from inputs"},
    {"image", "string", "an imageInput node's image input"},
};
// The range given for "param" repeats the kit's parameter limit as text, while ReadNode enforces
// the constant itself.
constexpr KeyInfo kProceduralBindingList[] = {
    {"param", "integer", "the parameter, 0 to 11"},
    {"input", "string", "the input it takes its value from"},
    {"component", "integer", "the input's component (0 for the first)"},
};
// "property" may be left out, in which case the texture is still generated and stored with the
// material.
constexpr KeyInfo kProceduralOutputList[] = {
    {"name", "string", "the generated texture's name"},
    {"node", "string", "the node whose image it shows"},
    {"property", "string", "the material's texture property it fills"},
    {"format", "string", "rawAlpha (default), raw, compressedAlpha or compressed"},
};
} // namespace
// The tables refer to the constant lists above, which live as long as the program. Their lengths
// are computed, so adding a row to a list needs no change here.
const KeyTable KeyTables::kProceduralMaterial = {"procedural material", "an entry of \"proceduralMaterials\"",
                                                 kProceduralMaterialList, std::size(kProceduralMaterialList)};
const KeyTable KeyTables::kProceduralInput = {"procedural input", "an entry of a procedural material's \"inputs\"",
                                              kProceduralInputList, std::size(kProceduralInputList)};
const KeyTable KeyTables::kProceduralNode = {"procedural node", "an entry of a procedural material's \"nodes\"",
                                             kProceduralNodeList, std::size(kProceduralNodeList)};
const KeyTable KeyTables::kProceduralBinding = {"procedural binding", "an entry of a procedural node's \"bindings\"",
                                                kProceduralBindingList, std::size(kProceduralBindingList)};
const KeyTable KeyTables::kProceduralOutput = {"procedural output", "an entry of a procedural material's \"outputs\"",
                                               kProceduralOutputList, std::size(kProceduralOutputList)};
