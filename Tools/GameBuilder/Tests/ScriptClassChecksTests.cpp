// A description's script components checked against the classes of the real compiled scripts:
// the class must be one a component can run, each field one the player stores for it, each value
// of the field's stored type; every fault names the place and, for a misspelling, the closest
// name.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Tools/GameBuilder/Tests/CompiledScriptCatalog.h"
#include "Tools/GameBuilder/DefaultScriptingInputs.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/RunOnLoadMethods.h"
#include "Tools/GameBuilder/ScriptClassChecks.h"

namespace
{
// Compiles one C# source for the whole suite, lists its classes in a catalog, and holds small JSON
// descriptions against that catalog. The first test pins down what the catalog contains, and the
// other two send components through Check, which reads the description and returns the fault as
// text. The tests only read the shared catalog, so they can run in any order. Changing a class or
// field in this source changes the expected catalog, and may change which name a message suggests.
const char kCheckedScripts[] = R"(using KavriEngine;
namespace Game
{
    [System.Serializable] public class Leg { public int steps; public Vector2 at; }
    public class Mover : MonoBehaviour
    {
        public float speed;
        public int laps;
        public string label;
        public Leg leg;
        public Leg[] legs;
        public Mover partner;
        public GameObject target;
        public System.Collections.Generic.List<int> marks;
        public Material look;
        public Material[] looks;
        public Texture art;
        public Camera view;
        [SerializeField] private int hidden;
        private int notStored;
        [System.NonSerialized] public int skipped;
        public static int shared;
    }
    public class Other : MonoBehaviour {}
    public abstract class Base : MonoBehaviour {}
    public class Plain {}
}
)";

