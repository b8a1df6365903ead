// Script-field curves of animation clips checked against the classes of real compiled scripts:
// the class must be a MonoBehaviour class of the game's assembly, the property "m_Enabled" or a
// path through struct fields to a stored float or bool field, or with keys naming objects an
// object field of an asset kind; each fault names the clip, the curve and the field, with the
// closest name for a misspelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Tools/GameBuilder/Tests/CompiledScriptCatalog.h"
#include "Tools/GameBuilder/ClipScriptCurveChecks.h"
#include "Tools/GameBuilder/DefaultScriptingInputs.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/RunOnLoadMethods.h"

namespace
{
const char kAnimatedScripts[] = R"(using KavriEngine;
namespace Game
{
    [System.Serializable] public struct Step { public float height; public int count; }
    public class Mover : MonoBehaviour
    {
        public float speed;
        public bool glowing;
        public int laps;
        public Vector3 lean;
        public Step step;
        public Material look;
        [System.Serializable] public struct Pose { public float tilt; }
        public Pose pose;
    }
    public abstract class Base : MonoBehaviour { public float weight; }
}
)";

class ClipScriptCurveChecks : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = new TemporaryFolder();
        s_Catalog = new ScriptClassCatalog();
        std::string error;
        ASSERT_TRUE(CompileScriptCatalog(*s_Folder, kAnimatedScripts, *s_Catalog, error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_Catalog;
        delete s_Folder;
    }

    // Checks a clip whose second curve animates the property of the script class (the first is
    // a light's): the fault, or "" when there is none.
    static std::string Check(const std::string& scriptClass, const std::string& property)
    {
        const std::string text = R"({"companyName": "C", "productName": "P", "scripts": {"sources": ["Game.cs"]},
            "animationClips": [{"path": "Anim/Walk", "curves": [
              {"type": "Light", "property": "m_Intensity", "keys": [[0, 1]]},
              {"type": "Script", "class": ")" +
                                 scriptClass + R"(", "property": ")" + property + R"(", "keys": [[0, 1]]}]}],
            "scenes": [{"name": "Main", "objects": []}]})";
        return CheckDescription(text);
    }

    // Checks an Animator's clip (or a legacy one) whose one curve's keys name objects of the game:
    // two materials and a physic material.
    static std::string CheckReferences(const std::string& property, const std::string& keys, bool legacy = false)
    {
        const std::string text = R"({"companyName": "C", "productName": "P", "scripts": {"sources": ["Game.cs"]},
            "materials": [{"path": "Mats/Red", "shader": "Kavri/Unlit Color"},
                          {"path": "Mats/Blue", "shader": "Kavri/Unlit Color"}],
            "physicMaterials": [{"path": "Phys/Ice"}],
            "animationClips": [{"path": "Anim/Walk", "legacy": )" +
                                 std::string(legacy ? "true" : "false") + R"(, "curves": [
              {"type": "Script", "class": "Game.Mover", "property": ")" +
                                 property + R"(", "keys": )" + keys + R"(}]}],
            "scenes": [{"name": "Main", "objects": []}]})";
        return CheckDescription(text);
    }

    // The description's fault when read or checked, or "" when there is none.
    static std::string CheckDescription(const std::string& text)
    {
        GameDescription game;
        std::string error;
        if (!ReadGameDescription(text, "game.json", game, error))
            return "not read: " + error;
        return CheckClipScriptCurves(game, *s_Catalog, error) ? std::string() : error;
    }

    static TemporaryFolder* s_Folder;
    static ScriptClassCatalog* s_Catalog;
};
TemporaryFolder* ClipScriptCurveChecks::s_Folder = nullptr;
ScriptClassCatalog* ClipScriptCurveChecks::s_Catalog = nullptr;
} // namespace

TEST_F(ClipScriptCurveChecks, FloatAndBoolFieldsMembersOfStructsAndTheEnabledFlagPass)
{
    const std::pair<const char*, const char*> accepted[] = {
        {"Game.Mover", "speed"},       {"Game.Mover", "glowing"},   {"Game.Mover", "lean.y"},
        {"Game.Mover", "step.height"}, {"Game.Mover", "m_Enabled"}, {"Game.Base", "weight"},
        {"Game.Mover", "pose.tilt"},
    };
    for (const auto& [scriptClass, property] : accepted)
        EXPECT_EQ("", Check(scriptClass, property)) << scriptClass << " " << property;
}

