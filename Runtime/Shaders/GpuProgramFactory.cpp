#include "Runtime/Shaders/GpuProgramFactory.h"
#include <cctype>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
// Never usable: a program for another renderer or platform, or one whose back-end is not built.
class PlaceholderGpuProgram : public GpuProgram
{
};

// Several prefixes share one family. Error, unknown, other-platform and ARB texts have families of
// their own because the check and the creation treat them apart from texts that merely belong to
// another renderer.
enum ProgramFamily
{
    kFamilyUnknown,
    kFamilyError,
    kFamilyGLSL,
    kFamilyGLES3,
    kFamilyGLES,
    kFamilyD3D9,
    kFamilyD3D11Level9,
    kFamilyD3D11,
    kFamilyOtherPlatform,
    kFamilyARB
};

// Comparing only the prefix's length also copes with a text shorter than the prefix: strncmp stops
// at the terminator and reports a difference.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

ProgramFamily ClassifyProgram(const char* source)
{
    struct Prefix
    {
        const char* text;
        ProgramFamily family;
    };
    // Longer prefixes first where one begins another ("!!GLES3" / "!!GLES", "vs_4_0_level_9" / "vs_4_0").
    static const Prefix kPrefixes[] = {{"!!error", kFamilyError},
                                       {"!!GLSL", kFamilyGLSL},
                                       {"!!GLES3", kFamilyGLES3},
                                       {"!!GLES", kFamilyGLES},
                                       {"vs_2_0", kFamilyD3D9},
                                       {"vs_3_0", kFamilyD3D9},
                                       {"ps_2_0", kFamilyD3D9},
                                       {"ps_3_0", kFamilyD3D9},
                                       {"vs_4_0_level_9", kFamilyD3D11Level9},
                                       {"ps_4_0_level_9", kFamilyD3D11Level9},
                                       {"vs_dx11", kFamilyD3D11},
                                       {"vs_4_0", kFamilyD3D11},
                                       {"vs_5_0", kFamilyD3D11},
                                       {"ps_dx11", kFamilyD3D11},
                                       {"ps_4_0", kFamilyD3D11},
                                       {"ps_5_0", kFamilyD3D11},
                                       {"gs_4_0", kFamilyD3D11},
                                       {"gs_5_0", kFamilyD3D11},
                                       {"hs_5_0", kFamilyD3D11},
                                       {"ds_5_0", kFamilyD3D11},
                                       {"vs_360", kFamilyOtherPlatform},
                                       {"ps_360", kFamilyOtherPlatform},
                                       {"sce_vp_rsx", kFamilyOtherPlatform},
                                       {"sce_fp_rsx", kFamilyOtherPlatform},
                                       {"agal_vs", kFamilyOtherPlatform},
                                       {"agal_ps", kFamilyOtherPlatform},
                                       {"sce_vp_psp2", kFamilyOtherPlatform},
                                       {"sce_fp_psp2", kFamilyOtherPlatform},
                                       {"sce_vp_psm", kFamilyOtherPlatform},
                                       {"sce_fp_psm", kFamilyOtherPlatform},
                                       {"sce_vs", kFamilyOtherPlatform},
                                       {"sce_ps", kFamilyOtherPlatform},
                                       {"sce_hs", kFamilyOtherPlatform},
                                       {"sce_ds", kFamilyOtherPlatform},
                                       {"sce_gs", kFamilyOtherPlatform},
                                       {"metal_vs", kFamilyOtherPlatform},
                                       {"metal_fs", kFamilyOtherPlatform},
                                       {"!!ARBvp1.0", kFamilyARB},
                                       {"3.0-!!ARBvp1.0", kFamilyARB},
                                       {"!!ARBfp1.0", kFamilyARB},
                                       {"3.0-!!ARBfp1.0", kFamilyARB}};
    // The first match wins, which is why the table's order matters: with "!!GLES" ahead of
    // "!!GLES3", an ES 3 text would be classed as kFamilyGLES and matched to the wrong renderer.
    for (const Prefix& prefix : kPrefixes)
        if (StartsWith(source, prefix.text))
            return prefix.family;
    return kFamilyUnknown;
}

