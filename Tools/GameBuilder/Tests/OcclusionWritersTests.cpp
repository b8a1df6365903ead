// Occlusion portals and a scene's occlusion data written by the game builder: read back by the
// persistent manager into the engine's own classes (the scene settings load the data through the
// occlusion module, with the portal and the baked renderers it names), the layouts the engine's
// classes describe, and the faults of a description, each naming file, scene, object, component
// and field.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"

namespace
{
// A 2 x 2 grid of cells 10 wide, a corridor cell beyond it seen from cell 0 through the door,
// two baked renderers: a crate's in the corridor and one that stands for no renderer.
const char* const kOccludedGame = R"({"companyName": "Studio", "productName": "Rooms", "scenes": [{"name": "Main",
    "objects": [{"name": "Door", "components": [{"type": "Transform", "position": [0, 2, 20]},
                                                {"type": "OcclusionPortal", "open": false, "size": [4, 4, 1]}]},
                {"name": "Crate", "components": [{"type": "Transform", "position": [5.5, 0.5, 25.5]},
                                                 {"type": "MeshRenderer"}]}],
    "occlusion": {"grid": {"columns": 2, "rows": 2, "cellSize": 10, "height": 8, "reach": 1},
                  "cells": [{"min": [0, 0, 20], "max": [20, 8, 30], "sees": [{"cell": 0, "through": ["Door"]}]}],
                  "portals": [{"object": "Door", "cells": [4, 2]}],
                  "renderers": [{"cell": 0, "min": [1, 0, 1], "max": [2, 1, 2]},
                                {"cell": 4, "min": [5, 0, 25], "max": [6, 1, 26], "object": "Crate"}]}}]})";

// Every test gets the occluded game written anew, with the occlusion module running for as long as
// the written objects are in use.
class OcclusionWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        // The module has to be up before a test loads the scene settings, because their occlusion
        // data is loaded through it.
        SetupOcclusionModule();
        WriteGame(kOccludedGame);
    }
    void TearDown() override
    {
        // Teardown mirrors SetUp: the base fixture finishes first, while the occlusion module
        // still exists, and the module goes last.
        WrittenResourcesTest::TearDown();
        CleanupOcclusionModule();
    }
};
} // namespace

// Follows the references of the loaded settings in both directions: from the baked data to the
// arrays of portals and renderers, and from each array entry to its game object and back to the
// same component.
TEST_F(OcclusionWritersTest, SceneSettingsLoadTheDataWithTheirPortal)
{
    auto* settings = dynamic_pptr_cast<SceneSettings>(LoadFirst(ClassID(SceneSettings)));
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, settings->GetOcclusionData());
    IUmbra& umbra = *GetIUmbra();
    EXPECT_EQ(2, umbra.GetStaticRendererCount(settings->GetOcclusionData()));
    // The user index ties a baked renderer to its entry in the settings' object array: baked
    // renderer 1 carries index 1, and entry 1 of that array is the crate.
    EXPECT_EQ(1, umbra.GetStaticRendererUserIndex(settings->GetOcclusionData(), 1));
    // The array keeps an empty entry for the baked renderer that names no object. Leaving it out
    // would move the crate to entry 0, and user index 1 would point past the end.
    EXPECT_EQ(2u, settings->GetPVSObjectsArray().size());
    EXPECT_TRUE(settings->GetPVSObjectsArray()[0].IsNull()) << "an entry without an object";
    Renderer* crate = settings->GetPVSObjectsArray()[1];
    ASSERT_NE(nullptr, crate);
    EXPECT_STREQ("Crate", crate->GetGameObject().GetName());
    // Comparing pointers shows that the entry is the object's own component, not another one of
    // equal content.
    EXPECT_EQ(crate, crate->GetGameObject().QueryComponent<MeshRenderer>());
    // An ASSERT, because entry 0 is read on the next line and must exist.
    ASSERT_EQ(1u, settings->GetPVSPortalsArray().size());
    OcclusionPortal* portal = settings->GetPVSPortalsArray()[0];
    ASSERT_NE(nullptr, portal);
    EXPECT_STREQ("Door", portal->GetGameObject().GetName());
    EXPECT_EQ(portal, portal->GetGameObject().QueryComponent<OcclusionPortal>());
    EXPECT_FALSE(portal->GetOpen());
    EXPECT_EQ(Vector3f(4, 4, 1), portal->GetSize());
    // The description gives the portal no centre, so this is the default, while the open state and
    // size above come from the JSON.
    EXPECT_EQ(Vector3f(0, 0, 0), portal->GetCenter());
}

TEST_F(OcclusionWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // The return value is dropped: the settings are loaded only so that the layout comparison runs
    // on a game whose scene has been read.
    LoadFirst(ClassID(SceneSettings));
    ExpectEngineLayouts("mainData", {ClassID(SceneSettings), ClassID(OcclusionPortal)});
}

