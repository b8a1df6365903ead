/*
 * Turns a parsed pass state into the form kept at run time, and that form into the plain numbers
 * the device states are made from. ConvertPassState runs once per pass and keeps property
 * references unresolved, noting the properties the fixed-function values need.
 * MakeDeviceDescriptions later resolves the references against a sheet and context, so the same
 * state can give different descriptions for different materials. CollectStatePropertyIDs lists the
 * properties those descriptions depend on, and IsBlendStateSupported checks an evaluated blend
 * state against a build target.
 */
#include "Runtime/Shaders/Language/PassRenderState.h"
#include <algorithm>
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderTags.h"

namespace
{
const uint32_t kFirstBuiltinPropertyID = 0x40000000u;

// A reference never counts as a literal, even when its property currently holds the same number,
// so tests made with this hold for every material.
bool IsLiteral(const BoundFloat& value, float literal) { return value.name == -1 && value.value == literal; }

// Where references are read: the sheet (may be null) and the pass context (null: every
// reference reads 0).
struct StateValueSource
{
    const Tintral::PropertySheet* sheet;
    const Tintral::ShaderPassContext* context;
};

// A name of -1 marks a literal. The context is tested before the lookup because the lookup takes
// it by reference; the sheet is passed on as a pointer and may be null.
float Evaluate(const BoundFloat& value, const StateValueSource& properties)
{
    if (value.name == -1)
        return value.value;
    if (!properties.context)
        return 0.0f;
    Tintral::FastPropertyName name;
    name.index = value.name;
    return Tintral::FindFloatPropertyValue(properties.sheet, *properties.context, name);
}

// Truncated to an integer and clamped to the enumeration's range.
uint8_t EvaluateClamped(const BoundFloat& value, const StateValueSource& properties, int maximum)
{
    float evaluated = Evaluate(value, properties);
    // The negated comparison is what catches NaN, for which every ordered comparison is false.
    // Converting NaN or a negative float to an unsigned byte would not be well defined.
    if (!(evaluated > 0.0f)) // negative and NaN
        return 0;
    // Tested on the float, before the conversion, so a huge value cannot overflow the integer.
    // With a maximum of 8, 3.7 gives 3 and 250 gives 8.
    if (evaluated >= float(maximum))
        return uint8_t(maximum);
    return uint8_t(int(evaluated));
}

// True only when all four values are the literals that MakeDefaultPassRenderState sets. A group
// with any property reference is not default, whatever the property holds, and therefore enables
// the stencil test.
bool IsDefaultStencilGroup(const PassStencilGroup& group)
{
    return IsLiteral(group.compare, 8.0f) && IsLiteral(group.pass, 0.0f) && IsLiteral(group.fail, 0.0f) &&
           IsLiteral(group.zfail, 0.0f);
}

// The four outputs share one type, so the compiler does not notice swapped arguments: callers must
// pass compare, pass, fail, depth-fail in that order. The comparison goes up to 8, the operations
// up to 7.
void WriteStencilFace(const PassStencilGroup& group, const StateValueSource& properties, uint8_t& compare,
                      uint8_t& pass, uint8_t& fail, uint8_t& zfail)
{
    compare = EvaluateClamped(group.compare, properties, 8);
    pass = EvaluateClamped(group.pass, properties, 7);
    fail = EvaluateClamped(group.fail, properties, 7);
    zfail = EvaluateClamped(group.zfail, properties, 7);
}
}

void PropertySizeSet::Add(int32_t id, int size)
{
    // Seen as unsigned, a negative ID lies above the built-in limit, so the second test rejects
    // every negative ID as well.
    if (id == -1 || uint32_t(id) >= kFirstBuiltinPropertyID)
        return;
    // The binary search relies on the IDs being sorted, and inserting at the position it returns
    // keeps them so. Appending instead would break the duplicate test for later calls.
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id)
        return;
    ids.insert(at, id);
    bytes += size;
}

void PropertySizeSet::AddVector(const BoundVector& vector)
{
    // A whole-vector binding takes precedence and the component names are then not looked at.
    // Otherwise literal components drop out in Add, so a vector with only x and y bound to two new
    // properties adds 8 bytes.
    if (vector.vectorName != -1)
    {
        Add(vector.vectorName, 16);
        return;
    }
    for (const BoundFloat* component : {&vector.x, &vector.y, &vector.z, &vector.w})
        Add(component->name, 4);
}

PassRenderState MakeDefaultPassRenderState()
{
    PassRenderState state;
    for (BoundVector* colour : {&state.color, &state.diffuse, &state.ambient, &state.specular, &state.emission})
        *colour = LiteralVector(0.0f, 0.0f, 0.0f, 1.0f);
    // Unlike the other colours, the fog colour starts with alpha 0.
    state.fogColor = LiteralVector(0.0f, 0.0f, 0.0f, 0.0f);
    state.fogEnd = LiteralFloat(1.0f);
    state.fogDensity = LiteralFloat(1.0f);
    state.stencilReadMask = LiteralFloat(255.0f);
    state.stencilWriteMask = LiteralFloat(255.0f);
    // Comparison 8 is what IsDefaultStencilGroup looks for, so a pass that sets no stencil values
    // leaves the stencil test disabled.
    for (PassStencilGroup& group : state.stencil)
        group.compare = LiteralFloat(8.0f);
    return state;
}