// Holds the folder and catalog that all tests of the suite share, so the scripts are compiled once
// and not for each test.
class ScriptClassChecks : public testing::Test
{
protected:
    // Runs once before the first test. The folder must exist before the compile step, which is
    // given it to work in; a compile error is shown with the failed assertion.
    static void SetUpTestSuite()
    {
        s_Folder = new TemporaryFolder();
        s_Catalog = new ScriptClassCatalog();
        std::string error;
        ASSERT_TRUE(CompileScriptCatalog(*s_Folder, kCheckedScripts, *s_Catalog, error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_Catalog;
        delete s_Folder;
    }

    // Reads a description whose object "Player" has the component (and a Game.Other), and checks
    // it against the compiled classes: the fault, or "" when there is none.
    static std::string Check(const std::string& component)
    {
        // The component is pasted in as raw JSON, so a case can hold any mistake. The Game.Other
        // beside it matters for references: a field naming "Player" as a Game.Other points at a
        // component that exists, so only the field's type can be at fault.
        const std::string text = R"({"companyName": "C", "productName": "P", "scripts": {"sources": ["Game.cs"]},
            "scenes": [{"name": "Main", "objects": [{"name": "Player", "components": [)" +
                                 component + R"(, {"type": "Script", "class": "Game.Other"}]}]}]})";
        GameDescription game;
        std::string error;
        // The prefix keeps a refusal by the reader from passing for a fault of the class check: no
        // expected message starts with it.
        if (!ReadGameDescription(text, "game.json", game, error))
            return "not read: " + error;
        return CheckScriptComponents(game, *s_Catalog, error) ? std::string() : error;
    }

    // These are pointers so that both objects are made and deleted by the suite's set-up and
    // tear-down, not at program start and exit.
    static TemporaryFolder* s_Folder;
    static ScriptClassCatalog* s_Catalog;
};
TemporaryFolder* ScriptClassChecks::s_Folder = nullptr;
ScriptClassCatalog* ScriptClassChecks::s_Catalog = nullptr;
} // namespace

// Writes each class as its full name, the number of its kind and its fields in declaration order.
// Plain is missing because it is neither a component nor marked serializable. Of Mover's fields,
// notStored, skipped and shared are missing, while the private hidden is listed because of its
// SerializeField mark.
TEST_F(ScriptClassChecks, TheCatalogListsTheStoredFieldsOfEachClass)
{
    // The messages expected further down name this assembly, so a different name here would break
    // them too.
    ASSERT_EQ("Game.dll", s_Catalog->assemblyName);
    std::vector<std::string> listed;
    for (const ScriptClassInfo& info : s_Catalog->classes)
    {
        // In the expected list 0 stands with the concrete components, 1 with the abstract one and
        // 3 with the serializable data class Leg.
        std::string line = info.FullName() + ":" + std::to_string(int(info.kind));
        for (const auto& [name, type] : info.fields)
            line += " " + name + "=" + type;
        listed.push_back(line);
    }
    // A List<int> is listed as int[], the same as an array, so a description gives marks its value
    // in the array form.
    const std::vector<std::string> expected = {
        "Game.Leg:3 steps=int at=Vector2",
        "Game.Mover:0 speed=float laps=int label=string leg=class Leg legs=class Leg[] partner=script Game.Mover "
        "target=GameObject marks=int[] look=object Material looks=object Material[] art=object Texture view=object "
        "Camera hidden=int",
        "Game.Other:0",
        "Game.Base:1",
    };
    EXPECT_EQ(expected, listed);
}

// Shows what the check lets through: a whole number for the float speed, a value for the private
// but stored hidden, null for a material or an element of a material array, and a component that
// refers to its own object. Fields may be left out, both in the component (art, view) and inside a
// class value (at in the element of legs).
TEST_F(ScriptClassChecks, MatchingComponentsPass)
{
    EXPECT_EQ("", Check(R"({"type": "Script", "class": "Game.Mover", "fields": {
        "speed": 2, "laps": 3, "label": "x", "hidden": 4, "target": {"type": "GameObject", "value": "Player"},
        "leg": {"type": "class Leg", "value": {"steps": 2, "at": [1, 2]}},
        "legs": {"type": "class Leg[]", "value": [{"steps": 1}]}, "marks": {"type": "int[]", "value": [1]},
        "partner": {"type": "script Game.Mover", "value": "Player"}, "look": {"type": "Material", "value": null},
        "looks": {"type": "Material[]", "value": [null]}}})"));
}

// Compares whole messages, so the place, the reason and the suggestion are all fixed. A suggestion
// appears only where a stored name is close: "sped" gets 'speed', while "notStored" gets none,
// although a private field of just that name exists.
TEST_F(ScriptClassChecks, AMismatchNamesThePlaceAndTheClosestName)
{
    // The place repeats the class name as the description wrote it, even when it is wrong: the
    // first case has "component Game.Movre".
    const std::string where = "scene 'Main', object 'Player', component ";
    // Starts the messages about fields of Game.Mover. For a nested value the message gives the
    // path from the component's field but the class that owns the member: 'legs[0].steps' is
    // reported as a field of Game.Leg.
    const std::string mover = where + "Game.Mover: field ";
    const struct
    {
        const char* what;
        std::string component;
        // Names are compared exactly, so "Laps" is refused though laps exists, and is then offered
        // as the closest. In the last two cases the field's own type is the reason for the
        // refusal, even though the value given is null.
        std::string message;
    } kCases[] = {
        {"misspelt class", R"({"type": "Script", "class": "Game.Movre"})",
         where + "Game.Movre: field 'class' names 'Game.Movre', which is not a MonoBehaviour class of Game.dll (did "
                 "you mean 'Game.Mover'?)"},
        {"class in another namespace", R"({"type": "Script", "class": "Mover"})",
         where + "Mover: field 'class' names 'Mover', which is not a MonoBehaviour class of Game.dll (did you mean "
                 "'Game.Mover'?)"},
        {"abstract class", R"({"type": "Script", "class": "Game.Base"})",
         where + "Game.Base: field 'class' names 'Game.Base', which is abstract: a component runs a concrete class"},
        {"data class", R"({"type": "Script", "class": "Game.Leg"})",
         where + "Game.Leg: field 'class' names 'Game.Leg', which is not a MonoBehaviour class of Game.dll (it does "
                 "not derive from MonoBehaviour)"},
        {"float for an int", R"({"type": "Script", "class": "Game.Mover", "fields": {"laps": 2.5}})",
         mover + "'laps' is an int field of Game.Mover, but is given a float value"},
        {"text for a float", R"({"type": "Script", "class": "Game.Mover", "fields": {"speed": "fast"}})",
         mover + "'speed' is a float field of Game.Mover, but is given a string value"},
        {"misspelt field", R"({"type": "Script", "class": "Game.Mover", "fields": {"sped": 1.5}})",
         mover + "'sped' is not a stored field of Game.Mover (did you mean 'speed'?)"},
        {"field in another case", R"({"type": "Script", "class": "Game.Mover", "fields": {"Laps": 1}})",
         mover + "'Laps' is not a stored field of Game.Mover (did you mean 'laps'?)"},
        {"private field", R"({"type": "Script", "class": "Game.Mover", "fields": {"notStored": 1}})",
         mover + "'notStored' is not a stored field of Game.Mover"},
        {"field marked not to be stored", R"({"type": "Script", "class": "Game.Mover", "fields": {"skipped": 1}})",
         mover + "'skipped' is not a stored field of Game.Mover"},
        {"static field", R"({"type": "Script", "class": "Game.Mover", "fields": {"shared": 1}})",
         mover + "'shared' is not a stored field of Game.Mover"},
        {"misspelt member of a nested class",
         R"({"type": "Script", "class": "Game.Mover", "fields": {"leg": {"type": "class Leg", "value": {"step": 1}}}})",
         mover + "'leg.step' is not a stored field of Game.Leg (did you mean 'steps'?)"},
        {"float member in an array of classes",
         R"({"type": "Script", "class": "Game.Mover", "fields": {"legs": {"type": "class Leg[]", "value": [{"steps": 0.5}]}}})",
         mover + "'legs[0].steps' is an int field of Game.Leg, but is given a float value"},
        {"one value for an array", R"({"type": "Script", "class": "Game.Mover", "fields": {"marks": 1}})",
         mover + "'marks' is an int[] field of Game.Mover, but is given an int value"},
        {"transform for a game object",
         R"({"type": "Script", "class": "Game.Mover", "fields": {"target": {"type": "Transform", "value": "Player"}}})",
         mover + "'target' is a GameObject field of Game.Mover, but is given a Transform value"},
        {"script of another class",
         R"({"type": "Script", "class": "Game.Mover", "fields": {"partner": {"type": "script Game.Other", "value": "Player"}}})",
         mover + "'partner' is a script Game.Mover field of Game.Mover, but is given a script Game.Other value"},
        {"texture for a field of the base class",
         R"({"type": "Script", "class": "Game.Mover", "fields": {"art": {"type": "Texture2D", "value": null}}})",
         mover + "'art' is a Texture field of Game.Mover, which the builder cannot set"},
        {"engine object that is not a resource asset",
         R"({"type": "Script", "class": "Game.Mover", "fields": {"view": {"type": "Material", "value": null}}})",
         mover + "'view' is a Camera field of Game.Mover, which the builder cannot set"},
    };
    // An expectation lets the remaining cases run after a mismatch, and the label tells which one
    // failed.
    for (const auto& test : kCases)
        EXPECT_EQ(test.message, Check(test.component)) << test.what;
}
