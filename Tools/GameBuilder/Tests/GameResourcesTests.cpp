// Text assets of a game description: read from files beside the description, refused with a
// clear message when the description or the file is wrong, and written into "resources.assets"
// with a resource container in "mainData" that the player's own classes read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

namespace
{
// A description with the given text assets (a JSON array) and one empty scene.
std::string DescriptionWithTextAssets(const std::string& assets)
{
    // The array goes in unescaped, so a test can also pass something that is no array, such as a
    // lone object, and the JSON around it stays well formed. Only the text assets can then be at
    // fault.
    return R"({"companyName": "Studio", "productName": "Game", "textAssets": )" + assets +
           R"(, "scenes": [{"name": "Main", "objects": []}]})";
}

// A text with a zero and bytes that are not UTF-8: stored as it is.
const std::string kBinaryTextAssetBytes("\x00\xFF\xC3\x28 end", 8);

std::string TextAssetTextOf(const TextAsset& asset)
{
    // The length is passed along because a string built from the pointer alone would end at the
    // first zero. kBinaryTextAssetBytes starts with one, so its 8 bytes would come back as an
    // empty text.
    return std::string(asset.GetScript().data(), asset.GetScript().size());
}
} // namespace

// Keeps the two sides of a build apart: the description and its text files lie in m_Source, the
// written game in m_Folder. A test puts the text files down, calls Read, passes the game to
// WriteGameFiles and then looks at the result through LoadFromMainData.
class GameResourcesTest : public WrittenResourcesTest
{
protected:
    // Writes the description and the text files beside it, then reads it as the tool does.
    bool Read(const std::string& assets, GameDescription& game, std::string& error)
    {
        // Text files a test needs must exist before this point, since a missing one already makes
        // the reading fail, not the later writing.
        TemporaryFolder::WriteFile(m_Source / "game.json", DescriptionWithTextAssets(assets));
        return ReadGameDescriptionFile(m_Source / "game.json", game, error);
    }

    // Gives the first object in "mainData" whose class is exactly classID, or null when there is
    // none, so callers check the result before they use it.
    Object* LoadFromMainData(int classID)
    {
        // The two arrays run in parallel: pathIDs[i] and classIDs[i] belong to the same object.
        // The class can therefore be compared before the object itself is fetched.
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (classIDs[i] == classID)
                return PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i]));
        }
        return nullptr;
    }

    TemporaryFolder m_Source;
};

TEST_F(GameResourcesTest, TextAssetsAreWrittenWhereResourcesLoadThemFrom)
{
    // A file in a subfolder shows that names in the description are resolved against the
    // description's own folder.
    mkdir((m_Source / "Texts").c_str(), 0755);
    // The last letter is written as \x65 because a plain "e" after \x9F is a hex digit too and
    // would be read as part of that escape.
    TemporaryFolder::WriteFile(m_Source / "Texts/greeting.txt", "Gr\xC3\xBC\xC3\x9F\x65\n");
    TemporaryFolder::WriteFile(m_Source / "data.bin", kBinaryTextAssetBytes);
    // A file of no bytes is a valid text asset and must not be mistaken for a missing one.
    TemporaryFolder::WriteFile(m_Source / "empty.txt", "");
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(R"([{"file": "Texts/greeting.txt", "path": "Lore/Greeting"}, {"file": "data.bin", "path": "Data"},
                        {"file": "empty.txt", "path": "Lore/Empty"}])",
                     game, error))
        << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    // The manager is in "mainData" while the texts are in "resources.assets", so following its
    // container also tests the references from one file to the other.
    auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFromMainData(ClassID(ResourceManager)));
    ASSERT_NE(nullptr, resources);
    struct Expected
    {
        // The container's key is the path in lower case, but the asset's name is the last part
        // with its letters kept: "Lore/Greeting" is found as "lore/greeting" and is called
        // "Greeting".
        const char* path; // as the player looks it up
        const char* name;
        std::string text;
        const char* file;
    };
    const Expected expected[] = {
        {"lore/greeting", "Greeting", "Gr\xC3\xBC\xC3\x9F\x65\n", "Texts/greeting.txt"},
        {"data", "Data", kBinaryTextAssetBytes, "data.bin"},
        {"lore/empty", "Empty", "", "empty.txt"},
    };
    // The loop below looks up expected paths only, so an entry too many would show up just here.
    EXPECT_EQ(3u, resources->GetContainer().size());
    for (const Expected& e : expected)
    {
        const ResourceManager::range entries = resources->GetPathRange(e.path);
        // One path may have several entries in the container. Exactly one is required, and the
        // check has to stop the test because an empty range has no first entry to read below.
        ASSERT_EQ(1, std::distance(entries.first, entries.second)) << e.path;
        auto* asset = dynamic_pptr_cast<TextAsset>(PPtrToObject(entries.first->second.GetInstanceID()));
        ASSERT_NE(nullptr, asset) << e.path;
        EXPECT_STREQ(e.name, asset->GetName());
        // Both sides are strings with their own length, so the bytes after a zero are compared as
        // well.
        EXPECT_EQ(e.text, TextAssetTextOf(*asset)) << e.path;
        // The asset keeps the file name as the description gives it, relative and with its folder.
        EXPECT_EQ(e.file, asset->GetPathName()) << e.path;
    }

    // The layouts are the engine's own, so the player reads them without converting.
    ExpectEngineLayouts("mainData", {ClassID(ResourceManager)});
    ExpectEngineLayouts("resources.assets", {ClassID(TextAsset)});
}

