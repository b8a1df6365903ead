// Shaders of a game description: shader files and built-in shaders compiled when the
// description is read, written into "resources.assets" where Resources.Load finds them and read
// back (and parsed) by the player's own shader class; wrong descriptions and shader texts with
// errors refused naming the file, the shader, the field and the shader's errors with lines.
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// Both arguments are pasted in as raw JSON, so they must bring their own brackets; the "not an
// array" case uses this to pass a lone object.
std::string DescriptionWithShaders(const std::string& shaders, const std::string& meshes = "[]")
{
    return R"({"companyName": "Studio", "productName": "Game", "meshes": )" + meshes + R"(, "shaders": )" + shaders +
           R"(, "scenes": [{"name": "Main", "objects": []}]})";
}

// The test compares this whole text with the script read back, so the leading comment and the line
// breaks count too. LOD 150 is looked up again in the parsed sub-shader.
const char* const kGlowShaderText = "// A test shader\nShader \"Game/Glow\" {\n"
                                    "    Properties { _Color (\"Color\", Color) = (1, 0, 0, 1) }\n"
                                    "    SubShader { LOD 150 Pass { Color [_Color] } }\n}\n";
} // namespace

// Two folders are kept apart: m_Source holds the description and the shader files it names, while
// the inherited m_Folder receives the written game.
class ShaderAssetsTest : public WrittenResourcesTest
{
protected:
    // Shader files must be in m_Source before this call, because reading the description also
    // compiles them. A call replaces the previous game.json, so a loop of cases can share one
    // folder.
    bool Read(const std::string& shaders, GameDescription& game, std::string& error, const std::string& meshes = "[]")
    {
        TemporaryFolder::WriteFile(m_Source / "game.json", DescriptionWithShaders(shaders, meshes));
        return ReadGameDescriptionFile(m_Source / "game.json", game, error);
    }

    // The shader the resources container holds under the path.
    Shader* LoadShader(const char* path)
    {
        // Parallel arrays: pathIDs[i] and classIDs[i] describe the same object of mainData.
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            // Resource paths are kept by the ResourceManager object, so the shader is sought
            // through it and not by its own class. A shader that was written but not entered under
            // its path is therefore not found.
            if (classIDs[i] != ClassID(ResourceManager))
                continue;
            auto* resources = dynamic_pptr_cast<ResourceManager>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
            const ResourceManager::range entries = resources->GetPathRange(path);
            // A path can have no entry or several. Both give null, so a shader entered twice under
            // one path fails the caller's null check just as a missing one does.
            if (std::distance(entries.first, entries.second) != 1)
                return nullptr;
            return dynamic_pptr_cast<Shader>(PPtrToObject(entries.first->second.GetInstanceID()));
        }
        return nullptr;
    }

    TemporaryFolder m_Source;
};

TEST_F(ShaderAssetsTest, ShaderFilesAndBuiltinShadersAreWrittenAsShadersResourcesLoad)
{
    TemporaryFolder::WriteFile(m_Source / "glow.shader", kGlowShaderText);
    GameDescription game;
    std::string error;
    // The mesh puts a resource of another kind beside the two shaders, so the paths are looked up
    // in a container of mixed classes.
    ASSERT_TRUE(Read(R"([{"path": "Shaders/Glow", "file": "glow.shader"}, {"path": "Shaders/Plain", "builtin":
                       "Unlit-Color"}])",
                     game, error, R"([{"path": "Shapes/Ball", "primitive": "Sphere"}])"))
        << error;
    ASSERT_EQ(game.shaders.size(), 2u);
    // The name is the one in the shader's text, not the resource path "Shaders/Glow".
    EXPECT_EQ(game.shaders[0].name, "Game/Glow");
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    // The path is asked for in lower case, although the description writes "Shaders/Glow".
    Shader* glow = LoadShader("shaders/glow");
    ASSERT_NE(nullptr, glow);
    EXPECT_EQ(glow->GetScript(), KavriStr(kGlowShaderText));
    EXPECT_TRUE(glow->IsBaked());
    EXPECT_TRUE(glow->IsSupported());
    EXPECT_EQ(glow->GetShaderName(), "Game/Glow");
    EXPECT_EQ(glow->GetRuntimeShader()->subShaders.at(0).lod, 150);
    // Pointers are compared: the look-up by name must give the very object loaded through the
    // path, not another shader of that name.
    EXPECT_EQ(FindShaderByName("Game/Glow"), glow);

    Shader* plain = LoadShader("shaders/plain");
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(plain->IsSupported());
    // The description's key is "Unlit-Color", but the shader read back carries the name from its
    // own text, the one UsePass and Fallback refer to.
    EXPECT_EQ(plain->GetShaderName(), "Kavri/Unlit Color");
}

