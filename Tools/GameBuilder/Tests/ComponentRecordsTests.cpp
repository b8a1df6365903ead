/*
 * Builds game objects in memory and checks how their component records are ordered, found, counted
 * and refused; no file is written. The first test adds records directly with AddComponent, out of
 * order, and then looks them up by description type and by type name. The second goes through the
 * component table's own read functions, which throw a DescriptionFault when an object cannot take
 * another component.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Tools/GameBuilder/ComponentWriters.h"

namespace
{
// Reduces an object's records to their row's type names, in stored order, so that one comparison
// covers both order and count.
std::vector<std::string> TypesOf(const GameObjectDescription& object)
{
    std::vector<std::string> types;
    for (const ComponentRecord& record : object.components)
        types.push_back(record.row->type);
    return types;
}
} // namespace

// An object keeps its records in the table's order whatever order they were added in (the order
// they are stored in), a row's records in the order added.
TEST(ComponentRecords, KeepTheTablesOrderAndARowsRecordsInTheOrderAdded)
{
    GameObjectDescription object;
    // The radius and range values tell records of the same type apart: they show which of two
    // lights was added first.
    AddComponent<PrimitiveColliderDescription>(object, "SphereCollider").radius = 2;
    AddComponent<LightComponentDescription>(object, "Light").range = 1;
    AddComponent<PrimitiveColliderDescription>(object, "BoxCollider");
    AddComponent<PrimitiveColliderDescription>(object, "SphereCollider").radius = 3;
    AddComponent<LightComponentDescription>(object, "Light").range = 4;
    EXPECT_EQ((std::vector<std::string>{"Light", "Light", "BoxCollider", "SphereCollider", "SphereCollider"}),
              TypesOf(object));
    // Neighbours may share a row, as the two lights do, so the index may stay equal but must not
    // fall.
    for (size_t i = 1; i < object.components.size(); ++i)
        EXPECT_LE(ComponentRowIndex(*object.components[i - 1].row), ComponentRowIndex(*object.components[i].row));

    ASSERT_NE(nullptr, FindComponent<LightComponentDescription>(object));
    EXPECT_EQ(1, FindComponent<LightComponentDescription>(object)->range) << "the first light added";
    // The lookup goes by description type, which boxes and spheres share: one box and two spheres
    // give 3. Counting by name below gives only the 2 spheres.
    EXPECT_EQ(3u, FindComponents<PrimitiveColliderDescription>(object).size()) << "every primitive kind";
    EXPECT_EQ(2u, CountComponents(object, "SphereCollider"));
    EXPECT_TRUE(HasComponent(object, "BoxCollider"));
    EXPECT_FALSE(HasComponent(object, "CapsuleCollider"));
    EXPECT_EQ(nullptr, FindComponent<MeshRendererDescription>(object));
}

// The reader refuses a second component of a single kind and, for the kinds that exclude each
// other, one of the other kind, naming it.
TEST(ComponentRecords, RowsRefuseWhatTheObjectCannotHold)
{
    GameDescription game;
    SceneDescription scene;
    const ComponentReadContext context{game, scene};
    const struct
    {
        const char* first;
        const char* second;
        const char* expected;
    } cases[] = {
        {"AreaEffector2D", "PointEffector2D", "at most one 2D effector"},
        {"EllipsoidParticleEmitter", "MeshParticleEmitter", "it has an EllipsoidParticleEmitter already"},
        {"MeshParticleEmitter", "EllipsoidParticleEmitter", "it has a MeshParticleEmitter already"},
    };
    for (const auto& c : cases)
    {
        GameObjectDescription object;
        const ComponentWriter& first = ComponentWriters()[size_t(FindComponentWriter(c.first))];
        const ComponentWriter& second = ComponentWriters()[size_t(FindComponentWriter(c.second))];
        // The first component is read outside the try block, so a fault here fails the test
        // instead of passing for the expected refusal.
        first.read({{"type", c.first}}, DescriptionReading::Place("component"), context, object);
        // Stays empty if nothing is thrown, and the search for the expected text then fails.
        std::string fault;
        try
        {
            second.read({{"type", c.second}}, DescriptionReading::Place("component"), context, object);
        }
        catch (const DescriptionReading::DescriptionFault& refused)
        {
            fault = refused.message;
        }
        EXPECT_NE(std::string::npos, fault.find(c.expected)) << c.second << " after " << c.first << ": " << fault;
        // A refusal must leave the object as it was, holding the first record alone.
        EXPECT_EQ(1u, object.components.size()) << c.second << " after " << c.first;
    }
}
