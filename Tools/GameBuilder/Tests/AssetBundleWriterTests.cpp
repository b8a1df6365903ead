// The "assetBundles" of a description: each fault names the bundle and the field.
#include <gtest/gtest.h>

#include <string>
#include "Tools/GameBuilder/GameDescriptionReader.h"

TEST(AssetBundleReading, FaultsNameTheBundleAndTheField)
{
    const struct
    {
        const char* what;
        const char* bundles;
        const char* error;
    } cases[] = {
        {"a misspelt asset", R"([{"name": "b", "file": "b.bundle", "assets": ["Notes/Welcom"]}])",
         "asset bundle 'b': field 'assets' names 'Notes/Welcom', which is none of the game's text assets or 2D "
         "textures (did you mean 'Notes/Welcome'?)"},
        {"no assets", R"([{"name": "b", "file": "b.bundle", "assets": []}])",
         "asset bundle 'b': field 'assets' must be a non-empty array of resource paths"},
        {"an asset twice", R"([{"name": "b", "file": "b.bundle", "assets": ["Notes/Welcome", "notes/welcome"]}])",
         "asset bundle 'b': field 'assets' names 'notes/welcome' twice"},
        {"a file in another folder", R"([{"name": "b", "file": "../b.bundle", "assets": ["Notes/Welcome"]}])",
         "asset bundle 'b': field 'file' must be a plain file name (no folders)"},
        {"no file", R"([{"name": "b", "assets": ["Notes/Welcome"]}])",
         "asset bundle 'b': field 'file' must be a plain file name (no folders)"},
        {"a misspelt key", R"([{"name": "b", "file": "b.bundle", "compresed": false, "assets": ["Notes/Welcome"]}])",
         "asset bundle 'b': unknown field 'compresed' (did you mean 'compressed'?)"},
        {"a name taken twice",
         R"([{"name": "b", "file": "b.bundle", "assets": ["Notes/Welcome"]},
             {"name": "b", "file": "c.bundle", "assets": ["Notes/Welcome"]}])",
         "asset bundle 'b': field 'name' is the name of another bundle"},
        {"no name", R"([{"file": "b.bundle", "assets": ["Notes/Welcome"]}])",
         "asset bundle #1: field 'name' is missing"},
        {"a dependency on itself",
         R"([{"name": "b", "file": "b.bundle", "assets": ["Notes/Welcome"], "dependencies": ["b"]}])",
         "asset bundle 'b': field 'dependencies' names 'b', which is not another bundle of the game"},
        {"a misspelt dependency",
         R"([{"name": "props", "file": "p.bundle", "assets": ["Notes/Welcome"]},
             {"name": "b", "file": "b.bundle", "assets": ["Notes/Welcome"], "dependencies": ["prop"]}])",
         "asset bundle 'b': field 'dependencies' names 'prop', which is not another bundle of the game (did you mean "
         "'props'?)"},
        {"the manifest's name", R"([{"name": "StreamingAssets", "file": "b.bundle", "assets": ["Notes/Welcome"]}])",
         "asset bundle 'StreamingAssets': field 'name' is the manifest's bundle"},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string(R"({"companyName": "Studio", "productName": "Bundles",
            "textAssets": [{"file": "welcome.txt", "path": "Notes/Welcome"}], "assetBundles": )") +
                                 c.bundles + R"(, "scenes": [{"name": "Main", "objects": []}]})";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.what << "\n" << error;
    }
}
