/*
 * Checks the Direct3D 9 side of a shader's text without running anything: the text is parsed for
 * that renderer, and each pass's programs are searched for "d3d9" ones. The result holds two
 * separate findings: the first program that is of the wrong kind, and the passes that have no
 * program for Direct3D 9. The second is emptied when some sub-shader is complete.
 */
#include "Tools/GameBuilder/ShaderD3D9Programs.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <variant>
#include "Runtime/Shaders/Language/ParsedShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"

namespace
{
// Whether the text begins with one of the stage's assembly versions.
bool IsStageAssembly(const std::string& source, int stage)
{
    static const char* const kVertex[] = {"vs_2_0", "vs_3_0"};
    static const char* const kPixel[] = {"ps_2_0", "ps_3_0"};
    // Blank space and line ends before the version are skipped; a source with nothing else is not
    // assembly.
    const size_t start = source.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return false;
    // Only the start is compared, so whatever follows the version is not judged here.
    for (const char* version : stage == kProgramStageVertex ? kVertex : kPixel)
        if (source.compare(start, std::strlen(version), version) == 0)
            return true;
    return false;
}

// Indices count from 0 and the text from 1: sub-shader 0, pass 1, named Base, gives "sub-shader 1,
// pass 2 ('Base')".
std::string PassPlace(size_t subShader, size_t pass, const std::string& name)
{
    return "sub-shader " + std::to_string(subShader + 1) + ", pass " + std::to_string(pass + 1) +
           (name.empty() ? std::string() : " ('" + name + "')");
}
} // namespace

ShaderD3D9Programs CheckShaderD3D9Programs(const std::string& text)
{
    ShaderD3D9Programs result;
    ShaderBuildTarget target;
    target.renderer = kGfxRendererD3D9;
    ShaderErrorList errors;
    // Only the Direct3D 9 sub-programs are kept; a text that does not parse is the compiler's
    // fault to report, not this check's.
    std::unique_ptr<ParsedShader> parsed = ParseShaderText(text.data(), text.size(), target, errors);
    if (parsed == nullptr)
        return result;
    bool anySubShaderRuns = false;
    for (size_t s = 0; s < parsed->subShaders.size(); ++s)
    {
        // Remembered so that the end of the loop can tell whether this sub-shader added any pass
        // to the list.
        const size_t namedBefore = result.passesWithout.size();
        for (size_t p = 0; p < parsed->subShaders[s].passes.size(); ++p)
        {
            // Passes of other kinds carry no programs to look at, so they are never listed as
            // lacking one.
            const auto* pass = std::get_if<ParsedNormalPass>(&parsed->subShaders[s].passes[p]);
            if (pass == nullptr)
                continue;
            bool missing = false;
            for (int stage = kProgramStageVertex; stage < kProgramStageCount; ++stage)
            {
                // A stage the pass does not use cannot be missing.
                if (!pass->hasProgram[stage])
                    continue;
                bool any = false;
                for (const ParsedSubProgram& program : pass->programs[stage])
                {
                    if (program.platform.find("d3d9") == std::string::npos)
                        continue;
                    any = true;
                    const bool placed = stage == kProgramStageVertex || stage == kProgramStageFragment;
                    // Only the first fault is kept, though the loop goes on to complete the list
                    // of passes. The message quotes the source up to its first line end or 40
                    // characters, whichever is shorter; without a line end the 40 applies.
                    if (result.fault.empty() && (!placed || !IsStageAssembly(program.source, stage)))
                        result.fault = PassPlace(s, p, pass->state.name) + ": a \"d3d9 \" sub-program of \"" +
                                       (stage == kProgramStageVertex     ? "vp"
                                        : stage == kProgramStageFragment ? "fp"
                                                                         : "another stage") +
                                       "\" must be " +
                                       (stage == kProgramStageVertex     ? "vs_2_0 or vs_3_0 assembly"
                                        : stage == kProgramStageFragment ? "ps_2_0 or ps_3_0 assembly"
                                                                         : "absent (Direct3D 9 has only vertex "
                                                                           "and pixel programs)") +
                                       ", not '" +
                                       program.source.substr(0, std::min<size_t>(program.source.find('\n'), 40)) + "'";
                }
                // One used stage without a Direct3D 9 program is enough to mark the pass, even if
                // the other stage has one.
                missing = missing || !any;
            }
            if (missing)
                result.passesWithout.push_back(PassPlace(s, p, pass->state.name));
        }
        // If the first sub-shader lists one pass and the second none, the count is 1 both before
        // and after the second, so the second is complete and the list is cleared below. The
        // fault, if there is one, stays.
        anySubShaderRuns = anySubShaderRuns || result.passesWithout.size() == namedBefore;
    }
    // A sub-shader whose passes all run there is the one Direct3D 9 takes: nothing to say.
    if (anySubShaderRuns)
        result.passesWithout.clear();
    return result;
}
