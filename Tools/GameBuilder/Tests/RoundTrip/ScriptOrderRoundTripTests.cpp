// Script execution order and references to script components, written by kavri-game-builder and
// run by the real kavri-player: the classes update in their stored order (the opposite of the
// order their objects are listed in), and each reference field reaches the component it
// names, whether that component is stored before or after the one that refers to it, and through
// a cycle of references. A description whose script components do not match the compiled classes
// is refused with the file, the place and the closest name, and leaves no data folder behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

TEST(GameBuilderRoundTrip, ScriptsRunInTheirExecutionOrderAndReachTheComponentsTheirFieldsName)
{
    const fs::path folder = fs::path(KAVRI_ROUND_TRIP_WORK_FOLDER) / ("script-order-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Steps");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(
        BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_SCRIPT_ORDER_GAME, (folder / "Steps_Data").string(), output))
        << output;

    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    // The last script quits after its first update.
    EXPECT_EQ(0, process.WaitForExit(std::chrono::seconds(60))) << process.Output();
    const std::string printed = process.Output();
    const std::string kReferences =
        "[Order] leader First 11 on Head follows this: True, partner Second 22 on Tail, self is this: True, "
        "others 1: Second 2 on Middle, nobody null";
    const std::string kInOrder[] = {"[Order] First first Update", "[Order] Second first Update",
                                    "[Order] Last first Update", kReferences};
    size_t at = 0;
    for (const std::string& line : kInOrder)
    {
        const size_t found = printed.find(line, at);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << line << "\n" << printed;
        at = found;
    }
    EXPECT_EQ(std::string::npos, printed.find("Exception")) << printed;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

TEST(GameBuilderRoundTrip, ScriptComponentsThatDoNotMatchTheirClassesAreRefused)
{
    const fs::path folder = fs::path(KAVRI_ROUND_TRIP_WORK_FOLDER) / ("refused-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(fs::path(KAVRI_SCRIPT_ORDER_GAME).parent_path() / "ScriptOrder.cs", folder / "ScriptOrder.cs");
    const std::string where = "scene 'Steps', object 'Head', component ";
    const struct
    {
        const char* component;
        std::string message;
    } kCases[] = {
        {R"({"type": "Script", "class": "Order.Frist"})",
         where + "Order.Frist: field 'class' names 'Order.Frist', which is not a MonoBehaviour class of Order.dll "
                 "(did you mean 'Order.First'?)"},
        {R"({"type": "Script", "class": "Order.First", "fields": {"rank": 1.5}})",
         where + "Order.First: field 'rank' is an int field of Order.First, but is given a float value"},
        {R"({"type": "Script", "class": "Order.First", "fields": {"rnak": 1}})",
         where + "Order.First: field 'rnak' is not a stored field of Order.First (did you mean 'rank'?)"},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.component);
        const fs::path description = folder / "game.json";
        std::ofstream(description) << R"({"companyName": "C", "productName": "P",
            "scripts": {"assembly": "Order.dll", "sources": ["ScriptOrder.cs"]},
            "scenes": [{"name": "Steps", "objects": [{"name": "Head", "components": [)"
                                   << test.component << "]}]}]}";
        std::string output;
        EXPECT_FALSE(
            BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, description.string(), (folder / "Data").string(), output));
        EXPECT_EQ(description.string() + ": " + test.message + "\n", output);
        EXPECT_FALSE(fs::exists(folder / "Data"));
    }
    // Nothing but the two files given is left beside the refused output.
    size_t entries = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(2u, entries);
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
