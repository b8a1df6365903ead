// The player settings: every default, the stored field order, files of older tools (renamed
// fields, moved values, out-of-range values), and the answers the layers below get through the
// installed hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
// Checks the player settings in three ways: the values a fresh object starts with, the names and
// order of its stored fields, and what comes back from a data file. The file tests go through
// WriteAndLoad, which stores the object's bytes beside a type tree describing them and loads the
// result through the persistent manager. To imitate a file of an older tool, RenameField changes
// names in that tree while the bytes stay as they were. Loaded objects are remembered by id and
// destroyed in TearDown.
std::vector<std::string> FieldNames(TypeTreeIterator parent)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
        names.emplace_back(child.Name());
    return names;
}

// Renames the first node in storage order whose name matches, at whatever depth it sits, then
// stops. A further node of the same name would keep the old one. An unknown name marks the test as
// failed but lets it run on.
void RenameField(TypeTree& tree, const char* from, const char* to)
{
    for (TypeNode& node : tree.m_Nodes)
    {
        // Going through std::string compares the characters; comparing two char pointers would
        // compare addresses.
        if (std::string(tree.GetString(node.m_NameStrOffset)) == from)
        {
            // Only this node's offset is redirected. Its type, size and position stay, so the tree
            // still fits bytes written under the old name.
            node.m_NameStrOffset = tree.InternString(to);
            return;
        }
    }
    ADD_FAILURE() << "no field " << from;
}

// Adds to the persistent manager fixture a way to write a settings object under an altered layout
// and load it back. Source objects come from the base class's Make and are not entered in
// m_Loaded; that list is for the copies read from files.
class PlayerSettingsFileTest : public PersistentManagerTest
{
protected:
    void TearDown() override
    {
        // The ids are turned back into pointers here, before the base class's teardown runs.
        for (int id : m_Loaded)
            DestroySingleObject(Object::IDToPointer(id));
        PersistentManagerTest::TearDown();
    }

    PlayerSettings& Source() { return *Make<PlayerSettings>(); }

    // Writes the source under its own layout, with the renames applied to the stored type tree
    // (a file of an older tool), and loads it back.
    PlayerSettings* WriteAndLoad(PlayerSettings& source,
                                 std::initializer_list<std::pair<const char*, const char*>> renames,
                                 const char* fileName = "mainData")
    {
        // The tree is built from the object that is about to be written, so before the renames it
        // describes exactly the fields that follow in the byte array.
        TypeTree tree;
        BuildTypeTree(source, tree);
        for (const auto& rename : renames)
            RenameField(tree, rename.first, rename.second);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // The bytes are written in the current field order whatever the renames say. That works
        // because a rename alters no type and no position.
        WriteObjectToArray(&source, bytes);
        SerializedFileWriter writer;
        // The bytes go in raw, together with the altered tree. Writing the object itself would
        // store its real layout and lose the renames. The file id 1 must match the one looked up
        // below.
        writer.AddRawObject(1, ClassID(PlayerSettings), bytes, &tree);
        WriteFixture(writer, fileName);
        int id;
        {
            // Held for the id lookup alone; the PPtr is resolved after the scope has ended.
            PersistentManagerAutoLock lock(Manager());
            id = Manager().GetInstanceIDFromPathAndFileID(fileName, 1);
        }
        PlayerSettings* loaded = dynamic_pptr_cast<PlayerSettings>(static_cast<Object*>(PPtr<Object>(id)));
        // A failed load is not recorded, so TearDown is left with ids that did load; the null goes
        // to the caller, which asserts on it.
        if (loaded != nullptr)
            m_Loaded.push_back(id);
        return loaded;
    }

    // Ids of the objects WriteAndLoad brought in, which TearDown destroys.
    std::vector<int> m_Loaded;
};
} // namespace

