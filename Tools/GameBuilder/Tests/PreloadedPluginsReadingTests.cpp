// The build settings' preloaded plug-ins in a game description: names kept in order, and
// anything the player could not look up in the data folder's "Plugins" folder refused.
#include <gtest/gtest.h>

#include <string>
#include "Tools/GameBuilder/GameDescriptionReader.h"

namespace
{
bool ReadWithPlugins(const std::string& plugins, GameDescription& game, std::string& error)
{
    const std::string text = R"({"companyName": "Studio", "productName": "Game", "settings": {"preloadedPlugins": )" +
                             plugins + R"(}, "scenes": [{"name": "Main", "objects": []}]})";
    return ReadGameDescription(text, "plugins.json", game, error);
}
} // namespace

TEST(GameDescriptionPreloadedPlugins, NamesAreKeptInOrderAndAnythingElseIsRefused)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(ReadWithPlugins(R"(["Audio", "Net"])", game, error)) << error;
    EXPECT_EQ((std::vector<std::string>{"Audio", "Net"}), game.settings.preloadedPlugins);

    for (const char* faulty : {R"("Audio")", R"([""])", R"(["Plugins/Audio"])", R"(["..\\Audio"])", R"([3])"})
    {
        SCOPED_TRACE(faulty);
        GameDescription refused;
        EXPECT_FALSE(ReadWithPlugins(faulty, refused, error));
        EXPECT_NE(error.find("plugins.json"), std::string::npos) << error;
        EXPECT_NE(error.find("preloadedPlugins"), std::string::npos) << error;
        EXPECT_NE(error.find("must be an array of plug-in names"), std::string::npos) << error;
    }
}