TEST_F(GameResourcesTest, AGameWithoutTextAssetsHasAnEmptyContainerAndNoResourcesFile)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read("[]", game, error)) << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFromMainData(ClassID(ResourceManager)));
    ASSERT_NE(nullptr, resources);
    EXPECT_TRUE(resources->GetContainer().empty());
    // access returns 0 for a file that exists, so "mainData" must be there and "resources.assets"
    // must not.
    EXPECT_EQ(0, access((m_Folder / "mainData").c_str(), F_OK));
    EXPECT_NE(0, access((m_Folder / "resources.assets").c_str(), F_OK));
}

TEST_F(GameResourcesTest, WrongTextAssetsAreRefusedWithTheirPlaceAndField)
{
    // This file exists so that the cases with a bad path or key fail for that reason and not for
    // want of the file. The folder below does exist under its name, yet is no file.
    TemporaryFolder::WriteFile(m_Source / "a.txt", "a");
    mkdir((m_Source / "folder").c_str(), 0755);
    struct Case
    {
        const char* what;
        const char* assets;
        const char* message; // after "<description>: "
    };
    // Entries are counted from 1. In the case of one path twice the two differ in case only, and
    // since both become "lore/a" the second is refused, under the lower-case name.
    const Case cases[] = {
        {"not an array", R"({"file": "a.txt"})", "field 'textAssets' must be an array of text assets"},
        {"not an object", R"(["a.txt"])", "text asset #1: every entry of 'textAssets' must be an object"},
        {"no path", R"([{"file": "a.txt"}])", "text asset #1: field 'path' is missing"},
        {"unknown key", R"([{"file": "a.txt", "path": "A", "name": "A"}])", "text asset #1: unknown field 'name'"},
        {"empty file name", R"([{"file": "", "path": "A"}])", "text asset #1: field 'file' must name the text file"},
        {"path with a backslash", R"([{"file": "a.txt", "path": "A\\B"}])",
         "text asset #1: field 'path' must be a resource path"},
        {"path with an empty part", R"([{"file": "a.txt", "path": "A//B"}])",
         "text asset #1: field 'path' must be a resource path"},
        {"path ending in a slash", R"([{"file": "a.txt", "path": "A/"}])",
         "text asset #1: field 'path' must be a resource path"},
        {"path of a NUL", R"([{"file": "a.txt", "path": "\u0000"}])",
         "text asset #1: field 'path' must be a resource path"},
        {"path with a line feed", R"([{"file": "a.txt", "path": "A\nB"}])",
         "text asset #1: field 'path' must be a resource path"},
        {"one path twice", R"([{"file": "a.txt", "path": "Lore/A"}, {"file": "a.txt", "path": "lore/a"}])",
         "text asset #2: field 'path' names 'lore/a', which another text asset has already"},
        {"missing file", R"([{"file": "missing.txt", "path": "A"}])",
         "text asset #1: field 'file' names 'missing.txt', which is not a file"},
        {"a folder", R"([{"file": "folder", "path": "A"}])",
         "text asset #1: field 'file' names 'folder', which is not a file"},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(c.assets, game, error)) << c.what;
        // Position 0 means that the error starts with the description's path and the message. What
        // follows is left open, and an error without them gives npos, which fails too.
        EXPECT_EQ(0u, error.find(m_Source / "game.json" + ": " + c.message)) << c.what << ": " << error;
    }
}
