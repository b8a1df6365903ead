/*
 * Assembles the text of a vs_2_0 vertex program from small assembly fragments chosen by two key
 * words. BuildFixedFunctionVertexProgram picks the fragments, AddFragment places the ones they
 * depend on in front, and Link gives inputs, shared values and scratch their registers and writes
 * the final text. Fragments pass values to each other by name, so the order of the list is the
 * order of computation: a value's writer must come before its readers. The result also carries a
 * mask of the constant groups the fragments declare.
 */
#include "Runtime/GfxDeviceD3D9/D3D9FixedFunctionVertexProgram.h"
#include <cstring>
#include <vector>

namespace
{
// Vertex inputs a fragment reads, in register-assignment order.
enum VertexInput : uint32_t
{
    // Bit n stands for entry n of kInputNames and kInputDeclarations, so the three must keep the
    // same order.
    kInputPosition = 1u << 0,
    kInputNormal = 1u << 1,
    kInputUV0 = 1u << 2, // to kInputUV0 << 3
    kInputColor = 1u << 6
};
const int kInputCount = 7;

// Values other fragments compute first, in the order they are added.
enum VertexDependency : uint32_t
{
    // AddFragment walks these bits from kNeedsCPOS to kNeedsNORM, so a new one has to lie between
    // the two or the loop's bounds must change.
    kNeedsCPOS = 1u << 0,
    kNeedsCNOR = 1u << 1,
    kNeedsVIEW = 1u << 2,
    kNeedsREFL = 1u << 3,
    kNeedsNORM = 1u << 4
};

// A piece of assembly with the facts Link needs to place it. The masks and name lists must agree
// with the text, since Link does not work them out from it.
struct VertexFragment
{
    uint32_t inputs;
    // Constant groups the text reads; Link ORs them into the program's usedConstants.
    uint32_t constants;
    uint32_t dependencies;
    int temporaries;
    // A value listed here keeps its register at least up to this fragment. A name used in the text
    // but missing here could find its register already given to another value.
    const char* reads;  // names separated by spaces; "$0" is the fragment's name argument
    const char* writes; // names separated by spaces
    // Assembly with placeholders: $IPOS and its like for vertex inputs, $O_NAME for a shared
    // value, $I_0 for the value named by the argument, $TMP0 to $TMP9 for scratch and $PARAM for
    // the number argument.
    const char* text;
};

const char* const kInputNames[kInputCount] = {"$IPOS", "$INOR", "$IUV0", "$IUV1", "$IUV2", "$IUV3", "$ICOL"};
const char* const kInputDeclarations[kInputCount] = {"dcl_position",  "dcl_normal",    "dcl_texcoord0", "dcl_texcoord1",
                                                     "dcl_texcoord2", "dcl_texcoord3", "dcl_color"};

// Clip position by four dot products, so c12-c15 hold the rows of the matrix. It goes straight to
// oPos and leaves no named value.
const VertexFragment kTransform = {kInputPosition,
                                   kD3D9FFUsesMVP,
                                   0,
                                   0,
                                   "",
                                   "",
                                   "dp4 oPos.x, $IPOS, c12\n"
                                   "dp4 oPos.y, $IPOS, c13\n"
                                   "dp4 oPos.z, $IPOS, c14\n"
                                   "dp4 oPos.w, $IPOS, c15\n"};
const VertexFragment kNORM = {kInputNormal, 0, 0, 0, "", "NORM", "mov $O_NORM, $INOR\n"};
// Position in view space as x * c4 + y * c5 + z * c6 + w * c7. Here the constants are the matrix's
// columns, unlike the rows that kTransform uses.
const VertexFragment kCPOS = {kInputPosition,
                              kD3D9FFUsesModelView,
                              0,
                              0,
                              "",
                              "CPOS",
                              "mul $O_CPOS, $IPOS.x, c4\n"
                              "mad $O_CPOS, $IPOS.y, c5, $O_CPOS\n"
                              "mad $O_CPOS, $IPOS.z, c6, $O_CPOS\n"
                              "mad $O_CPOS, $IPOS.w, c7, $O_CPOS\n"};
// The normal is multiplied by the transposed inverse of the model-view matrix, which keeps it
// perpendicular to the surface under uneven scaling. The sum is built in scratch so that nrm reads
// a different register from the one it writes.
const VertexFragment kCNOR = {0,
                              kD3D9FFUsesInverseMV,
                              kNeedsNORM,
                              1,
                              "NORM",
                              "CNOR",
                              "mul $TMP0, $O_NORM.x, c8\n"
                              "mad $TMP0, $O_NORM.y, c9, $TMP0\n"
                              "mad $TMP0, $O_NORM.z, c10, $TMP0\n"
                              "nrm $O_CNOR.xyz, $TMP0\n"};
// In view space the eye is at the origin, so the direction to it is the negated position. The w
// component holds 1 / length while the vector is normalised.
const VertexFragment kVIEW = {0,
                              0,
                              kNeedsCPOS,
                              0,
                              "CPOS",
                              "VIEW",
                              "dp3 $O_VIEW.w, $O_CPOS, $O_CPOS\n"
                              "rsq $O_VIEW.w, $O_VIEW.w\n"
                              "mul $O_VIEW.xyz, -$O_CPOS, $O_VIEW.w\n"};
// One copy per texture coordinate set. The copy gives the set a name, so several output
// coordinates can read it through kTexCoord.
const VertexFragment kUV[4] = {
    {kInputUV0 << 0, 0, 0, 0, "", "UV0", "mov $O_UV0, $IUV0\n"},
    {kInputUV0 << 1, 0, 0, 0, "", "UV1", "mov $O_UV1, $IUV1\n"},
    {kInputUV0 << 2, 0, 0, 0, "", "UV2", "mov $O_UV2, $IUV2\n"},
    {kInputUV0 << 3, 0, 0, 0, "", "UV3", "mov $O_UV3, $IUV3\n"},
};
// Output coordinate = uv * scale (xy) + offset (zw), with the result repeated in zw. For uv (0.5,
// 0.25), scale (2, 2) and offset (0.5, 0) it is (1.5, 0.5). The constants c0-c3 have no bit in the
// mask here.
const VertexFragment kTexCoord = {0, 0, 0, 0, "$0", "", "mad oT$PARAM, $I_0.xyxy, c$PARAM.xyxy, c$PARAM.zwzw\n"};
const VertexFragment kVertexColor = {kInputColor, 0, 0, 0, "", "", "mov oD0, $ICOL\n"};
// c45.z is 1, so all four components become 1.
const VertexFragment kWhite = {0, kD3D9FFUsesConstants, 0, 0, "", "", "mov oD0, c45.z\n"};
// Starts the diffuse sum at (0, 0, 0, 1). The lights add to xyz alone, so w is still 1 when the
// material's alpha is multiplied in.
const VertexFragment kLitInit = {0, kD3D9FFUsesConstants, 0, 0, "", "DIFF", "mov $O_DIFF, c45.xxxz\n"};
const VertexFragment kLitInitSpecular = {0,
                                         kD3D9FFUsesConstants,
                                         0,
                                         0,
                                         "",
                                         "DIFF SPEC",
                                         "mov $O_DIFF, c45.xxxz\n"
                                         "mov $O_SPEC, c45.x\n"};

// The light loops walk the packed lights with a0.x, kept in a temporary's w (vs_2_0 cannot
// read a0): light k of the group is at c60 + offset + 4k. c45 = (0, 4, 1, 0.5).
#define KAVRI_LIGHT_LOOP_BEGIN(counter, offset, temp) \
    "mov " temp ".w, " offset "\n" \
    "rep " counter "\n" \
    "mova a0.x, " temp ".w\n"
// Steps by c45.y = 4 constants to the next light. The loop's start reloads a0.x from this w in
// every pass, so a loop body may use the temporary's xyz but must leave its w alone.
#define KAVRI_LIGHT_LOOP_END(temp) \
    "add " temp ".w, " temp ".w, c45.y\n" \
    "endrep\n"

// N.L of a directional light into $TMP0.x, clamped at 0; the gate (N.L > 0) into $TMP0.y.
#define KAVRI_DIRECTIONAL_BODY \
    "dp3 $TMP0.x, $O_CNOR, c61[a0.x]\n" \
    "slt $TMP0.y, c45.x, $TMP0.x\n" \
    "max $TMP0.x, $TMP0.x, c45.x\n" \
    "mad $O_DIFF.xyz, $TMP0.x, c62[a0.x], $O_DIFF\n"

// Point and spot lights: L in $TMP0.xyz and d^2 in $TMP0.w; $TMP1.x N.L clamped at 0, $TMP1.y
// the attenuation (0 beyond the range), $TMP1.z the gate (N.L > 0).
#define KAVRI_POINT_ATTENUATION \
    "add $TMP0.xyz, c60[a0.x], -$O_CPOS\n" \
    "dp3 $TMP0.w, $TMP0, $TMP0\n" \
    "rsq $TMP1.w, $TMP0.w\n" \
    "mul $TMP0.xyz, $TMP0, $TMP1.w\n" \
    "dp3 $TMP1.x, $O_CNOR, $TMP0\n" \
    "slt $TMP1.z, c45.x, $TMP1.x\n" \
    "max $TMP1.x, $TMP1.x, c45.x\n" \
    "mul $TMP1.y, c63[a0.x].w, $TMP0.w\n" \
    "add $TMP1.y, $TMP1.y, c45.z\n" \
    "rcp $TMP1.y, $TMP1.y\n" \
    "sge $TMP1.w, c63[a0.x].z, $TMP0.w\n" \
    "mul $TMP1.y, $TMP1.y, $TMP1.w\n"
#define KAVRI_SPOT_FACTOR \
    "dp3 $TMP1.w, $TMP0, c61[a0.x]\n" \
    "add $TMP1.w, $TMP1.w, -c63[a0.x].y\n" \
    "mul $TMP1.w, $TMP1.w, c63[a0.x].x\n" \
    "max $TMP1.w, $TMP1.w, c45.x\n" \
    "min $TMP1.w, $TMP1.w, c45.z\n" \
    "mul $TMP1.y, $TMP1.y, $TMP1.w\n"
// Replaces N.L in $TMP1.x by its product with the attenuation, then adds the light's colour c62
// scaled by it.
#define KAVRI_POINT_DIFFUSE \
    "mul $TMP1.x, $TMP1.x, $TMP1.y\n" \
    "mad $O_DIFF.xyz, $TMP1.x, c62[a0.x], $O_DIFF\n"
// Specular of a point or spot light: H = normalise(L + VIEW) in $TMP2.xyz.
#define KAVRI_POINT_SPECULAR \
    "add $TMP2.xyz, $TMP0, $O_VIEW\n" \
    "dp3 $TMP1.x, $TMP2, $TMP2\n" \
    "rsq $TMP1.x, $TMP1.x\n" \
    "mul $TMP2.xyz, $TMP2, $TMP1.x\n" \
    "dp3 $TMP1.x, $TMP2, $O_CNOR\n" \
    "max $TMP1.x, $TMP1.x, c45.x\n" \
    "pow $TMP1.x, $TMP1.x, c47.w\n" \
    "mul $TMP1.y, $TMP1.y, $TMP1.z\n" \
    "mul $TMP1.x, $TMP1.x, $TMP1.y\n" \
    "mad $O_SPEC.xyz, $TMP1.x, c62[a0.x], $O_SPEC\n"

// Every light fragment reads the lights from c60 up and also the small numbers in c45.
const uint32_t kLightConstants = kD3D9FFUsesConstants | kD3D9FFUsesLights;
// Directional lights: i1 holds their number and c48.y the offset of the first. With an offset of 8
// the second light starts at c60 + 8 + 4 = c72. The loop index sits in $TMP0.w, beside the N.L and
// gate that the body writes.
const VertexFragment kDirectional = {0,
                                     kLightConstants,
                                     kNeedsCNOR,
                                     1,
                                     "CNOR DIFF",
                                     "DIFF",
                                     KAVRI_LIGHT_LOOP_BEGIN("i1", "c48.y", "$TMP0")
                                         KAVRI_DIRECTIONAL_BODY KAVRI_LIGHT_LOOP_END("$TMP0")};
// Point lights, counted by i2 from offset c48.z. The attenuation is 1 / (1 + c63.w * d^2), or 0
// once d^2 exceeds c63.z: with c63.w = 1 and d^2 = 3 inside the range it is 0.25. The index lives
// in $TMP2.w because the body fills all of $TMP0 and $TMP1.
const VertexFragment kPoint = {0,
                               kLightConstants,
                               kNeedsCPOS | kNeedsCNOR,
                               3,
                               "CPOS CNOR DIFF",
                               "DIFF",
                               KAVRI_LIGHT_LOOP_BEGIN("i2", "c48.z", "$TMP2")
                                   KAVRI_POINT_ATTENUATION KAVRI_POINT_DIFFUSE KAVRI_LIGHT_LOOP_END("$TMP2")};
// Spot lights, counted by i0 from offset c48.x: the point light calculation with the cone factor
// put between attenuation and diffuse.
const VertexFragment kSpot = {
    0,
    kLightConstants,
    kNeedsCPOS | kNeedsCNOR,
    3,
    "CPOS CNOR DIFF",
    "DIFF",
    KAVRI_LIGHT_LOOP_BEGIN("i0", "c48.x", "$TMP2")
        KAVRI_POINT_ATTENUATION KAVRI_SPOT_FACTOR KAVRI_POINT_DIFFUSE KAVRI_LIGHT_LOOP_END("$TMP2")};
// Adds a highlight to the directional loop: H = normalise(L + VIEW), and N.H clamped at 0 is
// raised to the power c47.w. The gate in $TMP0.y removes highlights from surfaces turned away from
// the light, where N.H alone can still be positive.
const VertexFragment kDirectionalSpecular = {
    0,
    kLightConstants | kD3D9FFUsesSpecular,
    kNeedsCNOR | kNeedsVIEW,
    2,
    "CNOR VIEW DIFF SPEC",
    "DIFF SPEC",
    KAVRI_LIGHT_LOOP_BEGIN("i1", "c48.y", "$TMP0") KAVRI_DIRECTIONAL_BODY
    "add $TMP1.xyz, c61[a0.x], $O_VIEW\n"
    "dp3 $TMP1.w, $TMP1, $TMP1\n"
    "rsq $TMP1.w, $TMP1.w\n"
    "mul $TMP1.xyz, $TMP1, $TMP1.w\n"
    "dp3 $TMP1.x, $TMP1, $O_CNOR\n"
    "max $TMP1.x, $TMP1.x, c45.x\n"
    "pow $TMP1.x, $TMP1.x, c47.w\n"
    "mul $TMP1.x, $TMP1.x, $TMP0.y\n"
    "mad $O_SPEC.xyz, $TMP1.x, c62[a0.x], $O_SPEC\n" KAVRI_LIGHT_LOOP_END("$TMP0")};
const VertexFragment kPointSpecular = {
    0,
    kLightConstants | kD3D9FFUsesSpecular,
    kNeedsCPOS | kNeedsCNOR | kNeedsVIEW,
    3,
    "CPOS CNOR VIEW DIFF SPEC",
    "DIFF SPEC",
    KAVRI_LIGHT_LOOP_BEGIN("i2", "c48.z", "$TMP2") KAVRI_POINT_ATTENUATION
    "mul $TMP1.w, $TMP1.x, $TMP1.y\n"
    "mad $O_DIFF.xyz, $TMP1.w, c62[a0.x], $O_DIFF\n" KAVRI_POINT_SPECULAR KAVRI_LIGHT_LOOP_END("$TMP2")};
// The cone factor is already multiplied into $TMP1.y when diffuse and highlight are computed, so
// both fade out together at the edge of the cone.
const VertexFragment kSpotSpecular = {
    0,
    kLightConstants | kD3D9FFUsesSpecular,
    kNeedsCPOS | kNeedsCNOR | kNeedsVIEW,
    3,
    "CPOS CNOR VIEW DIFF SPEC",
    "DIFF SPEC",
    KAVRI_LIGHT_LOOP_BEGIN("i0", "c48.x", "$TMP2") KAVRI_POINT_ATTENUATION KAVRI_SPOT_FACTOR
    "mul $TMP1.w, $TMP1.x, $TMP1.y\n"
    "mad $O_DIFF.xyz, $TMP1.w, c62[a0.x], $O_DIFF\n" KAVRI_POINT_SPECULAR KAVRI_LIGHT_LOOP_END("$TMP2")};
// Ends the lighting: the sum times c46, plus c44, limited to 1. Alpha is c46.w, as the sum's w is
// 1 and c44 is added to xyz alone.
const VertexFragment kColorEnd = {0,
                                  kD3D9FFUsesDiffuse | kD3D9FFUsesAmbient | kD3D9FFUsesConstants,
                                  0,
                                  0,
                                  "DIFF",
                                  "",
                                  "mul $O_DIFF, $O_DIFF, c46\n"
                                  "add $O_DIFF.xyz, $O_DIFF, c44\n"
                                  "min oD0, $O_DIFF, c45.z\n"};
// As kColorEnd, with the vertex colour added as light of its own. Its alpha is ignored; alpha
// still comes from c46.w.
const VertexFragment kColorEndEmission = {kInputColor,
                                          kD3D9FFUsesDiffuse | kD3D9FFUsesAmbient | kD3D9FFUsesConstants,
                                          0,
                                          0,
                                          "DIFF",
                                          "",
                                          "mul $O_DIFF, $O_DIFF, c46\n"
                                          "add $O_DIFF.xyz, $O_DIFF, c44\n"
                                          "add $O_DIFF.xyz, $O_DIFF, $ICOL\n"
                                          "min oD0, $O_DIFF, c45.z\n"};
// The vertex colour takes the place of c46 and also scales the scene ambient in c57. Alpha is
// therefore the vertex alpha.
const VertexFragment kColorEndAmbientDiffuse = {kInputColor,
                                                kD3D9FFUsesSceneAmbient | kD3D9FFUsesAmbient | kD3D9FFUsesConstants,
                                                0,
                                                0,
                                                "DIFF",
                                                "",
                                                "mul $O_DIFF, $O_DIFF, $ICOL\n"
                                                "mad $O_DIFF.xyz, $ICOL, c57, $O_DIFF\n"
                                                "add $O_DIFF.xyz, $O_DIFF, c44\n"
                                                "min oD0, $O_DIFF, c45.z\n"};
// c47 holds the specular colour in xyz and the exponent in w. The exponent does no harm in the
// product, because the w of the specular sum stays 0 from kLitInitSpecular on.
const VertexFragment kSpecularEnd = {0,
                                     kD3D9FFUsesSpecular | kD3D9FFUsesConstants,
                                     0,
                                     0,
                                     "SPEC",
                                     "",
                                     "mul $O_SPEC, $O_SPEC, c47\n"
                                     "min oD1, $O_SPEC, c45.z\n"};

#undef KAVRI_LIGHT_LOOP_BEGIN
#undef KAVRI_LIGHT_LOOP_END
#undef KAVRI_DIRECTIONAL_BODY
#undef KAVRI_POINT_ATTENUATION
#undef KAVRI_SPOT_FACTOR
#undef KAVRI_POINT_DIFFUSE
#undef KAVRI_POINT_SPECULAR

const VertexFragment* DependencyFragment(uint32_t bit)
{
    switch (bit)
    {
        case kNeedsCPOS: return &kCPOS;
        case kNeedsCNOR: return &kCNOR;
        case kNeedsVIEW: return &kVIEW;
        case kNeedsNORM: return &kNORM;
        default: return nullptr; // the reflection vector is never selected here
    }
}

// A fragment at its place in the program. The same fragment may be listed more than once with
// different arguments, as kTexCoord is for each output coordinate.
struct ListedFragment
{
    // Points at one of the constants above, so comparing addresses is enough to recognise a
    // fragment.
    const VertexFragment* fragment;
    std::string name; // the name argument ("UV0"), empty for none
    int parameter;
};

// The longest list has 19 entries: 11 for specular lighting with all three light kinds, then four
// UV copies and four output coordinates.
const size_t kMaxFragments = 32;
// vs_2_0 offers r0 to r11. The largest demand is in the specular point and spot loops, with five
// named values and three scratch registers.
const int kMaxTemporaries = 12;

// Appends a fragment after everything it depends on, depth first. With the transform and
// kLitInitSpecular listed, adding kDirectionalSpecular appends NORM, CNOR, CPOS, VIEW and then
// itself; a kPointSpecular after it appends just itself.
void AddFragment(std::vector<ListedFragment>& list, const VertexFragment& fragment, const char* name = "",
                 int parameter = 0)
{
    // A fragment with the same arguments is already in the list, and its dependencies stand before
    // it, so nothing is left to add.
    for (const ListedFragment& listed : list)
        if (listed.fragment == &fragment && listed.parameter == parameter && listed.name == name)
            return;
    for (uint32_t bit = kNeedsCPOS; bit <= kNeedsNORM; bit <<= 1)
        if (fragment.dependencies & bit)
            if (const VertexFragment* dependency = DependencyFragment(bit))
                AddFragment(list, *dependency);
    // A full list drops the fragment silently, so kMaxFragments must grow with the longest
    // possible selection.
    if (list.size() < kMaxFragments)
        list.push_back(ListedFragment{&fragment, name, parameter});
}

// Splits a list at spaces and puts the argument in place of "$0": "CPOS CNOR" gives two names,
// "$0" with argument "UV1" gives "UV1", and an empty list gives none.
std::vector<std::string> SplitNames(const char* names, const std::string& argument)
{
    std::vector<std::string> out;
    const char* at = names;
    while (*at)
    {
        while (*at == ' ')
            ++at;
        const char* end = at;
        while (*end && *end != ' ')
            ++end;
        // False after trailing spaces, where no name is left.
        if (end > at)
        {
            std::string name(at, end);
            out.push_back(name == "$0" ? argument : name);
        }
        at = end;
    }
    return out;
}

// A shared value and its lifetime, from the first fragment that writes it to the last that reads
// or writes it, both included. The register is -1 until one is assigned.
struct NamedValue
{
    std::string name;
    size_t first;
    size_t last;
    int reg;
};

std::string TemporaryRegister(int reg) { return "r" + std::to_string(reg); }

// Links the fragments: inputs to v registers in order of first use, named values and each
// fragment's temporaries to r0-r11 by lifetime.
D3D9FixedFunctionVertexProgram Link(const std::vector<ListedFragment>& list)
{
    D3D9FixedFunctionVertexProgram program;
    // The v register of each input, or -1 for an input that no fragment reads and that is
    // therefore not declared.
    int inputRegister[kInputCount];
    for (int& reg : inputRegister)
        reg = -1;
    int nextInput = 0;
    std::vector<NamedValue> names;
    // The pointer it returns is valid until names grows, so it is used at once and not kept.
    auto findName = [&names](const std::string& name) -> NamedValue* {
        for (NamedValue& value : names)
            if (value.name == name)
                return &value;
        return nullptr;
    };
    // First pass: collects inputs, lifetimes and constants of the whole list. No text can be
    // written yet, because a register's choice depends on how long its value is needed.
    for (size_t i = 0; i < list.size(); ++i)
    {
        const VertexFragment& fragment = *list[i].fragment;
        for (int input = 0; input < kInputCount; ++input)
            if ((fragment.inputs & (1u << input)) && inputRegister[input] < 0)
                inputRegister[input] = nextInput++;
        for (const std::string& name : SplitNames(fragment.reads, list[i].name))
            if (NamedValue* value = findName(name))
                value->last = i;
        for (const std::string& name : SplitNames(fragment.writes, list[i].name))
        {
            // A second writer keeps the existing value and its register. This is how the light
            // fragments go on adding to the DIFF that the first one set.
            if (NamedValue* value = findName(name))
                value->last = i;
            else
                names.push_back(NamedValue{name, i, i, -1});
        }
        program.usedConstants |= fragment.constants;
    }
    // First fit: a name takes the lowest register free over its whole lifetime.
    for (NamedValue& value : names)
        for (int reg = 0; reg < kMaxTemporaries && value.reg < 0; ++reg)
        {
            bool free = true;
            // Lifetimes that touch in one fragment count as overlapping. With one directional
            // group, DIFF lives over fragments 1-5, NORM over 2-3 and CNOR over 3-4: they get r0,
            // r1 and r2, because kCNOR reads NORM while it writes CNOR.
            for (const NamedValue& other : names)
                if (&other != &value && other.reg == reg && other.first <= value.last && value.first <= other.last)
                    free = false;
            if (free)
                value.reg = reg;
        }

    std::string& text = program.text;
    text.reserve(1024);
    text += "vs_2_0\n";
    // Declares the inputs in register order. kTransform comes first in the list, so the position
    // is v0.
    for (int reg = 0; reg < nextInput; ++reg)
        for (int input = 0; input < kInputCount; ++input)
            if (inputRegister[input] == reg)
                text += std::string(kInputDeclarations[input]) + " v" + std::to_string(reg) + "\n";

    // Second pass: copies each fragment's text and replaces the placeholders.
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ListedFragment& listed = list[i];
        // Registers that hold no named value during this fragment serve as its scratch. In the
        // example above the directional loop gets r1 for $TMP0, since NORM is no longer needed.
        // Scratch does not carry over to the next fragment.
        std::vector<int> freeRegisters;
        for (int reg = 0; reg < kMaxTemporaries; ++reg)
        {
            bool used = false;
            for (const NamedValue& value : names)
                if (value.reg == reg && value.first <= i && i <= value.last)
                    used = true;
            if (!used)
                freeRegisters.push_back(reg);
        }
        text += "\n";
        for (const char* at = listed.fragment->text; *at;)
        {
            if (*at != '$')
            {
                text += *at++;
                continue;
            }
            bool replaced = false;
            for (int input = 0; input < kInputCount && !replaced; ++input)
            {
                const size_t length = strlen(kInputNames[input]);
                if (strncmp(at, kInputNames[input], length) == 0)
                {
                    // A fragment may name just the inputs in its mask; another one might have no
                    // register.
                    text += "v" + std::to_string(inputRegister[input]);
                    at += length;
                    replaced = true;
                }
            }
            if (replaced)
                continue;
            if (strncmp(at, "$I_0", 4) == 0)
            {
                const NamedValue* value = findName(listed.name);
                text += TemporaryRegister(value ? value->reg : 0);
                at += 4;
            }
            else if (strncmp(at, "$O_", 3) == 0)
            {
                // A name runs over capitals and digits, so in "$O_CNOR.xyz" it ends at the dot and
                // the component suffix is copied as it stands. Names of shared values must keep to
                // these characters.
                const char* end = at + 3;
                while ((*end >= 'A' && *end <= 'Z') || (*end >= '0' && *end <= '9'))
                    ++end;
                const NamedValue* value = findName(std::string(at + 3, end));
                text += TemporaryRegister(value ? value->reg : 0);
                at = end;
            }
            else if (strncmp(at, "$TMP", 4) == 0 && at[4] >= '0' && at[4] <= '9')
            {
                // $TMPk is the k-th free register, counted from 0, so the same placeholder can
                // mean different registers in different fragments.
                const size_t k = size_t(at[4] - '0');
                text += TemporaryRegister(k < freeRegisters.size() ? freeRegisters[k] : kMaxTemporaries - 1);
                at += 5;
            }
            else if (strncmp(at, "$PARAM", 6) == 0)
            {
                text += std::to_string(listed.parameter);
                at += 6;
            }
            else
                text += *at++;
        }
    }
    return program;
}
}

