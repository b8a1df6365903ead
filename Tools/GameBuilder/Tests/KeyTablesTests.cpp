// The key tables the readers check keys against and the reference prints: each kind appears once,
// each key once within its kind, every key has a type and a meaning that fit a Markdown table
// cell, a reader's check refuses an unlisted key with the nearest listed one as suggestion, and
// every key a component's table lists is read.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Tools/GameBuilder/ComponentWriters.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/KeyReference.h"
#include "Tools/GameBuilder/KeyTables.h"

using DescriptionReading::DescriptionFault;
using DescriptionReading::json;
using DescriptionReading::Place;

namespace
{
bool FitsACell(const char* text)
{
    const std::string cell(text);
    return !cell.empty() && cell.find('|') == std::string::npos && cell.find('\n') == std::string::npos;
}
} // namespace

TEST(KeyTables, EveryKindIsListedOnceWithDistinctDescribedKeys)
{
    size_t count = 0;
    const KeyTable* const* tables = KeyTables::AllKeyTables(count);
    ASSERT_GT(count, 90u);
    std::set<std::string> kinds;
    for (size_t i = 0; i < count; ++i)
    {
        const KeyTable& table = *tables[i];
        EXPECT_TRUE(kinds.insert(table.kind).second) << "kind listed twice: " << table.kind;
        EXPECT_TRUE(FitsACell(table.where)) << table.kind;
        EXPECT_GT(table.count, 0u) << table.kind;
        std::set<std::string> names;
        for (const KeyInfo& key : table)
        {
            EXPECT_TRUE(names.insert(key.name).second) << table.kind << ": key listed twice: " << key.name;
            EXPECT_TRUE(FitsACell(key.type)) << table.kind << "." << key.name;
            EXPECT_TRUE(FitsACell(key.meaning)) << table.kind << "." << key.name;
        }
    }
}

TEST(KeyTables, TheReferenceHasAHeadingAndARowPerKey)
{
    const std::string page = KeyReferenceMarkdown();
    EXPECT_NE(std::string::npos, page.find("\n## Transform component\n\nWhere: \"type\": \"Transform\".\n"));
    EXPECT_NE(std::string::npos, page.find("| `eulerAngles` | [x, y, z] | local rotation in degrees |\n"));
    EXPECT_NE(std::string::npos,
              page.find("| `lightType` | one of \"spot\", \"directional\", \"point\" | the kind of light |\n"));
}

TEST(KeyTables, ACheckRefusesAnUnlistedKeyNamingTheNearestListedOne)
{
    using DescriptionReading::json;
    struct Case
    {
        const char* object;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {R"({"type": "Transform", "position": [0, 0, 0], "scale": [1, 1, 1]})", ""},
        {R"({})", ""},
        {R"({"type": "Transform", "postion": [0, 0, 0]})",
         "object 'Cube', component Transform: unknown field 'postion' (did you mean 'position'?)"},
        {R"({"colour": [1, 0, 0, 1]})", "object 'Cube', component Transform: unknown field 'colour'"},
    };
    for (const Case& c : cases)
    {
        std::string message;
        try
        {
            DescriptionReading::CheckKeys(json::parse(c.object),
                                          DescriptionReading::Place("object 'Cube'").Inside("component Transform"),
                                          KeyTables::kTransform);
        }
        catch (const DescriptionReading::DescriptionFault& fault)
        {
            message = fault.message;
        }
        EXPECT_EQ(c.message, message) << c.object;
    }
}

// Every key a component's table lists is read by the component's reader: given a value no key
// accepts, the reader refuses the component naming that key. A key listed but never read (a table
// row whose value would be silently ignored) leaves the component accepted or blames another key.
TEST(KeyTables, EveryComponentKeyIsReadByItsRow)
{
    size_t count = 0;
    const KeyTable* const* tables = KeyTables::AllKeyTables(count);
    const json unreadable = json::parse(R"([[["?"]]])");
    GameDescription game;
    SceneDescription scene;
    scene.objects.emplace_back().name = "Holder";
    const ComponentReadContext context{game, scene};
    size_t keysChecked = 0;
    for (const ComponentWriter& row : ComponentWriters())
    {
        const std::string where = std::string("\"type\": \"") + row.type + "\"";
        const KeyTable* table = nullptr;
        for (size_t i = 0; i < count; ++i)
            if (where == tables[i]->where)
                table = tables[i];
        ASSERT_NE(nullptr, table) << row.type << " has no key table";
        EXPECT_EQ(table, row.keys) << row.type << "'s row names another kind's keys: " << row.keys->kind;
        for (const KeyInfo& key : *table)
        {
            if (std::string(key.name) == "type")
                continue;
            json component = {{"type", row.type}, {key.name, unreadable}};
            GameObjectDescription object;
            std::string fault;
            try
            {
                row.read(component, Place("component"), context, object);
            }
            catch (const DescriptionFault& refused)
            {
                fault = refused.message;
            }
            EXPECT_NE(std::string::npos, fault.find(std::string("'") + key.name))
                << row.type << "." << key.name << " is not read: " << (fault.empty() ? "accepted" : fault);
            ++keysChecked;
        }
    }
    EXPECT_GT(keysChecked, 400u);
}

// The same for the components a game object reads before the component table's: the transform,
// the camera and the scripts.
TEST(KeyTables, TheTransformCameraAndScriptKeysAreReadByTheirRows)
{
    for (const KeyTable* table : {&KeyTables::kTransform, &KeyTables::kCamera, &KeyTables::kScriptComponent})
    {
        const std::string where = table->where;
        const std::string type = where.substr(where.find(": \"") + 3, where.size() - where.find(": \"") - 4);
        for (const KeyInfo& key : *table)
        {
            if (std::string(key.name) == "type")
                continue;
            json component = {{"type", type}};
            if (type == "Script")
                component["class"] = "Game.Mover";
            component[key.name] = json::parse(R"([[["?"]]])");
            const json game = {
                {"companyName", "Studio"},
                {"productName", "Game"},
                {"scenes", {{{"name", "Main"}, {"objects", {{{"name", "Holder"}, {"components", {component}}}}}}}}};
            GameDescription description;
            std::string error;
            EXPECT_FALSE(ReadGameDescription(game.dump(), "game.json", description, error)) << type << "." << key.name;
            EXPECT_NE(std::string::npos, error.find(std::string("'") + key.name))
                << type << "." << key.name << " is not read: " << error;
        }
    }
}
