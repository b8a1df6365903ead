// The network manager's settings and prefab map, a scene's network views and the network prefabs
// written by the game builder and read back by the engine's own classes, in the engine's layouts;
// and the faults of a description.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Writes one small game, loads its objects back through the engine's loader and compares them with
// the JSON below; the two tests at the end hand faulty descriptions straight to
// ReadGameDescription, without the fixture. Explicit values and defaults stand side by side in the
// scene: one view names its ID and two leave it out, one observes nothing and one observes a
// component listed after it. The prefabs are a root with a view, a child with a view and a root
// without one.
const char* const kNetworkGame = R"({"companyName": "Studio", "productName": "Arena",
    "settings": {"networkSendRate": 30, "networkDebugLevel": 2},
    "scenes": [{"name": "Main", "objects": [
      {"name": "Plain", "components": [{"type": "Transform"}]},
      {"name": "First", "components": [{"type": "Transform"},
        {"type": "NetworkView", "stateSynchronization": "Unreliable", "viewID": 7}]},
      {"name": "Second", "components": [{"type": "Transform"},
        {"type": "NetworkView", "stateSynchronization": "Off", "observed": "None"}]},
      {"name": "Body", "components": [{"type": "Transform"}, {"type": "NetworkView", "observed": "Rigidbody"},
        {"type": "Rigidbody"}]}]}],
    "networkPrefabs": [
      {"name": "Ball", "components": [{"type": "Transform"}, {"type": "NetworkView"}]},
      {"name": "Seat", "parent": "Ball", "components": [{"type": "Transform"}, {"type": "NetworkView"}]},
      {"name": "Crate", "components": [{"type": "Transform"}]}]})";

// The framework runs SetUp before each test, so every test of this fixture reads a freshly written
// game.
class NetworkWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called by hand, here before
        // the game is written.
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

    NetworkView* views[2] = {dynamic_pptr_cast<NetworkView>(LoadComponentOf(ClassID(NetworkView), "First")),
                             dynamic_pptr_cast<NetworkView>(LoadComponentOf(ClassID(NetworkView), "Second"))};
    // ASSERT leaves the test at once, so a view that is missing or of another class is reported
    // here instead of being dereferenced below.
    ASSERT_NE(nullptr, views[0]);
    ASSERT_NE(nullptr, views[1]);
    EXPECT_EQ(views[0]->GetStateSynchronization(), NetworkView::kUnreliable);
    EXPECT_EQ(views[0]->GetViewID(), NetworkViewID::Scene(7, 0));
    // "First" names nothing to observe; the default is the Transform of the view's own game
    // object.
    ASSERT_NE(nullptr, views[0]->GetObserved());
    EXPECT_EQ(views[0]->GetObserved()->GetClassID(), ClassID(Transform));
    EXPECT_STREQ(views[0]->GetObserved()->GetGameObject().GetName(), "First");
    EXPECT_EQ(views[1]->GetStateSynchronization(), NetworkView::kNoStateSynch);
    // Without a "viewID" a view takes its place among the scene's views, counted from 1. "Plain"
    // has no view and is not counted, so "First" holds place 1, "Second" gets 2 and "Body" gets 3;
    // the explicit 7 on "First" does not shift the count.
    EXPECT_EQ(views[1]->GetViewID(), NetworkViewID::Scene(2, 0)) << "the second view of the scene";
    // "None" is written as an empty reference, unlike a missing "observed" key, which falls back
    // to the Transform.
    EXPECT_EQ(nullptr, views[1]->GetObserved());
    auto* body = dynamic_pptr_cast<NetworkView>(LoadComponentOf(ClassID(NetworkView), "Body"));
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, body->GetObserved());
    // The Rigidbody follows the NetworkView in the description, so the reference has to be found
    // among all the object's components, not just the earlier ones.
    EXPECT_EQ(body->GetObserved()->GetClassID(), ClassID(Rigidbody));
    EXPECT_EQ(body->GetViewID(), NetworkViewID::Scene(3, 0));
    ExpectEngineLayouts("mainData", {ClassID(NetworkView), ClassID(NetworkManager)});
}

