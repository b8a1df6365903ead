// kavri-shader-probe: shows how the engine reads a shader text, as JSON on standard output:
// its tokens, its parsed form, or its runtime form for a renderer, with the error list (line,
// message, warning). A text that does not build shows the error shader the player would draw
// with instead. Exit code 0 when the text has no errors, 1 when it has, 2 on bad arguments or
// an unreadable file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderScanner.h"
#include "Tools/ShaderProbe/ShaderJson.h"

namespace
{
// Keep this in step with the table in SetRenderer and the option loop in main, which do not read
// it.
const char* const kUsage = "usage: kavri-shader-probe tokens|parsed|runtime <shader file> [options]\n"
                           "  --renderer <name>     opengl, d3d9, d3d11, d3d11_9x, gles20, gles30 or null (default)\n"
                           "  --no-deferred         the device cannot render deferred shading\n"
                           "  --native-shadows      the device compares shadow maps itself\n"
                           "  --no-fixed-function   the device has no fixed-function pipeline\n"
                           "  --library <file>      builds that shader first, for UsePass and Fallback (repeatable)\n";

// Owns the shaders built from the library files, keyed by shader name and not by file name.
struct ProbeLibrary
{
    std::map<std::string, std::shared_ptr<RuntimeShader>> shaders;

    // A static function with a user pointer, so that it fits the build target's callback. It
    // returns null for an unknown name. The pointer it returns is borrowed, so the library has to
    // outlive every build that uses the target.
    static const RuntimeShader* Find(const char* name, void* self)
    {
        auto& shaders = static_cast<ProbeLibrary*>(self)->shaders;
        auto found = shaders.find(name);
        return found == shaders.end() ? nullptr : found->second.get();
    }
};

bool ReadTextFile(const std::string& path, std::string& text)
{
    // Binary mode hands the scanner the file's bytes with their line ends unchanged.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    std::stringstream buffer;
    // An empty file sets the fail bit on buffer only; the text is then empty and the read still
    // counts as a success.
    buffer << stream.rdbuf();
    text = buffer.str();
    return true;
}

// Sets the renderer and its Direct3D 11 feature level together. The two d3d11 names share one
// renderer and differ only in level: "d3d11" gives 110 and "d3d11_9x" gives 93. An unknown name
// leaves the target untouched.
bool SetRenderer(const std::string& name, ShaderBuildTarget& target)
{
    static const std::map<std::string, std::pair<int, int>> kRenderers = {
        {"opengl", {kGfxRendererOpenGL, 0}},     {"d3d9", {kGfxRendererD3D9, 0}},
        {"d3d11", {kGfxRendererD3D11, 110}},     {"d3d11_9x", {kGfxRendererD3D11, 93}},
        {"gles20", {kGfxRendererOpenGLES20, 0}}, {"gles30", {kGfxRendererOpenGLES30, 0}},
        {"null", {kGfxRendererNull, 0}}};
    auto found = kRenderers.find(name);
    if (found == kRenderers.end())
        return false;
    target.renderer = found->second.first;
    target.d3d11FeatureLevel = found->second.second;
    return true;
}

// Returns the exit code so that main can report and leave in one statement.
int Fail(const std::string& message)
{
    std::cerr << "kavri-shader-probe: " << message << "\n" << kUsage;
    return 2;
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Fail("a mode and a shader file are needed");
    const std::string mode = argv[1];
    if (mode != "tokens" && mode != "parsed" && mode != "runtime")
        return Fail("unknown mode '" + mode + "'");
    // Declared ahead of the target, which keeps a raw pointer to it for the lookups.
    ProbeLibrary library;
    ShaderBuildTarget target;
    target.findShader = &ProbeLibrary::Find;
    target.findShaderUserData = &library;
    std::vector<std::string> libraryFiles;
    // Library files are only collected here, because a later option can still change the target
    // they are built for. An option that needs a value but comes last fails its i + 1 test and is
    // reported as unknown.
    for (int i = 3; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--renderer" && i + 1 < argc)
        {
            if (!SetRenderer(argv[++i], target))
                return Fail(std::string("unknown renderer '") + argv[i] + "'");
        }
        else if (option == "--library" && i + 1 < argc)
            libraryFiles.push_back(argv[++i]);
        else if (option == "--no-deferred")
            target.supportsDeferred = false;
        else if (option == "--native-shadows")
            target.supportsNativeShadows = true;
        else if (option == "--no-fixed-function")
            target.hasFixedFunction = false;
        else
            return Fail("unknown option '" + option + "'");
    }

    nlohmann::ordered_json out;
    out["file"] = argv[2];
    // Builds in command-line order, so a library can refer to those before it. If two have the
    // same shader name, the later one replaces the earlier.
    for (const std::string& file : libraryFiles)
    {
        std::string text;
        if (!ReadTextFile(file, text))
            return Fail("cannot read '" + file + "'");
        ShaderErrorList errors;
        if (auto shader = BuildShaderFromText(text.data(), text.size(), target, errors))
            library.shaders[shader->name] = shader;
        else
            out["libraryErrors"][file] = ErrorsToJson(errors);
    }
    std::string text;
    if (!ReadTextFile(argv[2], text))
        return Fail(std::string("cannot read '") + argv[2] + "'");

    ShaderErrorList errors;
    if (mode == "tokens")
        out["tokens"] = TokensToJson(ScanShaderText(text.data(), text.size(), errors));
    else if (mode == "parsed")
    {
        std::unique_ptr<ParsedShader> parsed = ParseShaderText(text.data(), text.size(), target, errors);
        out["parsed"] = parsed ? ParsedShaderToJson(*parsed) : nlohmann::ordered_json(nullptr);
    }
    else
    {
        std::shared_ptr<RuntimeShader> shader = BuildShaderFromText(text.data(), text.size(), target, errors);
        // Recorded before the substitution below, after which the dump alone would not tell the
        // two cases apart.
        out["usesErrorShader"] = shader == nullptr;
        std::shared_ptr<const RuntimeShader> shown = shader ? shader : GetErrorShader();
        out["runtime"] = RuntimeShaderToJson(*shown);
    }
    out["errors"] = ErrorsToJson(errors);
    std::cout << out.dump(2) << "\n";
    // Only the main file's list counts here; library errors do not change the exit code.
    return errors.HasErrors() ? 1 : 0;
}
