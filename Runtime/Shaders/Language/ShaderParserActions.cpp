// The parser's actions that need more than a line, the scan context's helpers and the bound
// value conversions.
#include <cstring>
#include <mutex>
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderParseContext.h"
#include "Runtime/Shaders/Language/ShaderTags.h"

namespace
{
// Property names and keywords are interned in process-wide tables; parses on several threads
// take turns here.
std::mutex& ShaderInterningLock()
{
    // The mutex is not recursive, so code that holds it, as EnableKeywords does, must not call
    // InternPropertyName or anything built on it such as PropertyFloat.
    static std::mutex lock;
    return lock;
}

int InternPropertyName(const char* name)
{
    std::lock_guard<std::mutex> guard(ShaderInterningLock());
    return Tintral::FastPropertyName(name).index;
}

struct PropertyFlagName
{
    const char* name;
    uint32_t flag;
};
// AddProperty matches these names without regard to case. An attribute found here only sets its
// flag and is not kept as text; "Gamma" and "sRGB" set the same flag.
const PropertyFlagName kPropertyFlagNames[] = {
    {"HideInInspector", kPropertyHideInInspector},
    {"PerRendererData", kPropertyPerRendererData},
    {"NoScaleOffset", kPropertyNoScaleOffset},
    {"Normal", kPropertyNormal},
    {"HDR", kPropertyHDR},
    {"Gamma", kPropertyGamma},
    {"sRGB", kPropertyGamma},
};

// Whether a BindChannels pair makes sense: generic attributes take any source; otherwise the
// source must match the kind of input.
bool IsValidChannelBinding(int source, int target)
{
    if (target >= 12 && target <= 27)
        return true;
    switch (source)
    {
        case kShaderChannelVertex: return target == 0;
        case kShaderChannelNormal: return target == 2;
        case kShaderChannelColor: return target == 1;
        default:
            // This range test relies on the channel enumerators from TexCoord0 to Tangent being
            // consecutive. Each of them may feed any target from 3 to 11, so TexCoord0 to 5 passes
            // and TexCoord0 to 2 is refused.
            return source >= kShaderChannelTexCoord0 && source <= kShaderChannelTangent && target >= 3 && target <= 11;
    }
}
}

BoundFloat PropertyFloat(const char* name)
{
    // The value is only a placeholder here; the interned index in name identifies the property.
    BoundFloat result;
    result.value = 0.0f;
    result.name = InternPropertyName(name);
    return result;
}

BoundVector LiteralVector(float x, float y, float z, float w)
{
    BoundVector result;
    result.x = LiteralFloat(x);
    result.y = LiteralFloat(y);
    result.z = LiteralFloat(z);
    result.w = LiteralFloat(w);
    return result;
}

BoundVector PropertyVector(const char* name)
{
    // The four components are literal zeros because the property is named once for the whole
    // vector, not per component.
    BoundVector result = LiteralVector(0.0f, 0.0f, 0.0f, 0.0f);
    result.vectorName = InternPropertyName(name);
    return result;
}

// The name is already an interned index, or -1 from PlainLiteral, so it is copied as it is and no
// lock is taken.
BoundFloat ToBound(const ShaderLangFloat& value)
{
    BoundFloat result;
    result.value = value.value;
    result.name = value.name;
    return result;
}

BoundVector ToBound(const ShaderLangVector& value)
{
    BoundVector result;
    result.x = ToBound(value.x);
    result.y = ToBound(value.y);
    result.z = ToBound(value.z);
    result.w = ToBound(value.w);
    result.vectorName = value.name;
    return result;
}

// A name of -1 marks a plain number; PlainProperty stores an interned index there instead.
ShaderLangFloat PlainLiteral(float value) { return ShaderLangFloat{value, -1}; }

ShaderLangFloat PlainProperty(const char* name) { return ShaderLangFloat{0.0f, InternPropertyName(name)}; }

// Only targets whose bit is set in the block's map are bound, so the other slots of the
// destination keep what they had. The shift needs kInputSlotCount to be no more than 32.
void ChannelMerge(ChannelAssigns& into, const ChannelAssigns& block)
{
    for (int target = 0; target < ChannelAssigns::kInputSlotCount; ++target)
        if (block.GetTargetMap() & (1u << target))
            into.Bind(block.GetSourceForTarget(target), target);
}

