// Reflection probe components written by the game builder: read back into the engine's own class
// with the given values, in the layout that class describes, and the faults of a description.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// The test below reads each of these values back through a getter. The plain numbers differ from
// one another (64, 3, 0.5, 80, 40, 255, 1.5), so a number stored in another field's place makes a
// comparison fail. Choices are given as words here and looked for as the engine's enumerators or
// numbers.
const char* const kProbeGame = R"({"companyName": "Studio", "productName": "Shiny", "scenes": [{"name": "Main",
    "objects": [{"name": "Hall", "components": [{"type": "ReflectionProbe", "probeType": "cube",
        "mode": "realtime", "refreshMode": "viaScripting", "timeSlicing": "individualFaces", "resolution": 64,
        "importance": 3, "size": [8, 4, 6], "center": [0, 2, 0], "near": 0.5, "far": 80,
        "shadowDistance": 40, "clearFlags": "solidColor", "backgroundColor": [0.1, 0.2, 0.3, 1],
        "cullingMask": 255, "intensity": 1.5, "hdr": false, "boxProjection": true,
        "occlusionCulling": false}]}]}]})";

class ReflectionProbeWritersTest : public WrittenResourcesTest
{
};
} // namespace

// The game is written inside the test, then one probe is loaded from what was written. The cast
// yields null for an object of another class, and the assertion on it must be fatal because the
// lines after it use the pointer.
TEST_F(ReflectionProbeWritersTest, TheProbeComesBackWithItsValuesInTheEnginesLayout)
{
    WriteGame(kProbeGame);
    auto* probe = dynamic_pptr_cast<ReflectionProbe>(LoadFirst(ClassID(ReflectionProbe)));
    ASSERT_NE(nullptr, probe);
    EXPECT_STREQ("Hall", probe->GetGameObject().GetName());
    EXPECT_EQ(kReflectionProbeCube, probe->GetType());
    EXPECT_EQ(kReflectionProbeRealtime, probe->GetMode());
    EXPECT_EQ(kReflectionProbeRefreshViaScripting, probe->GetRefreshMode());
    // The word "individualFaces" has to arrive as the stored number 1.
    EXPECT_EQ(1, probe->GetTimeSlicingMode());
    EXPECT_EQ(64, probe->GetResolution());
    EXPECT_EQ(3, probe->GetImportance());
    EXPECT_EQ(Vector3f(8, 4, 6), probe->GetBoxSize());
    EXPECT_EQ(Vector3f(0, 2, 0), probe->GetBoxOffset());
    // EXPECT_EQ compares exactly. This holds for 0.5, 80, 40 and 1.5 because each has an exact
    // binary form.
    EXPECT_EQ(0.5f, probe->GetNearClip());
    EXPECT_EQ(80.0f, probe->GetFarClip());
    EXPECT_EQ(40.0f, probe->GetShadowDistance());
    // "solidColor" has to arrive as the stored number 2.
    EXPECT_EQ(2u, probe->GetClearFlags());
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 1), probe->GetBackgroundColor());
    EXPECT_EQ(255u, probe->GetCullingMask());
    EXPECT_EQ(1.5f, probe->GetIntensityMultiplier());
    EXPECT_FALSE(probe->GetHDR());
    EXPECT_TRUE(probe->GetBoxProjection());
    EXPECT_FALSE(probe->GetUseOcclusionCulling());

    // Right values do not prove the right layout, so the layout is compared with the engine's own
    // separately.
    ExpectEngineLayouts("mainData", {ClassID(ReflectionProbe)});
}

// These are plain tests without the fixture, since the reader refuses the text before anything is
// written or loaded.
TEST(ReflectionProbeDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    // Each component string is spliced in after the "type" field, so it must be a list of JSON
    // fields with no leading comma. The message is a part of the expected error. In the row for
    // near and far both are 5, a gap of 0, which is below the required 0.00001.
    const struct
    {
        const char* what;
        const char* component;
        const char* message;
    } cases[] = {
        {"mode", R"("mode": "realtme")",
         "game.json: scene 'Main', object 'Hall', component ReflectionProbe: field 'mode' is 'realtme', which is not "
         "one of 'baked', 'realtime', 'custom' (did you mean 'realtime'?)"},
        {"resolution", R"("resolution": 1)", "component ReflectionProbe: field 'resolution' must be"},
        {"far before near", R"("near": 5, "far": 5)", "field 'far' must be at least 0.00001 beyond 'near'"},
        {"size", R"("size": [1, 2])", "field 'size' must be an array of 3 numbers"},
        {"unknown key", R"("boxProjecton": true)", "unknown field 'boxProjecton' (did you mean 'boxProjection'?)"},
    };
    for (const auto& c : cases)
    {
        // The tail closes, in order, the component, its array, the object, its array, the scene,
        // its array and the whole game, so the only fault is the one in the row.
        const std::string text = std::string(R"({"companyName": "Studio", "productName": "Shiny", "scenes": [
            {"name": "Main", "objects": [{"name": "Hall", "components": [{"type": "ReflectionProbe", )") +
                                 c.component + "}]}]}]}";
        // A new description and error string for each row keep an earlier message from satisfying
        // a later search.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