// The object is constructed directly, with no file and no load step, so the values seen are those
// the constructor leaves. A changed default has to be changed here too.
TEST(PlayerSettings, EveryFieldStartsAtItsDefault)
{
    const PlayerSettings s;
    // Flags, enums, integers and counts are all widened to long long so one loop can compare them.
    // Object references are compared by instance id, where 0 stands for no object, and
    // preloadedAssets by its size.
    const struct
    {
        // Used just to label a failure. It follows the stored name, which is not always the
        // member's: "Override IPod Music" belongs to overrideIPodMusic and "4:3" to fourThree.
        const char* field;
        long long value;
        long long expected;
    } ints[] = {
        {"AndroidProfiler", s.AndroidProfiler, 0},
        {"defaultScreenOrientation", s.defaultScreenOrientation, 4},
        {"targetDevice", s.targetDevice, 2},
        {"targetGlesGraphics", s.targetGlesGraphics, -1},
        {"targetIOSGraphics", s.targetIOSGraphics, -1},
        {"targetResolution", s.targetResolution, 0},
        {"accelerometerFrequency", s.accelerometerFrequency, 60},
        {"defaultCursor", s.defaultCursor.GetInstanceID(), 0},
        {"defaultScreenWidth", s.defaultScreenWidth, 1024},
        {"defaultScreenHeight", s.defaultScreenHeight, 768},
        {"defaultScreenWidthWeb", s.defaultScreenWidthWeb, 960},
        {"defaultScreenHeightWeb", s.defaultScreenHeightWeb, 600},
        {"m_RenderingPath", s.m_RenderingPath, 1},
        {"m_MobileRenderingPath", s.m_MobileRenderingPath, 1},
        {"m_ActiveColorSpace", s.m_ActiveColorSpace, 0},
        {"m_MTRendering", s.m_MTRendering, 1},
        {"m_MobileMTRendering", s.m_MobileMTRendering, 0},
        {"m_UseDX11", s.m_UseDX11, 1},
        {"m_Stereoscopic3D", s.m_Stereoscopic3D, 0},
        {"iosShowActivityIndicatorOnLoading", s.iosShowActivityIndicatorOnLoading, -1},
        {"androidShowActivityIndicatorOnLoading", s.androidShowActivityIndicatorOnLoading, -1},
        {"iosAppInBackgroundBehavior", s.iosAppInBackgroundBehavior, 0},
        {"displayResolutionDialog", s.displayResolutionDialog, 1},
        {"allowedAutorotateToPortrait", s.allowedAutorotateToPortrait, 1},
        {"allowedAutorotateToPortraitUpsideDown", s.allowedAutorotateToPortraitUpsideDown, 1},
        {"allowedAutorotateToLandscapeRight", s.allowedAutorotateToLandscapeRight, 1},
        {"allowedAutorotateToLandscapeLeft", s.allowedAutorotateToLandscapeLeft, 1},
        {"useOSAutorotation", s.useOSAutorotation, 1},
        {"use32BitDisplayBuffer", s.use32BitDisplayBuffer, 1},
        {"disableDepthAndStencilBuffers", s.disableDepthAndStencilBuffers, 0},
        {"defaultIsFullScreen", s.defaultIsFullScreen, 1},
        {"defaultIsNativeResolution", s.defaultIsNativeResolution, 1},
        {"runInBackground", s.runInBackground, 0},
        {"captureSingleScreen", s.captureSingleScreen, 0},
        {"Override IPod Music", s.overrideIPodMusic, 0},
        {"Prepare IOS For Recording", s.prepareIOSForRecording, 0},
        {"submitAnalytics", s.submitAnalytics, 1},
        {"usePlayerLog", s.usePlayerLog, 1},
        {"bakeCollisionMeshes", s.bakeCollisionMeshes, 0},
        {"forceSingleInstance", s.forceSingleInstance, 0},
        {"resizableWindow", s.resizableWindow, 0},
        {"gpuSkinning", s.gpuSkinning, 0},
        {"xboxPIXTextureCapture", s.xboxPIXTextureCapture, 0},
        {"xboxEnableAvatar", s.xboxEnableAvatar, 0},
        {"xboxEnableKinect", s.xboxEnableKinect, 0},
        {"xboxEnableKinectAutoTracking", s.xboxEnableKinectAutoTracking, 0},
        {"xboxEnableFitness", s.xboxEnableFitness, 0},
        {"visibleInBackground", s.visibleInBackground, 0},
        {"macFullscreenMode", s.macFullscreenMode, 2},
        {"d3d9FullscreenMode", s.d3d9FullscreenMode, 1},
        {"d3d11FullscreenMode", s.d3d11FullscreenMode, 1},
        {"xboxSpeechDB", s.xboxSpeechDB, 0},
        {"xboxEnableHeadOrientation", s.xboxEnableHeadOrientation, 0},
        {"xboxEnableGuest", s.xboxEnableGuest, 0},
        {"xboxOneResolution", s.xboxOneResolution, 0},
        {"ps3SplashScreen", s.ps3SplashScreen.GetInstanceID(), 0},
        {"videoMemoryForVertexBuffers", s.videoMemoryForVertexBuffers, 0},
        {"psp2PowerMode", s.psp2PowerMode, 0},
        {"psp2AcquireBGM", s.psp2AcquireBGM, 1},
        {"4:3", s.m_SupportedAspectRatios.fourThree, 1},
        {"5:4", s.m_SupportedAspectRatios.fiveFour, 1},
        {"16:10", s.m_SupportedAspectRatios.sixteenTen, 1},
        {"16:9", s.m_SupportedAspectRatios.sixteenNine, 1},
        {"Others", s.m_SupportedAspectRatios.others, 1},
        {"preloadedAssets", static_cast<long long>(s.preloadedAssets.size()), 0},
        {"metroEnableIndependentInputSource", s.metroEnableIndependentInputSource, 0},
        {"metroEnableLowLatencyPresentationAPI", s.metroEnableLowLatencyPresentationAPI, 0},
        {"xboxOneDisableKinectGpuReservation", s.xboxOneDisableKinectGpuReservation, 0},
    };
    for (const auto& field : ints)
        EXPECT_EQ(field.expected, field.value) << field.field;

    // absoluteURL and srcValue appear here but not in the stored field list of the next test: they
    // have a default yet are not part of the file layout.
    const struct
    {
        const char* field;
        // A reference into the settings object, which outlives the table, so no string is copied.
        const KavriStr& value;
        const char* expected;
    } strings[] = {
        {"companyName", s.companyName, ""},
        {"productName", s.productName, ""},
        {"cloudProjectId", s.cloudProjectId, ""},
        {"bundleIdentifier", s.bundleIdentifier, "com.Company.ProductName"},
        {"bundleVersion", s.bundleVersion, "1.0"},
        {"absoluteURL", s.absoluteURL, ""},
        {"srcValue", s.srcValue, ""},
    };
    for (const auto& field : strings)
        EXPECT_STREQ(field.expected, field.value.c_str()) << field.field;
    // Floats cannot join the integer table, because brace initialization refuses to narrow them to
    // long long.
    EXPECT_EQ(0.0F, s.cursorHotspot.x);
    EXPECT_EQ(0.0F, s.cursorHotspot.y);
}

