// The "assetBundles" of a description: each fault names the bundle and the field (a prefab's or
// scene's fault its scene, object and component).
#include <gtest/gtest.h>

#include <string>
#include "Tools/GameBuilder/GameDescriptionReader.h"

// Puts faulty "assetBundles" arrays into an otherwise complete game description and hands each to
// ReadGameDescription. The reader must return false, and its error must contain the text given in
// the row. What a bundle may refer to comes from the wrapper in the loop: one text asset,
// 'Notes/Welcome', and one scene, 'Main'. The table and the wrapper therefore have to be changed
// together.
TEST(AssetBundleReading, FaultsNameTheBundleAndTheField)
{
    // Rows keep to one fault, since one message is looked for. 'Notes/Welcome' and 'notes/welcome'
    // count as the same asset, so paths are compared without regard to case, and the message
    // quotes the second spelling. A bundle without a name is reported by its place, counted from
    // 1: 'asset bundle #1'.
    const struct
    {
        // Printed when a check fails, to tell the rows apart; the reader never sees it.
        const char* what;
        // The whole JSON array with its brackets, pasted in unchanged as the value of
        // "assetBundles".
        const char* bundles;
        // A part of the expected error, matched anywhere in it, so a row can leave out whatever
        // the reader puts before or after.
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
        {"nothing to hold", R"([{"name": "b", "file": "b.bundle"}])",
         "asset bundle 'b': holds nothing: give 'assets', 'prefabs' or a 'scene'"},
        {"a scene with assets",
         R"([{"name": "b", "file": "b.bundle", "assets": ["Notes/Welcome"], "scene": {"name": "Arena", "objects": []}}])",
         "asset bundle 'b': field 'scene' makes a scene bundle, which holds no 'assets' or 'prefabs'"},
        {"a scene that is no object", R"([{"name": "b", "file": "b.bundle", "scene": "Arena"}])",
         "asset bundle 'b': field 'scene' must be a scene (an object)"},
        {"a scene named like one of the build",
         R"([{"name": "b", "file": "b.bundle", "scene": {"name": "Main", "objects": []}}])",
         "scene 'Main': another scene has the same name"},
        {"no prefabs", R"([{"name": "b", "file": "b.bundle", "prefabs": []}])",
         "asset bundle 'b': field 'prefabs' must be a non-empty array of game objects"},
        {"a prefab's misspelt field",
         R"([{"name": "b", "file": "b.bundle", "prefabs": [
             {"name": "Crate", "components": [{"type": "Transform", "positon": [0, 0, 0]}]}]}])",
         "scene 'Prefabs of b', object 'Crate', component Transform: unknown field 'positon'"},
        {"a prefab's parent missing",
         R"([{"name": "b", "file": "b.bundle", "prefabs": [{"name": "Lid", "parent": "Crate", "components": []}]}])",
         "scene 'Prefabs of b', object 'Lid': field 'parent' names 'Crate', which is not an object listed before it"},
    };
    for (const auto& c : cases)
    {
        // The text asset lets a row's correct paths resolve, leaving its intended fault as the one
        // to report. The scene 'Main' is what the row with a bundled scene of that name collides
        // with; renaming it here would make that row valid.
        const std::string text = std::string(R"({"companyName": "Studio", "productName": "Bundles",
            "textAssets": [{"file": "welcome.txt", "path": "Notes/Welcome"}], "assetBundles": )") +
                                 c.bundles + R"(, "scenes": [{"name": "Main", "objects": []}]})";
        // New for each row, so that nothing read or reported for one row reaches the next.
        GameDescription game;
        std::string error;
        // EXPECT and not ASSERT, so one failing row does not hide the results of those after it.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // The full error is printed beside the label because a failed search alone would not show
        // what the reader said instead.
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.what << "\n" << error;
    }
}