TEST_F(ShaderAssetsTest, WrongShadersAreRefusedWithTheirPlaceFieldAndErrors)
{
    TemporaryFolder::WriteFile(m_Source / "broken.shader", "Shader \"Game/Broken\" {\n SubShader {\n"
                                                           " Pass { Cull Sideways }\n }\n}\n");
    // This text has no syntax error. Its sole sub-shader takes a pass from a shader that does not
    // exist, and Fallback Off leaves nothing to use instead.
    TemporaryFolder::WriteFile(m_Source / "user.shader",
                               "Shader \"Game/User\" { SubShader { UsePass \"Nobody/P\" } Fallback Off }");
    struct Case
    {
        const char* what;
        const char* shaders;
        const char* message; // after "<description>: "
    };
    // Entries are counted from 1. The duplicate case pairs "S/A" with "s/a", so paths that differ
    // in letter case alone collide, and the later entry, #2, is blamed. Faults about a shader's
    // file also give its path, as in "shader #1 ('A')".
    const Case cases[] = {
        {"not an array", R"({"path": "A"})", "field 'shaders' must be an array of shaders"},
        {"neither file nor builtin", R"([{"path": "A"}])", "shader #1: needs either 'file'"},
        {"both file and builtin", R"([{"path": "A", "file": "a.shader", "builtin": "Diffuse"}])",
         "shader #1: needs either 'file'"},
        {"unknown builtin", R"([{"path": "A", "builtin": "Difuse"}])",
         "shader #1: field 'builtin' names 'Difuse', which is not one of"},
        {"misspelt key", R"([{"path": "A", "fille": "a.shader"}])",
         "shader #1: unknown field 'fille' (did you mean 'file'?)"},
        {"one path twice", R"([{"path": "S/A", "builtin": "Diffuse"}, {"path": "s/a", "builtin": "Specular"}])",
         "shader #2: field 'path' names 's/a', which another shader has already"},
        {"a missing file", R"([{"path": "A", "file": "none.shader"}])",
         "shader #1 ('A'): field 'file' names 'none.shader', which is not a file"},
        {"a syntax error", R"([{"path": "A", "file": "broken.shader"}])",
         "shader #1 ('A'): field 'file' names 'broken.shader', which does not compile: line 3: Parse error: "
         "syntax error"},
        {"no sub-shader left", R"([{"path": "A", "file": "user.shader"}])",
         "shader #1 ('A'): field 'file' names 'user.shader', which does not compile: "},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(c.shaders, game, error)) << c.what;
        // Position 0 means the error starts with the description's full path and the expected
        // text; what follows, such as a list of allowed names, is left open.
        EXPECT_EQ(0u, error.find(m_Source / "game.json" + ": " + c.message)) << c.what << ": " << error;
    }

    GameDescription game;
    std::string error;
    // Meshes and shaders share one set of resource paths, again without regard to case: "shapes/a"
    // of the mesh blocks "Shapes/A" of the shader, and the shader is the one reported.
    EXPECT_FALSE(Read(R"([{"path": "Shapes/A", "builtin": "Diffuse"}])", game, error,
                      R"([{"path": "shapes/a", "primitive": "Quad"}])"));
    EXPECT_NE(std::string::npos, error.find("shader #1: field 'path' names 'Shapes/A', which a mesh has already"))
        << error;
}

TEST_F(ShaderAssetsTest, AShaderMayUseThePassesOfAnEarlierOne)
{
    // The pass is named "Main" here and asked for as "MAIN" below, so the test also covers pass
    // names in another case.
    TemporaryFolder::WriteFile(m_Source / "base.shader",
                               "Shader \"Game/Base\" { SubShader { Pass { Name \"Main\" } } }");
    TemporaryFolder::WriteFile(m_Source / "user.shader",
                               "Shader \"Game/User\" { SubShader { UsePass \"Game/Base/MAIN\" } }");
    GameDescription game;
    std::string error;
    // "Base" is listed before "User", so its passes are already known when the second shader is
    // compiled.
    EXPECT_TRUE(
        Read(R"([{"path": "Base", "file": "base.shader"}, {"path": "User", "file": "user.shader"}])", game, error))
        << error;
}