// Only ASCII letters change, whatever the locale; the bytes of multi-byte characters pass through
// untouched.
std::string ShaderUpperCase(const char* text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

// --- Scan context ---------------------------------------------------------------------------

char* ShaderStringArena::Copy(const char* text, size_t length)
{
    // The limit includes the terminator: a text of 32767 characters still fits a shared block, one
    // of 32768 gets its own.
    const size_t kBlockSize = 32768;
    size_t needed = length + 1;
    char* target;
    if (needed > kBlockSize)
    {
        m_Large.push_back(std::make_unique<char[]>(needed));
        target = m_Large.back().get();
    }
    else
    {
        // A text is never split. With 32760 bytes used, a text of 10 characters needs 11, so a new
        // block starts and the last 8 bytes of the old one stay unused. Capacity starts at 0,
        // which makes the first copy allocate. Earlier pointers stay valid, because a growing
        // vector moves only the owning pointers, not the blocks.
        if (m_Used + needed > m_Capacity)
        {
            m_Blocks.push_back(std::make_unique<char[]>(kBlockSize));
            m_Used = 0;
            m_Capacity = kBlockSize;
        }
        target = m_Blocks.back().get() + m_Used;
        m_Used += needed;
    }
    std::memcpy(target, text, length);
    target[length] = '\0';
    return target;
}

void ShaderScanContext::SetLineFromDirective(const char* text)
{
    const char* at = text + 5; // "#LINE"
    while (*at == ' ' || *at == '\t')
        ++at;
    uint32_t number = 0;
    for (int digits = 0; digits < 255 && *at >= '0' && *at <= '9'; ++digits, ++at)
        number = number * 10u + uint32_t(*at - '0');
    line = int(number);
}

bool ShaderScanContext::AddDirectiveMessage(const char* text, size_t keywordLength, bool warning)
{
    const char* start = text + keywordLength;
    while (*start == ' ' || *start == '\t')
        ++start;
    // The text must still end with its line break, since one character is taken off. For "#error"
    // followed by blanks and the break, only the break is left, the length is 0 and the scan
    // fails.
    size_t length = std::strlen(start) - 1; // the consumed line break
    if (length == 0)
    {
        Fail(warning ? "#warning not terminated" : "#error not terminated");
        return false;
    }
    if (errors)
        errors->Add(std::string(start, length), line, warning);
    return true;
}

// Returning 0, the end-of-input code, lets a caller pass the result straight on as its token. The
// ended flag then makes ShaderLanglex answer 0 without running the scanner again.
int ShaderScanContext::Fail(const char* message)
{
    ReportParseError(message);
    ended = true;
    return 0;
}

void ShaderScanContext::ReportParseError(const char* message)
{
    // Without a list the message is dropped, but Fail still ends the scan.
    if (errors)
        errors->Add(std::string("Parse error: ") + message, line, false);
}

int ShaderColorMaskBits(const char* text)
{
    // Bits are combined with OR, so order and repeats don't matter: "RGB" gives 8 + 4 + 2 = 14,
    // and "0" leaves 0. Unknown characters are ignored.
    int bits = 0;
    for (; *text; ++text)
    {
        switch (*text)
        {
            case 'R':
            case 'r': bits |= 8; break;
            case 'G':
            case 'g': bits |= 4; break;
            case 'B':
            case 'b': bits |= 2; break;
            case 'A':
            case 'a': bits |= 1; break;
            default: break;
        }
    }
    return bits;
}

int ShaderCountLineFeeds(const char* text, size_t length)
{
    int count = 0;
    // Counting goes by length, not up to a NUL, and a carriage return adds nothing, so a CR LF
    // pair counts as one line.
    for (size_t i = 0; i < length; ++i)
        count += text[i] == '\n';
    return count;
}

// --- Parse actions --------------------------------------------------------------------------

void ShaderParseContext::Warning(const std::string& message) { errors->Add(message, Line(), true); }

void ShaderParseContext::Error(const std::string& message) { errors->Add(message, Line(), false); }

void ShaderParseContext::AddProperty(const char* name, const char* description, int type, const float* values,
                                     int count)
{
    ParsedProperty property;
    property.name = name;
    property.description = description;
    property.type = type;
    // The caller must pass at least count values, and no more than defaultValue can hold. A null
    // pointer is fine with a count of 0, as AddTextureProperty uses it.
    for (int i = 0; i < count; ++i)
        property.defaultValue[i] = values[i];
    for (const std::string& attribute : attributes)
    {
        uint32_t flag = 0;
        for (const PropertyFlagName& known : kPropertyFlagNames)
            if (CompareCaseInsensitiveASCII(attribute.c_str(), known.name) == 0)
                flag = known.flag;
        if (flag)
            property.flags |= flag;
        else
            property.attributes.push_back(attribute);
    }
    properties.push_back(std::move(property));
}

void ShaderParseContext::AddTextureProperty(const char* name, const char* description, const char* texture,
                                            int dimension)
{
    // The property must be appended first, because the two lines below reach it through
    // properties.back().
    AddProperty(name, description, kParsedPropertyTexture, nullptr, 0);
    properties.back().defaultTexture = texture;
    properties.back().textureDimension = dimension;
}

void ShaderParseContext::BindChannel(ChannelAssigns& channels, const char* source, int target, bool validate)
{
    int channel = ShaderChannelFromName(KavriStr(source));
    if (validate && !IsValidChannelBinding(channel, target))
    {
        errors->Add("Invalid channel binding (" + std::to_string(channel) + " to " + std::to_string(target) + ")", 0,
                    false);
        return;
    }
    channels.Bind(ShaderChannel(channel), target);
}

void ShaderParseContext::AddTag(ShaderTagMap& map, const char* name, const char* value)
{
    // Name and value are both stored as tag ids, so spellings that differ only in ASCII case are
    // the same tag.
    map.emplace(GetShaderTagID(name), GetShaderTagID(value));
}

void ShaderParseContext::MergeTags(ShaderTagMap& into)
{
    for (const auto& [name, value] : tags)
        into.emplace(name, value);
}

void ShaderParseContext::EndMaterialBlock()
{
    // The block's state is taken out before the pop so its values outlive it. Only the material
    // fields go to the enclosing state; anything else set inside the block is dropped.
    ParsedState block = std::move(states.back());
    PopState();
    ParsedState& state = Top();
    state.ambient = block.ambient;
    state.diffuse = block.diffuse;
    state.specular = block.specular;
    state.emission = block.emission;
    state.shininess = block.shininess;
}

void ShaderParseContext::EndFogBlock()
{
    // The same hand-over as in EndMaterialBlock, limited to the fog fields. All of them are
    // copied, including those the block didn't set.
    ParsedState block = std::move(states.back());
    PopState();
    ParsedState& state = Top();
    state.fogColor = block.fogColor;
    state.fogMode = block.fogMode;
    state.fogDensity = block.fogDensity;
    state.fogStart = block.fogStart;
    state.fogEnd = block.fogEnd;
}

void ShaderParseContext::EndStencilBlock()
{
    // Stencil settings also return through a popped state; a new stencil field must be added to
    // this list or it is lost at the end of the block.
    ParsedState block = std::move(states.back());
    PopState();
    ParsedState& state = Top();
    state.stencilRef = block.stencilRef;
    state.stencilReadMask = block.stencilReadMask;
    state.stencilWriteMask = block.stencilWriteMask;
    for (int face = 0; face < 3; ++face)
        state.stencil[face] = block.stencil[face];
}

void ShaderParseContext::BeginPass()
{
    PushState();
    // Emptying the slots keeps programs of an earlier pass out of this one and keeps StoreProgram
    // from reporting false duplicates.
    for (int slot = 0; slot < kProgramStageCount; ++slot)
    {
        slots[slot].clear();
        slotFilled[slot] = false;
    }
    stages.clear();
}

void ShaderParseContext::EndPass()
{
    ParsedNormalPass pass;
    // The state is copied while it is still on top; PopState must come last.
    pass.state = Top();
    for (int slot = 0; slot < kProgramStageCount; ++slot)
    {
        pass.programs[slot] = std::move(slots[slot]);
        // The flag is kept apart from the list because StoreProgram marks a slot filled even when
        // no subprogram was kept for it.
        pass.hasProgram[slot] = slotFilled[slot];
        slots[slot].clear();
        slotFilled[slot] = false;
    }
    pass.stages = std::move(stages);
    // A moved-from vector has no guaranteed content, so it is cleared before the next pass uses
    // it.
    stages.clear();
    passes.emplace_back(std::move(pass));
    PopState();
}

void ShaderParseContext::EndSubShader()
{
    ParsedSubShader subShader;
    subShader.passes = std::move(passes);
    passes.clear();
    // Tags and LOD are read from the subshader's own state, so this has to happen before PopState.
    subShader.tags = Top().tags;
    subShader.lod = Top().lod;
    shader->subShaders.push_back(std::move(subShader));
    PopState();
}

void ShaderParseContext::StoreProgram(const char* kind)
{
    // Slot 0 has no name and stands for "not found", which is why the search starts at 1: "fp"
    // gives slot 2, and an unknown kind leaves 0.
    static const char* const kKinds[kProgramStageCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    int slot = 0;
    for (int i = 1; i < kProgramStageCount; ++i)
        if (std::strcmp(kind, kKinds[i]) == 0)
            slot = i;
    if (slot == 0)
    {
        Error("Shader program had errors");
        // The collected subprograms are discarded, or they would end up in the next program
        // stored.
        subPrograms.clear();
        return;
    }
    // A duplicate is reported, yet the later program still replaces the earlier one.
    if (slotFilled[slot])
        Error(std::string("Shader program of type '") + kind + "' already exists");
    slots[slot] = std::move(subPrograms);
    slotFilled[slot] = true;
    subPrograms.clear();
}

void ShaderParseContext::BeginSubProgram(const char* platform)
{
    // A subprogram without a platform is kept for every target. When the platform doesn't match,
    // subProgram stays empty, and the parameter and keyword actions return early until
    // EndSubProgram.
    skipSubProgram = platform && !PlatformStringMatches(target, platform);
    subProgram.reset();
    if (!skipSubProgram)
    {
        subProgram.emplace();
        if (platform)
            subProgram->platform = platform;
    }
}

void ShaderParseContext::EndSubProgram()
{
    if (subProgram)
        subPrograms.push_back(std::move(*subProgram));
    subProgram.reset();
    skipSubProgram = false;
}

void ShaderParseContext::AddValueParameter(int kind, float index, const char* name, float count, bool matrix)
{
    if (!subProgram)
        return;
    ParsedSubProgram::ValueParameter parameter;
    parameter.name = name;
    parameter.kind = kind;
    // Numbers arrive as floats and are truncated toward zero.
    parameter.index = int(index);
    parameter.count = int(count);
    parameter.matrix = matrix;
    subProgram->values.push_back(std::move(parameter));
}

void ShaderParseContext::AddTextureParameter(float index, const char* name, int dimension, float sampler)
{
    if (!subProgram)
        return;
    ParsedSubProgram::TextureParameter parameter;
    parameter.name = name;
    parameter.dimension = dimension;
    // Without an index the texture takes the next one, as its sampler too.
    parameter.index = index < 0 ? int(subProgram->textures.size()) : int(index);
    // For the third texture with index and sampler both negative, two are already stored, so both
    // become 2. With index 5 and a negative sampler, the sampler is 5.
    parameter.sampler = sampler < 0 ? parameter.index : int(sampler);
    subProgram->textures.push_back(std::move(parameter));
}

void ShaderParseContext::EnableKeywords()
{
    if (!subProgram)
        return;
    // One lock covers the whole loop, as creating a keyword touches the shared table.
    std::lock_guard<std::mutex> guard(ShaderInterningLock());
    for (const std::string& keyword : keywords)
        subProgram->keywords.Enable(CreateShaderKeyword(keyword.c_str()));
}

void ShaderParseContext::SetStageMatrix(const char* name)
{
    // The comparison is case-sensitive, and any other name only produces a warning.
    if (std::strcmp(name, "kavri_LightmapMatrix") == 0)
        stage.usesLightmapMatrix = true;
    else
        Warning(std::string("Fixed function texture matrix '") + name + "' used; they don't do anything now");
}

// The word comes back unchanged, so a caller can warn and use the value in one expression.
uint32_t ShaderParseContext::CombinerWarning(const char* removed, uint32_t word)
{
    Warning(std::string("Support for SetTexture combiner ") + removed + " has been removed");
    return word;
}