TEST_F(PlayerSettingsFileTest, TheStoredLayoutKeepsItsFieldOrder)
{
    TypeTree tree;
    BuildTypeTree(Source(), tree);
    // The version belongs to the stored layout just as the field names do, so it is pinned along
    // with them.
    EXPECT_EQ(6, tree.Root().GetNode().m_Version);
    const std::vector<std::string> fields = FieldNames(tree.Root());
    // Comparing the whole list at once catches a field that was added, dropped or moved, not just
    // one that was renamed. Names with spaces are the stored spelling and must stay as they are
    // for existing files to match.
    EXPECT_EQ((std::vector<std::string>{"AndroidProfiler",
                                        "defaultScreenOrientation",
                                        "targetDevice",
                                        "targetGlesGraphics",
                                        "targetIOSGraphics",
                                        "targetResolution",
                                        "accelerometerFrequency",
                                        "companyName",
                                        "productName",
                                        "cloudProjectId",
                                        "defaultCursor",
                                        "cursorHotspot",
                                        "defaultScreenWidth",
                                        "defaultScreenHeight",
                                        "defaultScreenWidthWeb",
                                        "defaultScreenHeightWeb",
                                        "m_RenderingPath",
                                        "m_MobileRenderingPath",
                                        "m_ActiveColorSpace",
                                        "m_MTRendering",
                                        "m_MobileMTRendering",
                                        "m_UseDX11",
                                        "m_Stereoscopic3D",
                                        "iosShowActivityIndicatorOnLoading",
                                        "androidShowActivityIndicatorOnLoading",
                                        "iosAppInBackgroundBehavior",
                                        "displayResolutionDialog",
                                        "allowedAutorotateToPortrait",
                                        "allowedAutorotateToPortraitUpsideDown",
                                        "allowedAutorotateToLandscapeRight",
                                        "allowedAutorotateToLandscapeLeft",
                                        "useOSAutorotation",
                                        "use32BitDisplayBuffer",
                                        "disableDepthAndStencilBuffers",
                                        "defaultIsFullScreen",
                                        "defaultIsNativeResolution",
                                        "runInBackground",
                                        "captureSingleScreen",
                                        "Override IPod Music",
                                        "Prepare IOS For Recording",
                                        "submitAnalytics",
                                        "usePlayerLog",
                                        "bakeCollisionMeshes",
                                        "forceSingleInstance",
                                        "resizableWindow",
                                        "gpuSkinning",
                                        "xboxPIXTextureCapture",
                                        "xboxEnableAvatar",
                                        "xboxEnableKinect",
                                        "xboxEnableKinectAutoTracking",
                                        "xboxEnableFitness",
                                        "visibleInBackground",
                                        "macFullscreenMode",
                                        "d3d9FullscreenMode",
                                        "d3d11FullscreenMode",
                                        "xboxSpeechDB",
                                        "xboxEnableHeadOrientation",
                                        "xboxEnableGuest",
                                        "xboxOneResolution",
                                        "ps3SplashScreen",
                                        "videoMemoryForVertexBuffers",
                                        "psp2PowerMode",
                                        "psp2AcquireBGM",
                                        "m_SupportedAspectRatios",
                                        "bundleIdentifier",
                                        "bundleVersion",
                                        "preloadedAssets",
                                        "metroEnableIndependentInputSource",
                                        "metroEnableLowLatencyPresentationAPI",
                                        "xboxOneDisableKinectGpuReservation"}),
              fields);
    // The list above sees just the top level, so the five flags inside m_SupportedAspectRatios are
    // checked by going down into that node. Were the node absent, this loop would check nothing,
    // but the comparison above would already have failed.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (std::string(child.Name()) == "m_SupportedAspectRatios")
        {
            EXPECT_EQ((std::vector<std::string>{"4:3", "5:4", "16:10", "16:9", "Others"}), FieldNames(child));
        }
    }
}

