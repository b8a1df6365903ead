// The properties the builder lets a clip's curve animate: each written component class's table
// row is the float and bool fields the player's legacy binding finds on a fresh object of the
// class, and curves naming anything else are refused with the closest names.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/LegacyPropertyBinding.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tools/GameBuilder/AnimatableProperties.h"
#include "Tools/GameBuilder/ComponentWriters.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Every node of the class's stored layout, by its dotted path, that the binding takes on a fresh
// object: "name" for a float, "name*" for a bool.
std::string EngineAnimatableProperties(int classID)
{
    // The object belongs to this function, which destroys it once the layout has been walked.
    Object* object = Object::Produce(classID);
    // This marker can't equal a list built by the test, since such a list is either empty or ends
    // in a space; a class that can't be produced therefore shows up as a mismatch.
    if (object == nullptr)
        return "(not produced)";
    TypeTree tree(kMemTypeTree);
    BuildTypeTree(*object, tree);
    std::vector<std::string> names;
    std::string found;
    // Node 0 is the object itself and adds nothing to a path, so the walk starts at its first
    // field.
    for (size_t i = 1; i < tree.m_Nodes.size(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        // The names form a stack, cut back to the node's depth before its own name is pushed; this
        // needs parents to come before their children. For m_Strength at depth 2 under m_Shadows,
        // names holds "", "m_Shadows", "m_Strength" and the path is "m_Shadows.m_Strength". The
        // next node at depth 1 drops both.
        names.resize(size_t(node->m_Depth));
        names.push_back(node.Name());
        std::string path = names[1];
        for (size_t d = 2; d < names.size(); ++d)
            path += "." + names[d];
        void* value = nullptr;
        int32_t bindType = 0;
        // Every node is tried, whatever its type, so the binding alone decides what belongs in the
        // list.
        if (BindLegacyFieldProperty(*object, path.c_str(), value, bindType))
            found += path + (bindType == 6 ? "*" : "") + " ";
    }
    DestroySingleObject(object);
    return found;
}

class AnimatableProperties : public WrittenResourcesTest
{
};

TEST_F(AnimatableProperties, EachWrittenClassListsWhatTheBindingFindsOnIt)
{
    // The table is expected to hold Camera first and then the classes in the order of
    // ComponentWriters(); a new writer row needs a table row at the matching position.
    std::vector<int> written = {ClassID(Camera)};
    for (const ComponentWriter& row : ComponentWriters())
        written.push_back(row.classID);
    // An assertion rather than an expectation, because the loop below indexes the table by
    // positions of written.
    ASSERT_EQ(AnimatableClasses().size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        const AnimatableClass& listed = AnimatableClasses()[i];
        EXPECT_EQ(listed.classID, written[i]) << listed.name;
        std::string names;
        for (const AnimatableProperty& property : listed.properties)
            names += property.name + (property.isBool ? "*" : "") + " ";
        // Compares whole strings, so the properties must also stand in the order of the stored
        // layout, with the bool marks agreeing.
        EXPECT_EQ(names, EngineAnimatableProperties(written[i])) << listed.name;
    }
}

TEST(AnimatablePropertyFaults, CurvesOnPropertiesNoWrittenComponentAnimatesAreRefused)
{
    // A message may be just a fragment of the expected error. The same property can be taken for
    // one type and refused for another, as blendShape.Smile is for SkinnedMeshRenderer and
    // MeshRenderer.
    const struct
    {
        const char* type;
        const char* property;
        const char* message; // "" when the curve is taken
    } cases[] = {
        {"Light", "m_Intensity", ""},
        {"Light", "m_Shadows.m_Strength", ""},
        {"Renderer", "m_Enabled", ""},
        {"Collider", "m_Radius", ""},
        {"MeshRenderer", "material._Color.r", ""},
        {"SkinnedMeshRenderer", "blendShape.Smile", ""},
        {"Light", "m_Intensty",
         "field 'property' names 'm_Intensty', which is no float or bool property of Light that a curve animates "
         "(did you mean 'm_Intensity'?)"},
        {"Light", "m_Type", "field 'property' names 'm_Type', which is no float or bool property of Light"},
        {"MeshRenderer", "blendShape.Smile", "field 'property' names 'blendShape.Smile', which is no float"},
        {"Collider", "m_Radiuss", "(did you mean 'm_Radius'?)"},
        {"Skybox", "m_Enabled", "field 'type' names 'Skybox', a class of which the builder writes no component"},
        {"Tree", "m_Enabled", "field 'property' names 'm_Enabled', which is no float or bool property of Tree"},
        {"WindZone", "m_WindMain", ""},
        {"NavMeshAgent", "m_Speed", ""},
        {"Animator", "m_Speed", "field 'property' names 'm_Speed', which is no float or bool property of Animator"},
        {"Animator", "m_ApplyRootMotion", ""},
    };
    for (const auto& c : cases)
    {
        // The raw string is closed and reopened around the type and the property, leaving the rest
        // of the description the same in each case, so a differing result comes from that pair.
        const std::string text = R"({"companyName": "Studio", "productName": "Dance",
            "animationClips": [{"path": "Anim/A", "curves": [{"type": ")" +
                                 std::string(c.type) + R"(", "property": ")" + c.property +
                                 R"(", "keys": [[0, 1]]}]}], "scenes": [{"name": "Main", "objects": []}]})";
        GameDescription game;
        std::string error;
        const bool read = ReadGameDescription(text, "game.json", game, error);
        EXPECT_EQ(read, *c.message == '\0') << c.type << " " << c.property << ": " << error;
        if (*c.message != '\0')
        {
            // Finding the text at index 0 makes it a required prefix; the clip and the curve are
            // counted from 1.
            EXPECT_EQ(0u, error.find("game.json: animation clip #1 ('Anim/A'), curve #1: ")) << error;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}
} // namespace