TEST_F(ClipScriptCurveChecks, EachFaultNamesTheClipTheCurveAndTheField)
{
    const struct
    {
        const char* scriptClass;
        const char* property;
        const char* message;
    } cases[] = {
        {"Game.Mvoer", "speed",
         "field 'class' names 'Game.Mvoer', which is not a MonoBehaviour class of Game.dll (did you mean "
         "'Game.Mover'?)"},
        {"Game.Step", "height",
         "field 'class' names 'Game.Step', which is not a MonoBehaviour class of Game.dll (it does not derive from "
         "MonoBehaviour)"},
        {"Game.Mover", "sped",
         "field 'property' names 'sped', but 'sped' is not a stored field of Game.Mover (did you mean 'speed'?)"},
        {"Game.Mover", "laps", "field 'property' names 'laps', an int field: a curve animates float and bool fields"},
        {"Game.Mover", "look",
         "field 'property' names 'look', an object Material field: a curve animates float and bool fields (or "
         "'m_Enabled'), or with keys [time, asset path] an object field of an asset kind"},
        {"Game.Mover", "step.count",
         "field 'property' names 'step.count', an int field: a curve animates float and bool fields"},
        {"Game.Mover", "lean.q", "field 'property' names 'lean.q', but 'q' is not a stored field of Vector3"},
        {"Game.Mover", "speed.x",
         "field 'property' names 'speed.x', but 'speed' is a float field, which has no members a curve can animate"},
    };
    for (const auto& c : cases)
    {
        const std::string expected = std::string("animation clip #1 ('Anim/Walk'), curve #2: ") + c.message;
        EXPECT_EQ(0u, Check(c.scriptClass, c.property).find(expected))
            << c.scriptClass << " " << c.property << ": " << Check(c.scriptClass, c.property);
    }
}

// A script's object field takes keys naming assets of its kind, as an Animator's clip alone animates
// it; the wrong kind, a misspelt path, a number field and a legacy clip are refused.
TEST_F(ClipScriptCurveChecks, ObjectFieldsTakeKeysNamingAssetsOfTheirKind)
{
    EXPECT_EQ("", CheckReferences("look", R"([[0, "Mats/Red"], [0.5, "mats/blue"], [1, null]])"));
    const struct
    {
        const char* property;
        const char* keys;
        bool legacy;
        const char* message;
    } cases[] = {
        {"look", R"([[0, "Phys/Ice"]])", false,
         "animation clip #1 ('Anim/Walk'), curve #1: field 'keys[0]' names 'Phys/Ice', which is no Material of the "
         "game's resources"},
        {"look", R"([[0, "Mats/Red"], [1, "Mats/Rde"]])", false,
         "animation clip #1 ('Anim/Walk'), curve #1: field 'keys[1]' names 'Mats/Rde', which is no Material of the "
         "game's resources (did you mean 'Mats/Red'?)"},
        {"speed", R"([[0, "Mats/Red"]])", false,
         "animation clip #1 ('Anim/Walk'), curve #1: field 'property' names 'speed', a float field, but keys naming "
         "objects animate a field of an asset kind"},
        {"m_Enabled", R"([[0, null]])", false,
         "animation clip #1 ('Anim/Walk'), curve #1: field 'keys' name objects, but 'm_Enabled' takes [time, value] "
         "keys"},
        {"look", R"([[0, "Mats/Red"]])", true,
         "not read: game.json: animation clip #1 ('Anim/Walk'), curve #1: field 'keys' name objects for a script's "
         "field, which only an Animator's clip (\"legacy\" false) animates"},
    };
    for (const auto& c : cases)
    {
        const std::string error = CheckReferences(c.property, c.keys, c.legacy);
        EXPECT_EQ(0u, error.find(c.message)) << c.property << " " << c.keys << ": " << error;
    }
}
