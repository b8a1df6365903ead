// Parses share no state: several threads parsing at once (each interning names, tags and
// keywords and recording warnings) all get the result a lone parse gets.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Shaders/Language/ShaderBuild.h"

namespace
{
// Parses one text on several threads and compares each result with that of a parse run alone. The
// text uses properties, tags, property references, a keyword and a warning, so a parse goes
// through the tables that threads share as well as its own error list. Each parse is boiled down
// to a string, which makes results easy to compare across threads.
const char* const kThreadedShaderText = R"(Shader "Threads" {
    Properties { _Color ("Color", Color) = (1, 1, 1, 1) [Gamma] _Tex ("Tex", 2D) = "white" {} }
    SubShader {
        Tags { "Queue" = "Transparent" "ThreadTag" = "Value" }
        Pass {
            Blend [_Src] OneMinusSrcAlpha
            Stencil { Ref [_Ref] Comp Equal }
            Program "vp" { SubProgram { Keywords { "THREADED_KEYWORD" } Vector 0 [_Color] "body" } }
            SetTexture [_Tex] { Combine texture * primary }
        }
    }
    #warning from the text
}
)";

std::string DescribeThreadedParse()
{
    ShaderErrorList errors;
    const std::string text = kThreadedShaderText;
    auto parsed = ParseShaderText(text.data(), text.size(), ShaderBuildTarget(), errors);
    // The text raises one warning, so another count would mean a record was lost or came from a
    // different parse.
    if (!parsed || errors.Size() != 1)
        return "failed";
    const auto& pass = std::get<ParsedNormalPass>(parsed->subShaders.at(0).passes.at(0));
    // The blend factor's name is an interned index, so threads agree only if the same name keeps
    // the same index.
    return parsed->name + " " + std::to_string(pass.state.srcBlend.name) + " " +
           std::to_string(pass.state.tags.size()) + " " + errors.Records()[0].message + "@" +
           std::to_string(errors.Records()[0].line);
}

TEST(ShaderParseThreads, ParsesOnSeveralThreadsGiveTheSameResult)
{
    const std::string expected = DescribeThreadedParse();
    ASSERT_NE(expected, "failed");
    // Sized before the threads start: each writes only its own element, so no lock is needed.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, &expected, i] {
            results[i] = expected;
            for (int round = 0; round < 20; ++round)
            {
                std::string result = DescribeThreadedParse();
                if (result != expected)
                    results[i] = result; // the last result that differed
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, expected);
}
}
