// The player's core classes, and with them every layer's: handed to the core registration before
// any test registers the classes. The player has every class of the class table but the remote
// screen's bridge, which the platform layer defines.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/ObjectModel/Tests/ClassRegistryTestSupport.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/Player/PlayerCoreClasses.h"

using namespace ObjectModelTests;

namespace
{
// Every test of this program finds the classes of every layer registered, whichever helper
// registers first.
class PlayerCoreClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override { RegisterPlayerCoreClasses(); }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new PlayerCoreClassesEnvironment());
} // namespace

TEST(PlayerCoreClasses, EveryLayersCoreClassesAreRegistered)
{
    EnsureObjectModelInitialized();
    const ClassRow rows[] = {
        {5, "TimeManager", 6, kPlain},      {98, "DelayedCallManager", 6, kPlain}, {116, "MonoManager", 6, kPlain},
        {129, "PlayerSettings", 6, kPlain}, {141, "BuildSettings", 6, kPlain},     {147, "ResourceManager", 6, kPlain},
        {150, "PreloadData", 130, kPlain},
    };
    for (const ClassRow& row : rows)
    {
        ExpectClassRegisteredAs(row);
        ExpectClassProducesItsOwnObjects(row);
    }
}

TEST(PlayerCoreClasses, EveryClassOfTheTableButThePlatformsIsRegisteredAsItsRowSays)
{
    EnsureObjectModelInitialized();
    const std::vector<ClassRow> registered = ExpectRegistryMatchesTheClassTable();
    EXPECT_EQ(174u, registered.size());
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(ClassID(NScreenBridge)));

    // The renderer family is the renderers library's, whole.
    std::vector<int> renderers;
    Object::FindAllDerivedClasses(ClassID(Renderer), renderers, true);
    EXPECT_EQ((std::vector<int>{23, 26, 96, 120, 137, 199, 212, 227}), renderers);
}