// The counterpart to the renamed files: the tree is stored untouched, so the file's layout equals
// the current one. The values set here differ from the defaults, so a field that was not read
// could not pass.
TEST_F(PlayerSettingsFileTest, AFileOfTheCurrentLayoutReadsBackUnchanged)
{
    PlayerSettings& source = Source();
    source.companyName = "Company";
    source.productName = "Product";
    source.defaultScreenWidth = 1920;
    source.runInBackground = true;
    // The top bit is set, so the value would turn negative in a signed 32-bit field; it has to
    // come back as the same unsigned number.
    source.xboxSpeechDB = 0xDEADBEEF;
    // The second of five neighbouring flags; the others stay true, so a read that slips by one
    // flag is noticed.
    source.m_SupportedAspectRatios.fiveFour = false;
    source.cursorHotspot = Vector2f(3.0F, 4.0F);
    // This is the last field in the stored order. It comes back right only if the fields before
    // it, strings of varying length included, took up exactly their own bytes.
    source.xboxOneDisableKinectGpuReservation = true;
    const PlayerSettings* loaded = WriteAndLoad(source, {});
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("Company", loaded->companyName.c_str());
    EXPECT_STREQ("Product", loaded->productName.c_str());
    EXPECT_EQ(1920, loaded->defaultScreenWidth);
    EXPECT_TRUE(loaded->runInBackground);
    EXPECT_EQ(0xDEADBEEFu, loaded->xboxSpeechDB);
    EXPECT_FALSE(loaded->m_SupportedAspectRatios.fiveFour);
    // Not touched in the source, so it must still be true although fiveFour, two flags earlier, is
    // false.
    EXPECT_TRUE(loaded->m_SupportedAspectRatios.sixteenNine);
    // The second component, which shows that the vector was read whole and in order.
    EXPECT_EQ(4.0F, loaded->cursorHotspot.y);
    EXPECT_TRUE(loaded->xboxOneDisableKinectGpuReservation);
}