// Whether a program of the family runs on the renderer (Direct3D 11 families by feature level;
// renderer 14 takes the level-10-and-up programs too).
bool FamilyMatchesRenderer(ProgramFamily family, int renderer, int featureLevel)
{
    // The two Direct3D 11 families split at feature level 100 and do not overlap. Level 9.3
    // arrives as 93 and takes only the level_9 texts; level 11.0 arrives as 110 and takes only the
    // others. Renderer 14 is accepted whatever the feature level. Families without a case here
    // match no renderer.
    switch (family)
    {
        case kFamilyGLSL: return renderer == kGfxRendererOpenGL;
        case kFamilyGLES3: return renderer == kGfxRendererOpenGLES30;
        case kFamilyGLES: return renderer == kGfxRendererOpenGLES20;
        case kFamilyD3D9: return renderer == kGfxRendererD3D9;
        case kFamilyD3D11Level9: return renderer == kGfxRendererD3D11 && featureLevel < 100;
        case kFamilyD3D11: return (renderer == kGfxRendererD3D11 && featureLevel >= 100) || renderer == 14;
        default: return false;
    }
}
}

GpuProgramUsability CheckGpuProgramUsability(const char* source, int renderer, int d3d11FeatureLevel)
{
    // The null renderer accepts any text, so the prefix is not even looked at.
    if (renderer == kGfxRendererNull)
        return kGpuProgramUsable;
    const ProgramFamily family = ClassifyProgram(source);
    switch (family)
    {
        // Usable here means "do not skip": a caller that goes on to CreateGpuProgramForRenderer
        // gets null there, along with the message that explains why.
        case kFamilyUnknown:
        case kFamilyError: return kGpuProgramUsable;
        case kFamilyOtherPlatform: return kGpuProgramOtherRenderer;
        case kFamilyARB: return renderer == kGfxRendererOpenGL ? kGpuProgramObsoleteOpenGL : kGpuProgramOtherRenderer;
        default:
            return FamilyMatchesRenderer(family, renderer, d3d11FeatureLevel) ? kGpuProgramUsable
                                                                              : kGpuProgramOtherRenderer;
    }
}