// Starts from the defaults, then overwrites them field by field. The device state cache is not
// touched and so starts empty. A new setting has to be copied here, or the pass silently keeps its
// default.
PassRenderState ConvertPassState(const ParsedState& parsed, PropertySizeSet& properties)
{
    PassRenderState state = MakeDefaultPassRenderState();
    state.alphaRef = parsed.alphaRef;
    state.shininess = parsed.shininess;
    state.color = parsed.color;
    state.diffuse = parsed.diffuse;
    state.ambient = parsed.ambient;
    state.specular = parsed.specular;
    state.emission = parsed.emission;
    state.stencilRef = parsed.stencilRef;
    state.lighting = parsed.lighting;
    state.separateSpecular = parsed.separateSpecular;
    state.fogStart = parsed.fogStart;
    state.fogEnd = parsed.fogEnd;
    state.fogDensity = parsed.fogDensity;
    state.fogColor = parsed.fogColor;
    state.fogMode = parsed.fogMode;
    state.colorMaterialMode = parsed.colorMaterialMode;
    state.srcBlend = parsed.srcBlend;
    state.dstBlend = parsed.dstBlend;
    state.srcBlendAlpha = parsed.srcBlendAlpha;
    state.dstBlendAlpha = parsed.dstBlendAlpha;
    state.blendOp = parsed.blendOp;
    state.blendOpAlpha = parsed.blendOpAlpha;
    state.colorMask = parsed.colorMask;
    state.alphaTest = parsed.alphaTest;
    state.alphaToMask = parsed.alphaToMask;
    state.depthWrite = parsed.depthWrite;
    state.depthTest = parsed.depthTest;
    state.cull = parsed.cull;
    state.offsetUnits = parsed.offsetUnits;
    state.offsetFactor = parsed.offsetFactor;
    state.stencilReadMask = parsed.stencilReadMask;
    state.stencilWriteMask = parsed.stencilWriteMask;
    for (int face = 0; face < 3; ++face)
    {
        const ParsedStencilGroup& from = parsed.stencil[face];
        state.stencil[face] = PassStencilGroup{from.compare, from.pass, from.fail, from.zfail};
    }
    state.gpuProgramID = parsed.gpuProgramID;

    // Only values that are not part of the device state objects are entered here. References in
    // blend, depth, raster and stencil settings are gathered separately by
    // CollectStatePropertyIDs.
    for (const BoundFloat* value :
         {&state.alphaRef, &state.shininess, &state.stencilRef, &state.fogStart, &state.fogEnd, &state.fogDensity})
        properties.Add(value->name, 4);
    for (const BoundVector* vector :
         {&state.color, &state.diffuse, &state.ambient, &state.specular, &state.emission, &state.fogColor})
        properties.AddVector(*vector);

    // Shadow casters written with the usual Offset 1, 1 render without offset.
    auto lightMode = parsed.tags.find(GetShaderTagID("LIGHTMODE"));
    // Only literal offsets are dropped; an offset bound to a property stays, even if the property
    // holds 1. The end test must come before the iterator is read, since a pass may have no such
    // tag.
    if (IsLiteral(state.offsetFactor, 1.0f) && IsLiteral(state.offsetUnits, 1.0f) && lightMode != parsed.tags.end() &&
        lightMode->second == GetShaderTagID("SHADOWCASTER"))
    {
        state.offsetFactor = LiteralFloat(0.0f);
        state.offsetUnits = LiteralFloat(0.0f);
    }
    return state;
}

