// The network manager's settings and a scene's network views written by the game builder and read
// back by the engine's own classes, in the engine's layouts; and the faults of a description.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
const char* const kNetworkGame = R"({"companyName": "Studio", "productName": "Arena",
    "settings": {"networkSendRate": 30, "networkDebugLevel": 2},
    "scenes": [{"name": "Main", "objects": [
      {"name": "Plain", "components": [{"type": "Transform"}]},
      {"name": "First", "components": [{"type": "Transform"},
        {"type": "NetworkView", "stateSynchronization": "Unreliable", "viewID": 7}]},
      {"name": "Second", "components": [{"type": "Transform"},
        {"type": "NetworkView", "stateSynchronization": "Off", "observed": "None"}]}]}]})";

class NetworkWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kNetworkGame);
    }
};
} // namespace

TEST_F(NetworkWritersTest, TheManagerAndTheViewsComeBackWithTheirSettings)
{
    auto* manager = dynamic_pptr_cast<NetworkManager>(LoadFirst(ClassID(NetworkManager)));
    ASSERT_NE(nullptr, manager);
    EXPECT_FLOAT_EQ(manager->GetSendRate(), 30.0f);
    EXPECT_EQ(manager->GetDebugLevel(), 2);
    EXPECT_TRUE(manager->GetAssetToPrefab().empty());

    NetworkView* views[2] = {dynamic_pptr_cast<NetworkView>(LoadComponentOf(ClassID(NetworkView), "First")),
                             dynamic_pptr_cast<NetworkView>(LoadComponentOf(ClassID(NetworkView), "Second"))};
    ASSERT_NE(nullptr, views[0]);
    ASSERT_NE(nullptr, views[1]);
    EXPECT_EQ(views[0]->GetStateSynchronization(), NetworkView::kUnreliable);
    EXPECT_EQ(views[0]->GetViewID(), NetworkViewID::Scene(7, 0));
    ASSERT_NE(nullptr, views[0]->GetObserved());
    EXPECT_EQ(views[0]->GetObserved()->GetClassID(), ClassID(Transform));
    EXPECT_STREQ(views[0]->GetObserved()->GetGameObject().GetName(), "First");
    EXPECT_EQ(views[1]->GetStateSynchronization(), NetworkView::kNoStateSynch);
    EXPECT_EQ(views[1]->GetViewID(), NetworkViewID::Scene(2, 0)) << "the second view of the scene";
    EXPECT_EQ(nullptr, views[1]->GetObserved());
    ExpectEngineLayouts("mainData", {ClassID(NetworkView), ClassID(NetworkManager)});
}

TEST(NetworkViewDescriptions, FaultsNameTheField)
{
    const struct
    {
        std::string component;
        const char* message;
    } cases[] = {
        {R"({"type": "NetworkView", "stateSynchronization": "Sometimes"})", "stateSynchronization"},
        {R"({"type": "NetworkView", "observed": "Rigidbody"})", "observed"},
        {R"({"type": "NetworkView", "viewID": 16384})", "viewID"},
        {R"({"type": "NetworkView", "group": 3})", "group"},
    };
    for (const auto& c : cases)
    {
        const std::string game = R"({"companyName": "S", "productName": "P", "scenes": [{"name": "Main",
            "objects": [{"name": "Viewed", "components": [{"type": "Transform"}, )" +
                                 c.component + "]}]}]}";
        GameDescription description;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(game, "game.json", description, error)) << c.component;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}
