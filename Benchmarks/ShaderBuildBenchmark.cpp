// The shader build driver against the scanner alone.
//
// The text: one shader of about 2,000 lines made from the built-in shaders (Runtime/Shaders/
// Builtin): the union of their Properties blocks and every SubShader of every file, repeated
// until the text reaches 2,000 lines. The build driver parses it and makes the runtime shader
// (sub-shader support tests, pass conversion, analysis); the scanner alone runs flex's
// generated scanner over the same text, token by token, and does nothing with the tokens.
// Goal: the whole build within 4x of the scanner alone.
#include <benchmark/benchmark.h>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderScannerInternal.h"
#include "Runtime/Shaders/Language/ShaderSourceFile.h"

namespace
{
const int kTargetLines = 2000;

std::string ReadBuiltinShader(const char* file)
{
    std::string text, error;
    ReadShaderSourceFile(std::string(KAVRI_BUILTIN_SHADERS_DIR) + "/" + file, text, error);
    return text;
}

// The brace-balanced blocks that start with the keyword ("SubShader {" ... "}"), whole.
std::vector<std::string> FindBlocks(const std::string& text, const char* keyword)
{
    std::vector<std::string> blocks;
    for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1))
    {
        const size_t open = text.find('{', at);
        int depth = 0;
        size_t end = open;
        for (; end < text.size(); ++end)
        {
            depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
            if (depth == 0)
                break;
        }
        blocks.push_back(text.substr(at, end + 1 - at));
        at = end;
    }
    return blocks;
}

int CountLines(const std::string& text)
{
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

std::string MakeLongShaderText()
{
    static const char* const kFiles[] = {"Diffuse.shader",     "Specular.shader",      "Sprite.shader",
                                         "Unlit-Color.shader", "Unlit-Texture.shader", "Internal-ErrorShader.shader"};
    std::string properties;
    std::set<std::string> propertyNames;
    std::vector<std::string> subShaders;
    for (const char* file : kFiles)
    {
        const std::string text = ReadBuiltinShader(file);
        for (const std::string& block : FindBlocks(text, "Properties"))
        {
            // One property a line, between the block's braces; each name once.
            std::istringstream lines(block.substr(block.find('{') + 1, block.rfind('}') - block.find('{') - 1));
            for (std::string line; std::getline(lines, line);)
            {
                const size_t name = line.find('_');
                if (name == std::string::npos)
                    continue;
                if (propertyNames.insert(line.substr(name, line.find_first_of(" (", name) - name)).second)
                    properties += line + "\n";
            }
        }
        for (const std::string& block : FindBlocks(text, "SubShader"))
            subShaders.push_back(block);
    }
    std::string text = "Shader \"Bench/Combined\" {\n    Properties {\n" + properties + "    }\n";
    const std::string tail = "}\n";
    while (CountLines(text + tail) < kTargetLines)
        for (const std::string& subShader : subShaders)
            text += "    " + subShader + "\n";
    return text + tail;
}

const std::string& ShaderText()
{
    static const std::string s_Text = MakeLongShaderText();
    return s_Text;
}

void BM_ShaderBuild_WholeDriver(benchmark::State& state)
{
    const std::string& text = ShaderText();
    const ShaderBuildTarget target;
    for (auto _ : state)
    {
        ShaderErrorList errors;
        std::shared_ptr<RuntimeShader> shader = BuildShaderFromText(text.data(), text.size(), target, errors);
        if (!shader || errors.HasErrors())
        {
            state.SkipWithError("the combined shader did not build");
            break;
        }
        benchmark::DoNotOptimize(shader.get());
    }
    state.counters["lines"] = CountLines(text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ShaderBuild_ScannerAlone(benchmark::State& state)
{
    const std::string& text = ShaderText();
    for (auto _ : state)
    {
        ShaderErrorList errors;
        ShaderScanContext context;
        context.errors = &errors;
        ShaderScanner scanner(context, text.data(), text.size());
        int tokens = 0;
        SHADERLANGSTYPE value;
        std::memset(&value, 0, sizeof(value));
        while (scanner.Next(&value) > 0)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["lines"] = CountLines(text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_ShaderBuild_WholeDriver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShaderBuild_ScannerAlone)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();

    return RunSelectedBenchmarks(argc, argv);
}