PassDeviceDescriptions MakeDeviceDescriptions(const PassRenderState& state, const Tintral::PropertySheet* sheet,
                                              const Tintral::ShaderPassContext* context)
{
    const StateValueSource properties{sheet, context};
    PassDeviceDescriptions result;
    GfxBlendState& blend = result.blend;
    blend.srcBlend = EvaluateClamped(state.srcBlend, properties, 10);
    blend.dstBlend = EvaluateClamped(state.dstBlend, properties, 10);
    blend.srcBlendAlpha = EvaluateClamped(state.srcBlendAlpha, properties, 10);
    blend.dstBlendAlpha = EvaluateClamped(state.dstBlendAlpha, properties, 10);
    blend.blendOp = EvaluateClamped(state.blendOp, properties, 20);
    blend.blendOpAlpha = EvaluateClamped(state.blendOpAlpha, properties, 20);
    blend.renderTargetWriteMask = EvaluateClamped(state.colorMask, properties, 15);
    blend.alphaTest = EvaluateClamped(state.alphaTest, properties, 8);
    blend.alphaToMask = Evaluate(state.alphaToMask, properties) != 0.0f;

    result.depth.depthWrite = Evaluate(state.depthWrite, properties) != 0.0f;
    result.depth.depthFunc = EvaluateClamped(state.depthTest, properties, 8);

    // Evaluated once and kept, because the stencil settings below depend on the same cull mode as
    // the raster state.
    const int cull = EvaluateClamped(state.cull, properties, 2);
    result.raster.cullMode = cull;
    // The constant bias is cut to an integer, so 1.9 gives 1 and -0.5 gives 0, while the
    // slope-scaled bias keeps its fraction.
    result.raster.depthBias = int(Evaluate(state.offsetUnits, properties));
    result.raster.slopeScaledDepthBias = Evaluate(state.offsetFactor, properties);

    GfxStencilState& stencil = result.stencil;
    stencil.readMask = uint8_t(int(Evaluate(state.stencilReadMask, properties)));
    stencil.writeMask = uint8_t(int(Evaluate(state.stencilWriteMask, properties)));
    // Copies, since the both-faces settings may replace them below and the state itself has to
    // stay unchanged for the next material.
    PassStencilGroup front = state.stencil[kStencilFrontFace];
    PassStencilGroup back = state.stencil[kStencilBackFace];
    // Settings for both faces go to the faces that are drawn.
    if (!IsDefaultStencilGroup(state.stencil[kStencilBothFaces]))
    {
        if (cull != kCullBack)
            back = state.stencil[kStencilBothFaces];
        if (cull != kCullFront)
            front = state.stencil[kStencilBothFaces];
    }
    // A default group is not written, so that face keeps the values GfxStencilState starts with.
    // One non-default face is enough to enable the stencil test.
    if (!IsDefaultStencilGroup(front))
    {
        WriteStencilFace(front, properties, stencil.stencilFuncFront, stencil.stencilPassOpFront,
                         stencil.stencilFailOpFront, stencil.stencilZFailOpFront);
        stencil.stencilEnable = true;
    }
    if (!IsDefaultStencilGroup(back))
    {
        WriteStencilFace(back, properties, stencil.stencilFuncBack, stencil.stencilPassOpBack,
                         stencil.stencilFailOpBack, stencil.stencilZFailOpBack);
        stencil.stencilEnable = true;
    }
    return result;
}

bool IsBlendStateSupported(const GfxBlendState& blend, const ShaderBuildTarget& target)
{
    // Looks for a factor that multiplies a colour by itself: the source scaled by the source
    // colour, or the destination by the destination colour. The crossed forms, such as a source
    // scaled by the destination colour, need no such support.
    auto usesColorFactor = [](int source, int destination) {
        return source == kBlendSrcColor || source == kBlendOneMinusSrcColor || destination == kBlendDstColor ||
               destination == kBlendOneMinusDstColor;
    };
    if (!target.hasBlendColorFactors &&
        (usesColorFactor(blend.srcBlend, blend.dstBlend) || usesColorFactor(blend.srcBlendAlpha, blend.dstBlendAlpha)))
        return false;
    // Compares evaluated values, so a pass that writes separate alpha settings equal to the colour
    // ones still passes on a target without separate alpha blending.
    if (!target.hasSeparateAlphaBlend && (blend.srcBlend != blend.srcBlendAlpha ||
                                          blend.dstBlend != blend.dstBlendAlpha || blend.blendOp != blend.blendOpAlpha))
        return false;
    // Both operations are checked, since the alpha one may need a feature that the colour one does
    // not.
    for (int op : {int(blend.blendOp), int(blend.blendOpAlpha)})
    {
        if ((op == kBlendOpSub || op == kBlendOpRevSub) && !target.hasBlendSubtract)
            return false;
        if ((op == kBlendOpMin || op == kBlendOpMax) && !target.hasBlendMinMax)
            return false;
        // Operations from 5 upwards are treated as logic operations.
        if (op >= 5 && !target.hasBlendLogicOps)
            return false;
    }
    return true;
}

// Appends to the list without clearing it, each ID once and in the order first met.
// HashStatePropertyValues hashes in list order, so changing the order of the fields here changes
// the keys. The alpha and stencil references are left out because MakeDeviceDescriptions does not
// read them.
void CollectStatePropertyIDs(const PassRenderState& state, std::vector<int32_t>& ids)
{
    auto enter = [&ids](const BoundFloat& value) {
        if (value.name != -1 && std::find(ids.begin(), ids.end(), value.name) == ids.end())
            ids.push_back(value.name);
    };
    for (const BoundFloat* value :
         {&state.srcBlend, &state.dstBlend, &state.srcBlendAlpha, &state.dstBlendAlpha, &state.blendOp,
          &state.blendOpAlpha, &state.colorMask, &state.alphaTest, &state.alphaToMask, &state.depthWrite,
          &state.depthTest, &state.cull, &state.offsetUnits, &state.offsetFactor, &state.stencilReadMask,
          &state.stencilWriteMask})
        enter(*value);
    for (const PassStencilGroup& group : state.stencil)
        for (const BoundFloat* value : {&group.compare, &group.pass, &group.fail, &group.zfail})
            enter(*value);
}
