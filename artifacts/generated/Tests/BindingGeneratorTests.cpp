/*
 * Runs the binding generator as a separate python3 process and judges it by its exit code, its
 * printed text and the files it leaves. Each test works in a temporary folder with a source tree,
 * filled through the fixture, and an output tree that the generator writes. Inputs have to be
 * written before Generate is called, and Read looks only at the output side. The expected
 * fragments are compared as exact text, line breaks and indentation included, so a change to the
 * generator's layout needs a matching change here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "Tests/Support/TemporaryFolder.h"

// scripts/generate-bindings.py on small source folders of its own: the tables it writes and the
// faults in the lists it refuses.
namespace
{
// Holds the temporary folder and the helpers around it. Paths given to Write are relative to
// source/, those given to Read to output/.
class BindingGenerator : public ::testing::Test
{
protected:
    // A fresh folder each time (a case table starts each case afresh with TearDown and SetUp).
    void SetUp() override
    {
        m_Folder = std::make_unique<TemporaryFolder>();
        ASSERT_FALSE(m_Folder->Path().empty());
        // Writing a placeholder creates its directory, so both source directories exist even when
        // a test puts files in only one of them.
        Write("common/runtime/.keep", "");
        Write("common/modules/.keep", "");
    }

    void TearDown() override { m_Folder.reset(); }

    void Write(const std::string& relative, const std::string& text)
    {
        const std::string path = *m_Folder / ("source/" + relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the generator starts. An existing file is replaced.
        std::ofstream(path) << text;
    }

    std::string Read(const std::string& relative) const
    {
        // A file that can't be opened reads as an empty string, so a search for expected text in
        // it fails with npos.
        std::ifstream stream(*m_Folder / ("output/" + relative));
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    // Exit code; output receives what it printed.
    int Generate(std::string& output)
    {
        // The quotes keep a folder path with spaces as one argument. popen passes on standard
        // output only, so 2>&1 is needed to catch messages printed to standard error as well.
        const std::string command =
            "python3 " KAVRI_BINDING_GENERATOR " '" + *m_Folder / "source" + "' '" + *m_Folder / "output" + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[1024];
        output.clear();
        // Reads to the end before pclose, so the generator can't stall on a full pipe. Lines
        // longer than the buffer arrive in pieces and are joined here.
        while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        // pclose gives a wait status, not an exit code. A failed popen or a process ended by a
        // signal yields -1, which matches neither the 0 nor the 1 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Held by pointer so that the case table can swap in a new folder within a single test.
    std::unique_ptr<TemporaryFolder> m_Folder;
};
} // namespace

TEST_F(BindingGenerator, WritesEachTableAndTheCoreListInOrder)
{
    // The comment and the blank line must be skipped, and two managed names may share one body.
    Write("common/runtime/First.icalls", "# comment\n\nA.B::One BodyOne\nA.B::Alias BodyOne\n");
    Write("common/runtime/First.cpp", "static void BodyOne() {}\n");
    Write("common/runtime/Empty.icalls", "");
    Write("common/runtime/Empty.cpp", "this is not compiled while the list is empty\n");
    // "-" asks for an empty slot, which becomes a nullptr in the generated list. First is named
    // twice and must appear twice, so repeats within the core list are kept.
    Write("common/runtime/CoreBindings.order", "First\n-\nEmpty\nFirst\n");
    std::string output;
    ASSERT_EQ(0, Generate(output)) << output;

    const std::string first = Read("common/runtime/First.gen.cpp");
    EXPECT_NE(std::string::npos, first.find("#include \"artifacts/generated/common/runtime/First.cpp\""));
    // Names and functions are two parallel arrays, each closed by nullptr. The shared body
    // therefore has to appear twice in the second one to stay in step with its two names.
    EXPECT_NE(std::string::npos, first.find("\"A.B::One\",\n    \"A.B::Alias\",\n    nullptr};"));
    EXPECT_NE(std::string::npos, first.find("&BodyOne),\n    reinterpret_cast<const void*>(&BodyOne),\n    nullptr};"));
    EXPECT_NE(std::string::npos, first.find("void RegisterFirstBindings()"));
    // With no calls listed, the body file must not be included: its text would not compile. The
    // table still has its register function, which the core list below refers to.
    EXPECT_EQ(std::string::npos,
              Read("common/runtime/Empty.gen.cpp").find("#include \"artifacts/generated/common/runtime/Empty.cpp\""));
    EXPECT_NE(
        std::string::npos,
        Read("RegisterAllInternalCalls.gen.cpp")
            .find(
                "&RegisterFirstBindings,\n    nullptr,\n    &RegisterEmptyBindings,\n    &RegisterFirstBindings,\n};"));

    // A second run with nothing changed leaves the files as they were, so nothing recompiles.
    struct stat before = {}, after = {};
    ASSERT_EQ(0, stat((*m_Folder / "output/common/runtime/First.gen.cpp").c_str(), &before));
    // Leaves enough time for a rewritten file to get a visibly different modification time.
    // Without the pause, a quick rewrite could carry the same stamp.
    usleep(20000);
    ASSERT_EQ(0, Generate(output)) << output;
    ASSERT_EQ(0, stat((*m_Folder / "output/common/runtime/First.gen.cpp").c_str(), &after));
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
}

TEST_F(BindingGenerator, EachModulesListRegistersItsTablesThroughTheModulesHook)
{
    Write("common/runtime/CoreBindings.order", "");
    Write("common/modules/Clip.icalls", "A.Clip::Play Play\n");
    Write("common/modules/Clip.cpp", "static void Play() {}\n");
    Write("common/modules/Curve.icalls", "A.Curve::Init Init\n");
    Write("common/modules/Curve.cpp", "static void Init() {}\n");
    // Curve before Clip is not alphabetical, so the test shows that the list's order decides. The
    // file's name, Motion, becomes the module's name in the generated code. Unlike in the core
    // list, "-" leaves no trace in the module's function, which is a plain row of calls.
    Write("common/modules/Motion.order", "Curve\n-\nClip\n");
    std::string output;
    ASSERT_EQ(0, Generate(output)) << output;

    const std::string registration = Read("RegisterAllInternalCalls.gen.cpp");
    EXPECT_NE(
        std::string::npos,
        registration.find(
            "void RegisterMotionModuleBindings()\n{\n    RegisterCurveBindings();\n    RegisterClipBindings();\n}"))
        << registration;
    // The hook is filled before the module manager calls the modules' callbacks.
    const size_t hook = registration.find("SetModuleBindingRegistration(\"Motion\", &RegisterMotionModuleBindings);");
    // Positions in the generated text stand for the order in which the statements run.
    ASSERT_NE(std::string::npos, hook) << registration;
    EXPECT_LT(hook, registration.find("ModuleManager::Get().InvokeRegisterICalls();"));
}

TEST_F(BindingGenerator, RefusesFaultyListsWithTheirFileAndLine)
{
    const struct
    {
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    } cases[] = {
        {{{"common/runtime/A.icalls", "X.Y::M Body\n"},
          {"common/runtime/A.cpp", ""},
          {"common/modules/B.icalls", "X.Y::M Other\n"},
          {"common/modules/B.cpp", ""},
          {"common/runtime/CoreBindings.order", "A\n"}},
         "common/modules/B.icalls: X.Y::M is already registered by common/runtime/A.icalls"},
        {{{"common/runtime/A.icalls", "X.Y::M\n"}, {"common/runtime/CoreBindings.order", "A\n"}},
         "A.icalls:1: expected '<managed name> <body function>', got 'X.Y::M'"},
        {{{"common/runtime/A.icalls", "# c\nNoColons Body\n"}, {"common/runtime/CoreBindings.order", "A\n"}},
         "A.icalls:2: 'NoColons' is not a managed name"},
        {{{"common/runtime/A.icalls", "X.Y::M Body\n"}, {"common/runtime/CoreBindings.order", "A\n"}},
         "common/runtime/A.icalls: lists internal calls but A.cpp does not exist"},
        {{{"common/runtime/A.icalls", ""}, {"common/runtime/CoreBindings.order", "A\nMissing\n"}},
         "CoreBindings.order:2: 'Missing' names no binding file of common/runtime"},
        // A module's binding file that no module registers would never be bound.
        {{{"common/runtime/CoreBindings.order", ""}, {"common/modules/B.icalls", ""}},
         "common/modules/B.icalls: no module's list (common/modules/<Module>.order) names it"},
        {{{"common/runtime/CoreBindings.order", ""},
          {"common/modules/B.icalls", ""},
          {"common/modules/M.order", "B\n"},
          {"common/modules/N.order", "B\n"}},
         "common/modules/N.order: B is already registered by module M"},
        {{{"common/runtime/CoreBindings.order", ""}, {"common/modules/M.order", "KavriEngineGradient\n"}},
         "M.order:1: 'KavriEngineGradient' names no binding file of common/modules"},
    };
    for (const auto& c : cases)
    {
        // The framework has already run SetUp once, so that folder is dropped first. Each case
        // then starts without the files of the one before, and the last folder is left to the
        // framework's own TearDown.
        TearDown();
        SetUp();
        for (const auto& file : c.files)
            Write(file.first, file.second);
        std::string output;
        // Python also exits with 1 on an uncaught exception, so the code alone doesn't prove a
        // proper refusal. The message check below does that.
        EXPECT_EQ(1, Generate(output)) << c.message;
        EXPECT_NE(std::string::npos, output.find(c.message)) << output;
    }
}