// Each row has one fault in an otherwise acceptable scene, so that the expected message is the
// first one the reader meets.
TEST(OcclusionDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    // A valid portal object, shared with the last row, where naming the door twice must be the
    // only fault.
    const std::string door = R"({"name": "Door", "components": [{"type": "OcclusionPortal"}]})";
    // Cells of the grid take the first indices and listed cells follow. In "box inside out" two
    // columns and the default single row use cells 0 and 1, so the first listed cell is reported
    // as #2. In "renderer in a missing cell" a 2 x 2 grid gives indices 0 to 3, so 4 is refused.
    // Cells are numbered from 0 in messages, but portals and renderers from 1: the second portal
    // of the last row is "portal #2".
    const struct
    {
        const char* what;
        // A std::string because the last row is put together at run time; a plain pointer into
        // that temporary would dangle once the table is built.
        std::string scene;
        // Matched as a substring, so a row can leave out the start of the path. The first row
        // spells it out from the file name down to the component.
        const char* message;
    } cases[] = {
        {"unknown portal key",
         R"("objects": [{"name": "Door", "components": [{"type": "OcclusionPortal", "opne": 1}]}])",
         "game.json: scene 'Main', object 'Door', component OcclusionPortal: unknown field 'opne' (did you mean "
         "'open'?)"},
        {"negative size",
         R"("objects": [{"name": "Door", "components": [{"type": "OcclusionPortal", "size": [1, -1, 1]}]}])",
         "component OcclusionPortal: field 'size' must not be negative"},
        {"two portals", R"("objects": [{"name": "Door", "components": [{"type": "OcclusionPortal"},
             {"type": "OcclusionPortal"}]}])",
         "object 'Door', component OcclusionPortal: a game object has at most one OcclusionPortal"},
        {"no cells", R"("objects": [], "occlusion": {})", "scene 'Main', occlusion: has no cells"},
        {"sight to a missing cell",
         R"("objects": [], "occlusion": {"cells": [{"min": [0,0,0], "max": [1,1,1], "sees": [3]}]})",
         "scene 'Main', occlusion, cell #0: field 'sees' must name a cell: an index from 0 to 0"},
        {"box inside out",
         R"("objects": [], "occlusion": {"grid": {"columns": 2}, "cells": [{"min": [0,5,0], "max": [1,1,1]}]})",
         "scene 'Main', occlusion, cell #2: field 'max' must be at least 'min' on every axis"},
        {"unlisted portal", R"("objects": [], "occlusion": {"cells": [{"min": [0,0,0], "max": [1,1,1],
             "sees": [{"cell": 0, "through": ["Gate"]}]}]})",
         "occlusion, cell #0: field 'sees' goes through 'Gate', which 'portals' does not list"},
        {"portal of no object",
         R"("objects": [], "occlusion": {"grid": {"columns": 2}, "portals": [{"object": "Gate", "cells": [0, 1]}]})",
         "scene 'Main', occlusion, portal #1: field 'object' names 'Gate', which is not an object of the scene"},
        {"object without a portal component", R"("objects": [{"name": "Wall"}],
             "occlusion": {"grid": {"columns": 2}, "portals": [{"object": "Wall", "cells": [0, 1]}]})",
         "portal #1: field 'object' names 'Wall', which has no OcclusionPortal component"},
        {"renderer in a missing cell", R"("objects": [], "occlusion": {"grid": {"columns": 2, "rows": 2},
             "renderers": [{"cell": 4, "min": [0,0,0], "max": [1,1,1]}]})",
         "scene 'Main', occlusion, renderer #1: field 'cell' must name a cell: an index from 0 to 3"},
        {"renderer of no object", R"("objects": [], "occlusion": {"grid": {"columns": 2},
             "renderers": [{"cell": 0, "min": [0,0,0], "max": [1,1,1], "object": "Crate"}]})",
         "occlusion, renderer #1: field 'object' names 'Crate', which is not an object of the scene"},
        {"renderer object without a renderer", R"("objects": [{"name": "Wall"}], "occlusion": {"grid": {"columns": 2},
             "renderers": [{"cell": 0, "min": [0,0,0], "max": [1,1,1], "object": "Wall"}]})",
         "occlusion, renderer #1: field 'object' names 'Wall', which has no renderer component"},
        {"misspelt grid key", R"("objects": [], "occlusion": {"grid": {"colums": 2}})",
         "occlusion, grid: unknown field 'colums' (did you mean 'columns'?)"},
        {"portal named twice", R"("objects": [)" + door + R"(], "occlusion": {"grid": {"columns": 2},
             "portals": [{"object": "Door", "cells": [0, 1]}, {"object": "Door", "cells": [1, 0]}]})",
         "occlusion, portal #2: field 'object' names 'Door', which an earlier portal names"},
    };
    for (const auto& c : cases)
    {
        // The row supplies the rest of the scene's keys after its name, so each one must begin
        // with a key and leave the closing braces to this line.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Rooms", "scenes": [{"name": "Main", )" + c.scene + "}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // The row's label and the whole error are printed, since a fragment that was not found
        // says little about what the reader answered.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
