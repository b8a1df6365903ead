// Writing a whole data folder: it appears only when complete (a compile error leaves neither a
// partial folder nor a staging folder, and keeps an earlier output), an earlier output of the
// builder is replaced, and a folder the builder did not write is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/DefaultScriptingInputs.h"

namespace fs = std::filesystem;

namespace
{
const char kGoodScript[] = "using KavriEngine; namespace Game { public class Mover : MonoBehaviour { public float "
                           "speed; } }";
const char kBrokenScript[] = "using KavriEngine; namespace Game { public class Mover : MonoBehaviour { oops } }";

GameDescription MoverGame()
{
    GameDescription game;
    game.companyName = "Studio";
    game.productName = "Game";
    game.scriptSources = {"Mover.cs"};
    game.scenes.resize(1);
    game.scenes[0].name = "Main";
    GameObjectDescription object;
    object.name = "Player";
    ScriptComponentDescription script;
    script.nameSpace = "Game";
    script.className = "Mover";
    object.scripts.push_back(script);
    game.scenes[0].objects.push_back(object);
    return game;
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Write(const TemporaryFolder& folder, const char* script, const std::string& output, std::string& error)
{
    TemporaryFolder::WriteFile(folder / "Mover.cs", script);
    return WriteDataFolder(MoverGame(), folder.Path(), DefaultScriptingInputs(), output, error);
}
} // namespace

TEST(DataFolderWriter, ACompileErrorLeavesNoFolderAndKeepsAnEarlierOutput)
{
    TemporaryFolder folder;
    const std::string output = folder / "Game_Data";
    std::string error;
    EXPECT_FALSE(Write(folder, kBrokenScript, output, error));
    EXPECT_EQ(0u, error.find("compiling Assembly-CSharp.dll failed:")) << error;
    EXPECT_EQ(std::vector<std::string>{"Mover.cs"}, Entries(folder.Path()));

    // The same output folder is written once the script compiles, and a later failure keeps it.
    ASSERT_TRUE(Write(folder, kGoodScript, output, error)) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::path(output) / "mainData"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(output) / kDataFolderMarker));
    EXPECT_FALSE(Write(folder, kBrokenScript, output, error));
    EXPECT_TRUE(fs::is_regular_file(fs::path(output) / "mainData"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(output) / "Managed" / "Assembly-CSharp.dll"));
    EXPECT_EQ((std::vector<std::string>{"Game_Data", "Mover.cs"}), Entries(folder.Path()));
}

TEST(DataFolderWriter, AnEarlierOutputIsReplacedWhole)
{
    TemporaryFolder folder;
    const std::string output = folder / "Game_Data";
    std::string error;
    ASSERT_TRUE(Write(folder, kGoodScript, output, error)) << error;
    TemporaryFolder::WriteFile(fs::path(output) / "level7", "left from a larger game");
    // A trailing "/" names the same folder.
    ASSERT_TRUE(Write(folder, kGoodScript, output + "/", error)) << error;
    EXPECT_FALSE(fs::exists(fs::path(output) / "level7"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(output) / "mainData"));
    EXPECT_EQ((std::vector<std::string>{"Game_Data", "Mover.cs"}), Entries(folder.Path()));
}

TEST(DataFolderWriter, AFolderTheBuilderDidNotWriteIsRefusedUntouched)
{
    TemporaryFolder folder;
    std::string error;
    struct Case
    {
        const char* what;
        std::string output;
        std::string message;
    };
    fs::create_directories(folder / "Notes");
    TemporaryFolder::WriteFile(folder / "Notes/todo.txt", "keep me");
    // A data folder of the kind the builder writes, but not marked as written by it.
    fs::create_directories(folder / "Other_Data");
    TemporaryFolder::WriteFile(folder / "Other_Data/mainData", "someone else's");
    TemporaryFolder::WriteFile(folder / "file", "a file");
    const Case cases[] = {
        {"other files", folder / "Notes",
         "'" + (folder / "Notes") + "' is a folder that kavri-game-builder did not write (it has no " +
             kDataFolderMarker + "); refusing to replace it: remove it or choose another output folder"},
        {"an unmarked data folder", folder / "Other_Data",
         "'" + (folder / "Other_Data") + "' is a folder that kavri-game-builder did not write (it has no " +
             kDataFolderMarker + "); refusing to replace it: remove it or choose another output folder"},
        {"a file", folder / "file", "'" + (folder / "file") + "' exists and is not a folder; refusing to replace it"},
    };
    for (const Case& test : cases)
    {
        EXPECT_FALSE(Write(folder, kGoodScript, test.output, error)) << test.what;
        EXPECT_EQ(test.message, error) << test.what;
    }
    EXPECT_EQ("keep me", TemporaryFolder::ReadFile(folder / "Notes/todo.txt"));
    EXPECT_EQ("someone else's", TemporaryFolder::ReadFile(folder / "Other_Data/mainData"));
    EXPECT_EQ((std::vector<std::string>{"Mover.cs", "Notes", "Other_Data", "file"}), Entries(folder.Path()));
    // An empty folder is taken.
    fs::create_directories(folder / "Empty");
    EXPECT_TRUE(Write(folder, kGoodScript, folder / "Empty", error)) << error;
}

// The scripts' debug symbols name their sources relative to the game's folder, so stack traces
// in a shipped game do not carry the building machine's paths.
TEST(DataFolderWriter, ScriptSymbolsNameSourcesRelativeToTheGame)
{
    TemporaryFolder folder;
    const std::string output = folder / "Game_Data";
    std::string error;
    ASSERT_TRUE(Write(folder, kGoodScript, output, error)) << error;
    const std::string symbols = TemporaryFolder::ReadFile(fs::path(output) / "Managed" / "Assembly-CSharp.dll.mdb");
    ASSERT_FALSE(symbols.empty());
    EXPECT_NE(std::string::npos, symbols.find("./Mover.cs"));
    EXPECT_EQ(std::string::npos, symbols.find(folder.Path()));
}