// Each root object of "networkPrefabs" is one prefab: in the manager's map under its own GUID,
// loadable by its name, its views (its children's too) without IDs until a copy is made.
TEST_F(NetworkWritersTest, NetworkPrefabsAreMappedAndLoadableByName)
{
    auto* manager = dynamic_pptr_cast<NetworkManager>(LoadFirst(ClassID(NetworkManager)));
    ASSERT_NE(nullptr, manager);
    auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFirst(ClassID(ResourceManager)));
    ASSERT_NE(nullptr, resources);
    // A set drops duplicates: two prefabs sharing one GUID, or one prefab missing from the map,
    // would leave fewer than two entries.
    std::set<NetworkAssetGUID> guids;
    for (const char* name : {"Ball", "Crate"})
    {
        // Resource paths are looked up in lower case, while the loaded object keeps the spelling
        // of the description: "ball" finds the prefab named "Ball".
        const ResourceManager::range entries = resources->GetPathRange(name == std::string("Ball") ? "ball" : "crate");
        // Exactly one entry must match; with an empty range the dereference of entries.first below
        // would not be valid.
        ASSERT_EQ(1, std::distance(entries.first, entries.second)) << name;
        auto* prefab = dynamic_pptr_cast<Kavri::GameObject>(PPtrToObject(entries.first->second.GetInstanceID()));
        ASSERT_NE(nullptr, prefab) << name;
        EXPECT_STREQ(prefab->GetName(), name);
        // The map is keyed by GUID, so finding a prefab's GUID means walking it and comparing
        // instance IDs.
        for (const auto& [guid, mapped] : manager->GetAssetToPrefab())
            if (mapped.GetInstanceID() == prefab->GetInstanceID())
                guids.insert(guid);
    }
    EXPECT_EQ(2u, guids.size()) << "each prefab mapped under a GUID of its own";
    // Of the three entries in "networkPrefabs", "Seat" has a parent and so gets no mapping, which
    // leaves "Ball" and "Crate".
    EXPECT_EQ(2u, manager->GetAssetToPrefab().size()) << "children are no prefabs of their own";
    // "Crate" has no view; "Seat" takes its place here to cover the view of a child.
    for (const char* name : {"Ball", "Seat"})
    {
        auto* view = dynamic_pptr_cast<NetworkView>(LoadComponentOf(ClassID(NetworkView), name, "resources.assets"));
        ASSERT_NE(nullptr, view) << name;
        // A default-constructed ID means none was assigned, where views of a scene are numbered
        // from 1.
        EXPECT_EQ(view->GetViewID(), NetworkViewID()) << name;
        ASSERT_NE(nullptr, view->GetObserved()) << name;
        // The child's view observes the child's own Transform, not the root's.
        EXPECT_STREQ(view->GetObserved()->GetGameObject().GetName(), name);
    }
}

TEST(NetworkViewDescriptions, FaultsNameTheField)
{
    // Each row holds one component and a fragment its error must contain. The Rigidbody and
    // Animation rows fail because the object built below has only a Transform beside the view.
    const struct
    {
        std::string component;
        const char* message;
    } cases[] = {
        {R"({"type": "NetworkView", "stateSynchronization": "Sometimes"})", "stateSynchronization"},
        {R"({"type": "NetworkView", "observed": "Rigidbody"})", "has no Rigidbody"},
        {R"({"type": "NetworkView", "observed": "Animation"})", "has no Animation"},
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
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed
        // component tells which row it was.
        EXPECT_FALSE(ReadGameDescription(game, "game.json", description, error)) << c.component;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}

TEST(NetworkPrefabDescriptions, FaultsNameTheCause)
{
    // Names are compared without regard to case, and against other assets too: "BALL" clashes with
    // "Ball", and "physics/ball" with the physic material "Physics/Ball" declared in the game text
    // below. The message quotes the later name as it was spelt.
    const struct
    {
        const char* prefabs;
        const char* message;
    } cases[] = {
        {"[]", "must be a non-empty array"},
        {R"([{"name": "Ball", "components": [{"type": "Transform"}, {"type": "NetworkView", "viewID": 4}]}])",
         "copies get their view IDs"},
        {R"([{"name": "Ball", "components": [{"type": "Transform"}]},
             {"name": "BALL", "components": [{"type": "Transform"}]}])",
         "'BALL', whose name another prefab"},
        {R"([{"name": "physics/ball", "components": [{"type": "Transform"}]}])", "'physics/ball', whose name"},
    };
    for (const auto& c : cases)
    {
        const std::string game = std::string(R"({"companyName": "S", "productName": "P",
            "physicMaterials": [{"path": "Physics/Ball"}],
            "scenes": [{"name": "Main", "objects": []}], "networkPrefabs": )") +
                                 c.prefabs + "}";
        GameDescription description;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(game, "game.json", description, error)) << c.prefabs;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}