// word0 holds four bits per texture coordinate, of which the low two choose the UV set; word1
// holds the lighting flags and the number of coordinates. The order of the calls matters: start
// values, lights, final colour, then texture coordinates.
D3D9FixedFunctionVertexProgram BuildFixedFunctionVertexProgram(uint32_t word0, uint32_t word1)
{
    std::vector<ListedFragment> list;
    AddFragment(list, kTransform);
    const bool specular = (word1 & kD3D9FFSpecular) != 0;
    if (word1 & kD3D9FFLighting)
    {
        // Must come before the lights, which add to the sums it sets.
        AddFragment(list, specular ? kLitInitSpecular : kLitInit);
        if (word1 & kD3D9FFDirectionalLights)
            AddFragment(list, specular ? kDirectionalSpecular : kDirectional);
        if (word1 & kD3D9FFPointLights)
            AddFragment(list, specular ? kPointSpecular : kPoint);
        if (word1 & kD3D9FFSpotLights)
            AddFragment(list, specular ? kSpotSpecular : kSpot);
        // The mode is compared without a shift: 1 adds the vertex colour as emission, 2 uses it
        // for ambient and diffuse. Any other value, or a mesh without colours, takes the
        // material's constants.
        const uint32_t colorMaterial = word1 & kD3D9FFColorMaterialMask;
        if ((word1 & kD3D9FFHasVertexColor) && colorMaterial == 1)
            AddFragment(list, kColorEndEmission);
        else if ((word1 & kD3D9FFHasVertexColor) && colorMaterial == 2)
            AddFragment(list, kColorEndAmbientDiffuse);
        else
            AddFragment(list, kColorEnd);
        // Only the lit path writes oD1; without lighting the specular flag has no effect.
        if (specular)
            AddFragment(list, kSpecularEnd);
    }
    else
        AddFragment(list, (word1 & kD3D9FFHasVertexColor) ? kVertexColor : kWhite);

    const int texCoords = int((word1 & kD3D9FFTexCoordCountMask) >> kD3D9FFTexCoordCountShift);
    // Scale and offset of coordinate i live in c<i>, and c4 begins the model-view matrix: four
    // coordinates at most, whatever the key's four bits hold.
    const int count = texCoords > 4 ? 4 : texCoords;
    // Copies the sets in use first. Two coordinates that share a set list its copy once, because
    // AddFragment skips the repeat.
    for (int i = 0; i < count; ++i)
        AddFragment(list, kUV[(word0 >> (4 * i)) & 3]);
    // With word0 = 0x10 and a count of 2, oT0 is made from UV0 with c0 and oT1 from UV1 with c1.
    for (int i = 0; i < count; ++i)
    {
        const int set = int((word0 >> (4 * i)) & 3);
        const std::string name = "UV" + std::to_string(set);
        AddFragment(list, kTexCoord, name.c_str(), i);
    }
    return Link(list);
}