TEST_F(PlayerSettingsFileTest, FieldsUnderTheirOldNamesFillTheirNewOnes)
{
    PlayerSettings& source = Source();
    // These five values also differ from the defaults (true, 960, 600, com.Company.ProductName and
    // 1.0), so an old name that is not recognised cannot pass by leaving the default in place.
    source.submitAnalytics = false;
    source.defaultScreenWidthWeb = 1280;
    source.defaultScreenHeightWeb = 720;
    source.bundleIdentifier = "com.Old.Game";
    source.bundleVersion = "2.5";
    // In each pair the current name comes first and the old one second: the field is looked up in
    // the tree by its current name and stored in the file under the old one.
    const PlayerSettings* loaded = WriteAndLoad(source, {{"submitAnalytics", "enableHWStatistics"},
                                                         {"defaultScreenWidthWeb", "defaultWebScreenWidth"},
                                                         {"defaultScreenHeightWeb", "defaultWebScreenHeight"},
                                                         {"bundleIdentifier", "iPhoneBundleIdentifier"},
                                                         {"bundleVersion", "iPhoneBundleVersion"}});
    ASSERT_NE(nullptr, loaded);
    EXPECT_FALSE(loaded->submitAnalytics);
    // The getter must give the value that arrived under the old name, just as the field does.
    EXPECT_FALSE(loaded->GetSubmitAnalytics());
    EXPECT_EQ(1280, loaded->defaultScreenWidthWeb);
    EXPECT_EQ(720, loaded->defaultScreenHeightWeb);
    EXPECT_STREQ("com.Old.Game", loaded->bundleIdentifier.c_str());
    EXPECT_STREQ("2.5", loaded->bundleVersion.c_str());
}

TEST_F(PlayerSettingsFileTest, OldValuesAreMovedAndOutOfRangeValuesClamped)
{
    // Inputs come first, expected results after, in the same order. In the first row gles 0
    // becomes -1, ios 9000 becomes 4 and resolution 1 becomes 6, while path 7 and colour space 5
    // are cut to 3 and 1. In the second, resolution 2 becomes 0 and the negative path and colour
    // space rise to 0, but gles 3 and ios 2 stay. The third row passes through unchanged, so valid
    // values must not be moved.
    const struct
    {
        int gles, ios, resolution, renderingPath, colorSpace;
        int expectedGles, expectedIos, expectedResolution, expectedPath, expectedColorSpace;
    } cases[] = {
        {0, 9000, 1, 7, 5, -1, 4, 6, 3, 1},
        {3, 2, 2, -4, -2, 3, 2, 0, 0, 0},
        {-1, 4, 5, 2, 1, -1, 4, 5, 2, 1},
    };
    // Numbers the files settings0, settings1 and settings2, so a case cannot be answered from the
    // file of an earlier one.
    int file = 0;
    for (const auto& c : cases)
    {
        // A new source for each case, so that nothing carries over from the row before.
        PlayerSettings& source = Source();
        source.targetGlesGraphics = c.gles;
        source.targetIOSGraphics = c.ios;
        source.targetResolution = c.resolution;
        source.m_RenderingPath = c.renderingPath;
        source.m_ActiveColorSpace = c.colorSpace;
        // A renamed field makes the file's layout differ, so it is read through its type tree.
        const std::string fileName = "settings" + std::to_string(file++);
        const PlayerSettings* loaded =
            WriteAndLoad(source, {{"submitAnalytics", "enableHWStatistics"}}, fileName.c_str());
        // Ends the whole test, not just this case, since the checks below dereference the pointer.
        ASSERT_NE(nullptr, loaded);
        // The input value is added to the message, because the line number alone would not tell
        // which row failed.
        EXPECT_EQ(c.expectedGles, loaded->targetGlesGraphics) << c.gles;
        EXPECT_EQ(c.expectedIos, loaded->targetIOSGraphics) << c.ios;
        EXPECT_EQ(c.expectedResolution, loaded->targetResolution) << c.resolution;
        // Read through the getter while the colour space is read from its field; for this one the
        // clamped result is checked as callers receive it. With 7 stored, they get 3.
        EXPECT_EQ(c.expectedPath, loaded->GetRenderingPath()) << c.renderingPath;
        EXPECT_EQ(c.expectedColorSpace, loaded->m_ActiveColorSpace) << c.colorSpace;
    }
}