GpuProgram* CreateGpuProgramForRenderer(const char* source, int renderer, int d3d11FeatureLevel,
                                        GpuProgramCreation& output, GpuProgramReader reader)
{
    // A null result and a placeholder mean different things. Null says the text itself is empty,
    // failed to compile or is of a kind no longer accepted; a placeholder says the text is
    // recognised but gives no program here.
    if (!source || !*source)
    {
        ErrorString("GpuProgram creation error: empty shader string");
        return nullptr;
    }
    const ProgramFamily family = ClassifyProgram(source);
    if (family == kFamilyError)
    {
        printf_console("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (family == kFamilyUnknown || family == kFamilyARB)
    {
        // At most 16 characters go into the message, and strnlen keeps a shorter text from being
        // read past its end.
        const KavriStr start(source, strnlen(source, 16));
        ErrorString(Format("Failed to create a shader variant (starts with '%s'). You probably have precompiled shader "
                           "asset from an old Kavri version.",
                           start.c_str()));
        return nullptr;
    }
    GpuProgram* program = nullptr;
    // The reader sees only texts of its own renderer, and output is passed to nothing else, so it
    // stays as the caller left it when the reader is not called.
    if (reader != nullptr && FamilyMatchesRenderer(family, renderer, d3d11FeatureLevel))
        program = reader(source, output);
    return program ? program : KAVRI_NEW(PlaceholderGpuProgram, kMemShader)();
}

// Scans for each opening line, finds its matching "#endif", and appends to sections and rest as it
// goes; rest is appended to, not cleared first. With name VERTEX, "a\n#ifdef
// VERTEX\nv\n#else\nf\n#endif\nb" returns "v\n" and adds "a\n#ifndef VERTEX\nf\n#endif\nb" to
// rest.
KavriStr ExtractIfdefSections(const KavriStr& name, const KavriStr& source, KavriStr* rest)
{
    const KavriStr opening = "#ifdef " + name;
    KavriStr sections;
    size_t copied = 0; // start of the source not yet given to rest
    size_t at = 0;
    while ((at = source.find(opening, at)) != KavriStr::npos)
    {
        const size_t afterName = at + opening.size();
        // Only the whole name: "#ifdef VERTEX" does not open "#ifdef VERTEXLIGHT".
        if (afterName < source.size() && !std::isspace(static_cast<unsigned char>(source[afterName])))
        {
            // Moving only the search position, not copied, leaves the passed-over text to be given
            // to rest later.
            at = afterName;
            continue;
        }
        // At position 0 there is no earlier character to search; at - 1 would wrap round to npos
        // and search the whole source.
        const size_t openingLine = at == 0 ? KavriStr::npos : source.find_last_of('\n', at - 1);
        // The opening must be the first thing on its line after blanks, so "// #ifdef VERTEX"
        // opens nothing.
        if (source.find_first_not_of(" \t", openingLine == KavriStr::npos ? 0 : openingLine + 1) != at)
        {
            at = afterName;
            continue;
        }
        const size_t lineEnd = source.find('\n', afterName);
        const size_t contentStart = lineEnd == KavriStr::npos ? source.size() : lineEnd + 1;
        int depth = 1;
        size_t scan = contentStart;
        // The ends start at the end of the source, so a block without "#endif" runs to the end of
        // the text.
        size_t contentEnd = source.size();
        size_t elseStart = KavriStr::npos; // the block's own "#else" branch, after its line
        size_t blockEnd = source.size();
        size_t endifAt = source.size();
        while (scan < source.size())
        {
            const size_t directive = source.find('#', scan);
            if (directive == KavriStr::npos)
                break;
            scan = directive + 1;
            // Only a '#' that starts its line (after blanks) is a directive, not one in a comment.
            const size_t lineStart = source.find_last_of('\n', directive);
            const size_t before = lineStart == KavriStr::npos ? 0 : lineStart + 1;
            if (source.find_first_not_of(" \t", before) != directive)
                continue;
            // Three characters suffice to catch "#if", "#ifdef" and "#ifndef", each of which needs
            // its own "#endif". For an inner "#if" the depth goes 1, 2, 1 and reaches 0 only at
            // the block's own "#endif".
            if (source.compare(directive, 3, "#if") == 0)
                ++depth;
            else if (depth == 1 && source.compare(directive, 5, "#else") == 0 && elseStart == KavriStr::npos)
            {
                // An "#else" at a greater depth belongs to a nested block and stays in the content
                // as ordinary text.
                contentEnd = directive;
                const size_t elseLineEnd = source.find('\n', directive);
                elseStart = elseLineEnd == KavriStr::npos ? source.size() : elseLineEnd + 1;
            }
            else if (source.compare(directive, 6, "#endif") == 0 && --depth == 0)
            {
                // With an "#else" the content already ended there, and must not be stretched over
                // the other branch.
                if (elseStart == KavriStr::npos)
                    contentEnd = directive;
                endifAt = directive;
                // Skips the 6 characters of "#endif" but not its line break, which therefore goes
                // to rest with the text that follows.
                blockEnd = directive + 6;
                break;
            }
        }
        sections.append(source, contentStart, contentEnd - contentStart);
        if (rest)
        {
            rest->append(source, copied, at - copied);
            // The else branch holds for every other stage: it stays in the rest, kept from this
            // name's stage, which defines the name.
            if (elseStart != KavriStr::npos)
            {
                *rest += "#ifndef " + name + "\n";
                rest->append(source, elseStart, endifAt > elseStart ? endifAt - elseStart : 0);
                *rest += "#endif";
            }
        }
        // Continuing after the block means a nested "#ifdef" of the same name is not extracted a
        // second time; it remains inside the content already taken.
        copied = blockEnd;
        at = blockEnd;
    }
    // Hands over the tail after the last block, or the whole source if no block was found.
    if (rest && copied < source.size())
        rest->append(source, copied, KavriStr::npos);
    return sections;
}

// A parameter counts as an array by its size or by a name ending in "[0]", so "_Colors[0]" with
// arraySize 1 is one too. For its length of 10 the comparison starts at character 7; the check for
// at least 3 characters keeps it from starting before the name. endsWithArrayZero may be null and
// reports the suffix alone.
bool IsShaderParameterArray(const char* name, int length, int arraySize, bool* endsWithArrayZero)
{
    const bool endsWithZero = length >= 3 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithArrayZero)
        *endsWithArrayZero = endsWithZero;
    return arraySize > 1 || endsWithZero;
}

ShaderChannel ShaderChannelFromName(const KavriStr& name)
{
    // The position in this table is cast to ShaderChannel, so the order must follow that enum.
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    // Converted by hand on a copy, so the result does not depend on the C locale. The match is
    // then exact: "TexCoord1" gives index 4, while "TEXCOORD0" is not in the table and gives
    // kShaderChannelNone.
    KavriStr upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kNames[i])
            return ShaderChannel(i);
    return kShaderChannelNone;
}