// A built-in shader named as a fallback or a pass is found without being listed in the game.
TEST_F(ShaderAssetsTest, AShaderMayFallBackToABuiltinShader)
{
    // One text tries both ways of naming a built-in shader, UsePass and Fallback, while the
    // description lists neither.
    TemporaryFolder::WriteFile(m_Source / "glow.shader",
                               "Shader \"Game/Glow\" { SubShader { UsePass \"Kavri/Unlit Color/NOPE\" } "
                               "Fallback \"Kavri/Unlit Color\" }");
    GameDescription game;
    std::string error;
    // Must exist before Read, or messages printed during compilation would be missed.
    ConsoleCapture console;
    ASSERT_TRUE(Read(R"([{"path": "Glow", "file": "glow.shader"}])", game, error)) << error;
    // A successful read would not reveal a failed look-up that is merely logged, so the console
    // text is searched as well.
    EXPECT_EQ(std::string::npos, console.Text().find("not found")) << console.Text();
}

// A pass's Direct3D 9 programs are the "d3d9 " sub-programs its text carries: when no sub-shader
// runs on Direct3D 9, the passes with programs but none for it are named for the builder's warning;
// a "d3d9 " text that is not its stage's assembly is refused naming the pass.
TEST_F(ShaderAssetsTest, PassesWithoutDirect3D9ProgramsAreNamedAndWrongOnesRefused)
{
    // The argument lands inside an open sub-shader, so a case can add a second one by closing it:
    // "A } SubShader { B" gives two sub-shaders with one pass each.
    const auto shader = [](const std::string& passes) {
        return "Shader \"Game/Both\" { SubShader { " + passes + " } Fallback Off }";
    };
    const std::string glOnly = R"(Pass { Name "Glow" Program "vp" { SubProgram "opengl " { "!!GLSL" } } })";
    // The raw strings contain real line breaks, which put the shader version and the instruction
    // on separate lines of the assembly.
    const std::string both = R"(Pass { Program "vp" { SubProgram "opengl " { "!!GLSL" } SubProgram "d3d9 " { "vs_2_0
mov oPos, v0" } } Program "fp" { SubProgram "d3d9 " { "ps_2_0
mov oC0, c0" } } })";
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> passesWithout;
        const char* fault; // after "which has a wrong Direct3D 9 program: "; null when read
    };
    // The rule works on whole sub-shaders. With `both` and `glOnly` in one sub-shader, pass 2
    // keeps it from running, so that pass is named. With each in its own sub-shader, the first one
    // runs and the second is not reported. A fixed-function pass has no programs and is never
    // named here.
    const Case cases[] = {
        {"fixed function only", shader("Pass { Color (1, 0, 0, 1) }"), {}, nullptr},
        {"programs of both devices", shader(both), {}, nullptr},
        {"OpenGL programs only, named pass second",
         shader(both + " " + glOnly),
         {"sub-shader 1, pass 2 ('GLOW')"},
         nullptr},
        {"a sub-shader for each device", shader(both + " } SubShader { " + glOnly), {}, nullptr},
        {"OpenGL programs in both sub-shaders",
         shader(glOnly + " } SubShader { " + glOnly),
         {"sub-shader 1, pass 1 ('GLOW')", "sub-shader 2, pass 1 ('GLOW')"},
         nullptr},
        {"a pixel text in the vertex stage",
         shader(R"(Pass { Program "vp" { SubProgram "d3d9 " { "ps_2_0
mov oC0, c0" } } })"),
         {},
         "sub-shader 1, pass 1: a \"d3d9 \" sub-program of \"vp\" must be vs_2_0 or vs_3_0 assembly, not 'ps_2_0'"},
    };
    for (const Case& c : cases)
    {
        TemporaryFolder::WriteFile(m_Source / "both.shader", c.text);
        GameDescription game;
        std::string error;
        const bool read = Read(R"([{"path": "Shaders/Both", "file": "both.shader"}])", game, error);
        if (c.fault == nullptr)
        {
            // A failed read ends the test here, since the next line needs a first shader to
            // inspect.
            ASSERT_TRUE(read) << c.what << ": " << error;
            EXPECT_EQ(c.passesWithout, game.shaders.at(0).passesWithoutD3D9Programs) << c.what;
            continue;
        }
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(std::string::npos, error.find(std::string("which has a wrong Direct3D 9 program: ") + c.fault))
            << c.what << ": " << error;
    }
}
