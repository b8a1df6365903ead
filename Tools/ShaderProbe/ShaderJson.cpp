/*
 * Converts what the shader scanner, parser and runtime builder produce into ordered JSON for the
 * probe to print. Small helpers turn a bound value, a tag map or a channel map into JSON, and the
 * pass and state builders assemble those pieces from the inside out. The four public functions
 * walk their input and only read it, so they can be called in any order. The parsed and runtime
 * walks share the helpers for bound values, tags, stencil groups and texture stages, which keeps
 * those parts alike in both dumps. Ids become names on the way, so the output shows no raw
 * property or tag index.
 */
#include "Tools/ShaderProbe/ShaderJson.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderScanner.h"
#include "Runtime/Shaders/Language/ShaderTags.h"

using Json = nlohmann::ordered_json;

namespace
{
// Wraps a stored index in a FastPropertyName to look up its text. An index of -1 stands for no
// property in this code, and each caller tests for it before coming here.
std::string PropertyName(int32_t id)
{
    Tintral::FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// A literal as its number, a property reference as "[name]".
Json Bound(const BoundFloat& value)
{
    // The reference wins over the number: with a name set, the literal in value is left out. A
    // name whose text is _Cull gives the string "[_Cull]", while name -1 with value 2 gives the
    // number 2.0.
    if (value.name != -1)
        return "[" + PropertyName(value.name) + "]";
    return value.value;
}

// A vector is bound either as a whole or by component. If vectorName is set, the result is a
// single string; otherwise it is an array of four, in which each component may itself be a number
// or a reference, such as [1.0, "[_G]", 0.0, 1.0].
Json Bound(const BoundVector& value)
{
    if (value.vectorName != -1)
        return "[" + PropertyName(value.vectorName) + "]";
    return Json::array({Bound(value.x), Bound(value.y), Bound(value.z), Bound(value.w)});
}

Json Tags(const ShaderTagMap& tags)
{
    // Starting from an explicit object makes an empty map print as {}; a default Json would print
    // as null.
    Json out = Json::object();
    // Both sides of the map are ids that GetShaderTagName turns into text.
    for (const auto& [name, value] : tags)
        out[GetShaderTagName(name)] = GetShaderTagName(value);
    return out;
}

// Writes a target to source map with the target slot number as a string key, as JSON keys must be
// strings. Slots without a source are left out.
Json Channels(const ChannelAssigns& channels)
{
    Json out = Json::object();
    // Bit n of the target map says that slot n is fed. A map of 0x5 has bits 0 and 2 set, so only
    // the keys "0" and "2" appear.
    for (int target = 0; target < ChannelAssigns::kInputSlotCount; ++target)
        if (channels.GetTargetMap() & (1u << target))
            out[std::to_string(target)] = int(channels.GetSourceForTarget(target));
    return out;
}

// Gives the word as text because JSON has no hexadecimal numbers. The width is fixed, so 255
// becomes "0x000000FF"; with its terminator the text takes 11 of the 16 bytes.
Json Hex(uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", word);
    return text;
}

// Takes four separate values because the parsed and runtime stencil groups are different types
// with the same members. All four have one type, so swapped arguments would still compile: keep
// the order compare, pass, fail, zfail.
Json StencilGroup(const BoundFloat& compare, const BoundFloat& pass, const BoundFloat& fail, const BoundFloat& zfail)
{
    return Json{{"comp", Bound(compare)}, {"pass", Bound(pass)}, {"fail", Bound(fail)}, {"zfail", Bound(zfail)}};
}

// Shows a pass state before any property is looked up, so bound fields may come out as "[name]"
// strings. Plain fields such as lighting and lod are written as they are.
Json ParsedStateJson(const ParsedState& s)
{
    Json stencil = Json::array();
    for (const ParsedStencilGroup& g : s.stencil)
        stencil.push_back(StencilGroup(g.compare, g.pass, g.fail, g.zfail));
    // A braced list becomes an object when each element is a pair starting with a string.
    // Json::array is spelled out for the lists, which keeps them arrays whatever their elements
    // are. The ordered type prints the keys in the order written here.
    return Json{
        {"name", s.name},
        {"ztest", Bound(s.depthTest)},
        {"zwrite", Bound(s.depthWrite)},
        {"alphaTest", Bound(s.alphaTest)},
        {"alphaRef", Bound(s.alphaRef)},
        {"cull", Bound(s.cull)},
        {"offset", Json::array({Bound(s.offsetFactor), Bound(s.offsetUnits)})},
        {"blend", Json::array({Bound(s.srcBlend), Bound(s.dstBlend), Bound(s.srcBlendAlpha), Bound(s.dstBlendAlpha)})},
        {"blendOp", Json::array({Bound(s.blendOp), Bound(s.blendOpAlpha)})},
        {"colorMask", Bound(s.colorMask)},
        {"alphaToMask", Bound(s.alphaToMask)},
        {"lighting", s.lighting},
        {"separateSpecular", s.separateSpecular},
        {"color", Bound(s.color)},
        {"material", Json{{"ambient", Bound(s.ambient)},
                          {"diffuse", Bound(s.diffuse)},
                          {"specular", Bound(s.specular)},
                          {"emission", Bound(s.emission)},
                          {"shininess", Bound(s.shininess)}}},
        {"colorMaterial", s.colorMaterialMode},
        {"stencil", Json{{"ref", Bound(s.stencilRef)},
                         {"readMask", Bound(s.stencilReadMask)},
                         {"writeMask", Bound(s.stencilWriteMask)},
                         {"faces", stencil}}},
        {"fog", Json{{"mode", s.fogMode},
                     {"color", Bound(s.fogColor)},
                     {"density", Bound(s.fogDensity)},
                     {"range", Json::array({Bound(s.fogStart), Bound(s.fogEnd)})}}},
        {"gpuProgramID", s.gpuProgramID},
        {"channels", Channels(s.channels)},
        {"tags", Tags(s.tags)},
        {"lod", s.lod}};
}

Json SubProgramJson(const ParsedSubProgram& p)
{
    Json values = Json::array();
    for (const auto& v : p.values)
        values.push_back(
            Json{{"name", v.name}, {"kind", v.kind}, {"index", v.index}, {"count", v.count}, {"matrix", v.matrix}});
    Json textures = Json::array();
    for (const auto& t : p.textures)
        textures.push_back(
            Json{{"name", t.name}, {"index", t.index}, {"dimension", t.dimension}, {"sampler", t.sampler}});
    Json keywords = Json::array();
    // Tests each keyword index against the set, so the names come out in index order and not in
    // the order of the shader text. Json copies the characters, so the pointer is needed only
    // during the call.
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        if (p.keywords.IsEnabled(i))
            keywords.push_back(GetShaderKeywordName(i).c_str());
    Json buffers = Json::array();
    for (const auto& b : p.constantBuffers)
        buffers.push_back(Json{{"name", b.name}, {"size", b.size}});
    return Json{{"platform", p.platform}, {"keywords", keywords}, {"channels", Channels(p.channels)},
                {"values", values},       {"textures", textures}, {"constantBuffers", buffers},
                {"source", p.source}};
}

// Serves both parsed and runtime texture stages. The constant colour and the lightmap matrix have
// keys only when their flags are set, so a reader must take a missing key as "not used".
Json StageJson(int32_t texture, uint32_t color, uint32_t alpha, bool hasConstant, const BoundVector& constant,
               bool lightmap)
{
    // Both branches are wrapped in Json because a null pointer and a string have no common type
    // for the conditional.
    Json out{{"texture", texture == -1 ? Json(nullptr) : Json(PropertyName(texture))},
             {"colorCombiner", Hex(color)},
             {"alphaCombiner", Hex(alpha)}};
    if (hasConstant)
        out["constantColor"] = Bound(constant);
    if (lightmap)
        out["lightmapMatrix"] = true;
    return out;
}

// Indexed by stage number, in step with the programs arrays. The loops that use it start at stage
// 1, so the first entry never becomes a key. A larger kProgramStageCount needs a name added here,
// as entries without an initializer are null pointers.
const char* const kStageNames[kProgramStageCount] = {"", "vp", "fp", "gp", "hp", "dp"};

// Tries the variant's alternatives in turn, and the "kind" key tells the reader which other keys
// to expect.
Json ParsedPassJson(const ParsedPass& pass)
{
    if (const auto* use = std::get_if<ParsedUsePass>(&pass))
        return Json{{"kind", "use"}, {"reference", use->reference}};
    if (const auto* grab = std::get_if<ParsedGrabPass>(&pass))
        return Json{{"kind", "grab"}, {"name", grab->name}, {"texture", grab->textureName}, {"tags", Tags(grab->tags)}};
    // std::get throws if the variant holds something else, so a new kind of pass needs its own
    // branch above this line.
    const ParsedNormalPass& normal = std::get<ParsedNormalPass>(pass);
    Json programs = Json::object();
    for (int stage = 1; stage < kProgramStageCount; ++stage)
    {
        // A stage without a program has no key at all, whereas a stage that is flagged but has no
        // subprograms gets an empty array.
        if (!normal.hasProgram[stage])
            continue;
        Json list = Json::array();
        for (const ParsedSubProgram& p : normal.programs[stage])
            list.push_back(SubProgramJson(p));
        programs[kStageNames[stage]] = list;
    }
    Json stages = Json::array();
    for (const ParsedTextureStage& s : normal.stages)
        stages.push_back(StageJson(s.texture, s.colorCombiner, s.alphaCombiner, s.hasConstantColor, s.constantColor,
                                   s.usesLightmapMatrix));
    return Json{
        {"kind", "normal"}, {"state", ParsedStateJson(normal.state)}, {"programs", programs}, {"stages", stages}};
}

// Indexed directly by a property's type, so the order must follow the type's values and a new type
// needs its name added here.
const char* const kPropertyTypeNames[] = {"color", "vector", "float", "range", "texture"};
}

Json TokensToJson(const std::vector<ShaderToken>& tokens)
{
    Json out = Json::array();
    for (const ShaderToken& token : tokens)
    {
        Json entry{{"token", GetShaderTokenName(token.code)}, {"code", token.code}, {"line", token.line}};
        // The first test that holds picks the member to print. A token that passes none of them
        // gets no "value" key.
        if (GetShaderTokenName(token.code) == "NUMBER")
            entry["value"] = token.number;
        else if (ShaderTokenHasText(token.code))
            entry["value"] = token.text;
        else if (ShaderTokenHasInteger(token.code))
            entry["value"] = token.integer;
        out.push_back(entry);
    }
    return out;
}

Json ParsedShaderToJson(const ParsedShader& shader)
{
    // Null means that the shader has no properties block, and [] that the block is empty. The loop
    // below can append in either case, since push_back turns a null into an array.
    Json properties = shader.hasProperties ? Json::array() : Json(nullptr);
    for (const ParsedProperty& p : shader.properties)
    {
        Json entry{
            {"name", p.name},
            {"description", p.description},
            {"type", kPropertyTypeNames[p.type]},
            {"flags", p.flags},
            {"attributes", p.attributes},
            {"default", Json::array({p.defaultValue[0], p.defaultValue[1], p.defaultValue[2], p.defaultValue[3]})}};
        if (p.type == kParsedPropertyTexture)
        {
            entry["texture"] = p.defaultTexture;
            entry["dimension"] = p.textureDimension;
        }
        properties.push_back(entry);
    }
    Json subShaders = Json::array();
    for (const ParsedSubShader& s : shader.subShaders)
    {
        Json passes = Json::array();
        for (const ParsedPass& pass : s.passes)
            passes.push_back(ParsedPassJson(pass));
        subShaders.push_back(Json{{"lod", s.lod}, {"tags", Tags(s.tags)}, {"passes", passes}});
    }
    // Pairs in an array keep the list's order and any repeated name, which an object keyed by name
    // would lose.
    Json dependencies = Json::array();
    for (const auto& [name, value] : shader.dependencies)
        dependencies.push_back(Json::array({name, value}));
    return Json{
        {"name", shader.name},         {"properties", properties},          {"subShaders", subShaders},
        {"fallback", shader.fallback}, {"fallbackOff", shader.fallbackOff}, {"customEditor", shader.customEditor},
        {"dependencies", dependencies}};
}

// Shows each pass twice over: "state" holds the bindings as stored, and "device" the values that
// MakeDeviceDescriptions derives from them. Comparing the two shows how a setting reaches the
// device.
Json RuntimeShaderToJson(const RuntimeShader& shader)
{
    Json subShaders = Json::array();
    for (const RuntimeSubShader& s : shader.subShaders)
    {
        Json passes = Json::array();
        for (const RuntimePassRef& pass : s.passes)
        {
            const PassDeviceDescriptions d = MakeDeviceDescriptions(pass->state, nullptr, nullptr);
            Json programs = Json::object();
            // Only the number of variants is given for each stage, unlike the parsed form, which
            // lists every subprogram. Stages with a null program are skipped.
            for (int stage = 1; stage < kProgramStageCount; ++stage)
                if (pass->programs[stage])
                    programs[kStageNames[stage]] = pass->programs[stage]->variants.size();
            Json stages = Json::array();
            for (const RuntimeTextureStage& t : pass->stages)
                stages.push_back(StageJson(t.texture, t.colorCombiner, t.alphaCombiner, t.hasConstantColor,
                                           t.constantColor, t.usesLightmapMatrix));
            Json stencil = Json::array();
            for (const PassStencilGroup& g : pass->state.stencil)
                stencil.push_back(StencilGroup(g.compare, g.pass, g.fail, g.zfail));
            const PassRenderState& st = pass->state;
            // Most state keys match those of ParsedStateJson, but two differ in shape: here
            // "stencil" is the bare list of groups and fog is just "fogMode", while the parsed
            // form has an object for each.
            passes.push_back(Json{
                {"kind", pass->kind == kRuntimePassGrab ? "grab" : "normal"},
                {"name", pass->name},
                {"lightMode", GetLightModeName(pass->lightMode)},
                {"tags", Tags(pass->tags)},
                {"state", Json{{"blend", Json::array({Bound(st.srcBlend), Bound(st.dstBlend), Bound(st.srcBlendAlpha),
                                                      Bound(st.dstBlendAlpha)})},
                               {"blendOp", Json::array({Bound(st.blendOp), Bound(st.blendOpAlpha)})},
                               {"colorMask", Bound(st.colorMask)},
                               {"ztest", Bound(st.depthTest)},
                               {"zwrite", Bound(st.depthWrite)},
                               {"cull", Bound(st.cull)},
                               {"offset", Json::array({Bound(st.offsetFactor), Bound(st.offsetUnits)})},
                               {"alphaTest", Bound(st.alphaTest)},
                               {"alphaRef", Bound(st.alphaRef)},
                               {"color", Bound(st.color)},
                               {"lighting", st.lighting},
                               {"fogMode", st.fogMode},
                               {"stencil", stencil}}},
                {"device",
                 Json{{"blend",
                       Json::array({d.blend.srcBlend, d.blend.dstBlend, d.blend.srcBlendAlpha, d.blend.dstBlendAlpha})},
                      {"blendOp", Json::array({d.blend.blendOp, d.blend.blendOpAlpha})},
                      {"colorMask", d.blend.renderTargetWriteMask},
                      {"depthFunc", d.depth.depthFunc},
                      {"depthWrite", d.depth.depthWrite},
                      {"cull", d.raster.cullMode},
                      {"depthBias", d.raster.depthBias},
                      {"slopeScaledDepthBias", d.raster.slopeScaledDepthBias},
                      {"stencilEnabled", d.stencil.stencilEnable},
                      {"stencilFront", Json::array({d.stencil.stencilFuncFront, d.stencil.stencilPassOpFront,
                                                    d.stencil.stencilFailOpFront, d.stencil.stencilZFailOpFront})},
                      {"stencilBack", Json::array({d.stencil.stencilFuncBack, d.stencil.stencilPassOpBack,
                                                   d.stencil.stencilFailOpBack, d.stencil.stencilZFailOpBack})}}},
                {"programs", programs},
                {"programsUnsupported", pass->programsUnsupported},
                {"stages", stages},
                {"propertyBytes", pass->properties.bytes}});
        }
        subShaders.push_back(Json{{"lod", s.lod},
                                  {"tags", Tags(s.tags)},
                                  {"renderQueue", s.renderQueue},
                                  {"lightModeGroups", s.lightModeGroups},
                                  {"castsShadows", s.castsShadows},
                                  {"shadowCasterPass", s.shadowCasterPass},
                                  {"usablePassCount", s.usablePassCount},
                                  {"needsDefaultPass", s.needsDefaultPass},
                                  {"passes", passes}});
    }
    return Json{{"name", shader.name}, {"fallback", shader.fallback}, {"subShaders", subShaders}};
}

// Warnings and errors share one list and differ by the "warning" flag, so a list with entries need
// not mean failure. For its exit code main asks HasErrors instead of looking at the length.
Json ErrorsToJson(const ShaderErrorList& errors)
{
    Json out = Json::array();
    for (const ShaderError& e : errors.Records())
        out.push_back(Json{{"line", e.line}, {"message", e.message}, {"warning", e.warning}});
    return out;
}
