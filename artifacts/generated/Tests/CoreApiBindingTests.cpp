// The core API areas through managed test methods: Random after a seed, the math operations,
// Time on a prepared time manager, Debug's log entries with their file and line, Application
// on prepared settings, PlayerPrefs of every type through to the store's file, and Resources
// over a filled container.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/PlayerManagers/UserFolders.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

using BindingTests::RunManaged;
using testing::HasSubstr;
using testing::StartsWith;

namespace
{
// The time the managers see, in seconds, moved only by assignment. It lives outside the fixture
// because the time manager is handed a plain function, ReadClock, which has no object to read
// from.
double s_Clock = 0.0;

double ReadClock() { return s_Clock; }

// Creates the manager and publishes it in the given slot at once. The slot does not take over its
// destruction: the fixture that calls this has to empty the slot and destroy the object itself.
// Manager must be the class that its own class ID produces, as the cast is unchecked.
template<class Manager> Manager* ProduceManager(int slot)
{
    Manager* manager = static_cast<Manager*>(Object::Produce(Manager::GetClassIDStatic()));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

// The managers the core areas read, in the manager context for one test: a time manager on a
// clock the test moves, build settings of two levels, player settings naming the game.
class CoreApiWorld : public testing::Test
{
protected:
    CoreApiWorld()
    {
        // Only the time manager's slot is saved, because the environment goes on using that one
        // after the test; the other slots are simply emptied.
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        s_Clock = 100.0;
        time = ProduceManager<TimeManager>(ManagerContext::kTimeManager);
        // The clock is replaced before ResetTime, so that time starts from the 100 set above and
        // not from the real clock.
        time->SetClock(&ReadClock);
        time->ResetTime(true);
        buildSettings = ProduceManager<BuildSettings>(ManagerContext::kBuildSettings);
        buildSettings->levels = {"Assets/First.unity", "Assets/Second.unity"};
        buildSettings->m_Version = "5.0.0f4";
        buildSettings->isDebugBuild = true;
        // Called once the fields are filled, as loading would do it; fields set later would not be
        // seen by this step.
        buildSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
        settings = ProduceManager<PlayerSettings>(ManagerContext::kPlayerSettings);
        // Company and product name do more than answer the identity queries: they are also the two
        // folders in which the preferences test finds its values file.
        settings->companyName = "Kavri Tests";
        settings->productName = "Core Game";
        settings->bundleVersion = "1.2.3";
        settings->bundleIdentifier = "com.kavri.tests";
        settings->submitAnalytics = true;
        settings->runInBackground = false;
        // Makes level 0 the current one, which the level queries report as 'First'.
        ResetLevelState(0);
        SetApplicationDataPath("/games/Core_Data");
    }
    ~CoreApiWorld() override
    {
        SetApplicationDataPath("");
        // The quit tests change a process-wide flag; it is cleared here whatever a test left
        // behind, so that the next one starts without a request.
        SetPlayerQuitRequested(false);
        // The slots are emptied before the managers are destroyed, so that at no moment does the
        // context point to a destroyed object.
        for (int slot : {ManagerContext::kBuildSettings, ManagerContext::kPlayerSettings})
            SetManagerPtrInContext(slot, nullptr);
        // The test environment's own time manager runs the frames again.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        DestroySingleObject(settings);
        DestroySingleObject(buildSettings);
        DestroySingleObject(time);
    }

    Object* m_PreviousTime;
    TimeManager* time;
    BuildSettings* buildSettings;
    PlayerSettings* settings;
};

// Console records (with their file and line) and their log types while it exists.
class ConsoleRecords
{
public:
    // Registers the address of this object, which is why it must not be copied and must unregister
    // when it goes. Only what is written between the two calls is collected.
    ConsoleRecords() { SetConsoleCapture(&Record, this); }
    ~ConsoleRecords() { SetConsoleCapture(nullptr, nullptr); }
    ConsoleRecords(const ConsoleRecords&) = delete;
    ConsoleRecords& operator=(const ConsoleRecords&) = delete;

    // Records are joined without a separator, so a line break in here comes from the record
    // itself.
    std::string text;
    std::vector<LogType> types;

private:
    // Static, because the console takes a plain function and a pointer; the pointer brings back
    // the object that registered.
    static void Record(LogType type, const char* record, void* self)
    {
        static_cast<ConsoleRecords*>(self)->text += record;
        static_cast<ConsoleRecords*>(self)->types.push_back(type);
    }
};

// Writes a number with nine significant digits, enough to tell any two different floats apart. The
// cast comes first because scripts see floats: 0.1 as a double would print as "0.1", while as a
// float it prints as "0.100000001".
std::string G9(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<float>(value));
    return text;
}
} // namespace

TEST(RandomBindings, DrawsAfterASeedAreTheGeneratorsExactSequence)
{
    // The first case can be followed by hand. Seed 7 reads back as 7 until a draw moves the second
    // state word into its place. That word is 1812433253 * 7 + 1 = 12687032772, which modulo 2^32
    // is 4097098180 and as a signed integer -197869116.
    struct Case
    {
        const char* method;
        const char* expected;
    };
    // Computed from the generator's definition: xorshift128 seeded with x = seed and each further
    // word 1812433253 times the previous plus 1; floats are the low 23 bits over 8388607.
    const Case cases[] = {
        {"SeedReadsBackUntilTheFirstDraw", "7 -197869116 True"},
        {"ValuesAfterSeedZero", "0.584139645 0.584082425 0.673606932"},
        {"FloatRangesAfterSeed", "1.41314936 1.10043943 1.46748352 | -0.466102123 1.36053514"},
        {"IntegerRangesAfterSeed", "3 2 5 7 4 2 5 6 | 7 8 5 3"},
        {"EqualIntegerBoundsDrawNothing", "3 5"},
        {"IntegerRangeExcludesItsMaximum", "ok"},
        {"GeometricDrawsAfterSeed", "ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok ok"},
    };
    // Expectations that do not stop the test: a failing row prints its method name and the
    // remaining rows still run.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.CoreApiRandomTests::") + c.method).c_str()))
            << c.method;
}

TEST(MathBindings, MathfQuaternionMatrixAndBoundsOperations)
{
    // Where a row expects "ok" the comparison has already been made in the script, and only its
    // verdict comes back; the other rows carry the values themselves. In the first row
    // "5:4/8/False" reads as closest power 4, next power 8, and not a power itself.
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Ties of ClosestPowerOfTwo go up; 0 counts as a power of two.
        {"PowersOfTwo", "0:0/0/True 1:1/1/True 5:4/8/False 6:8/8/False 7:8/8/False 8:8/8/True 1000:1024/1024/False"},
        {"ColorSpaceConversions", "ok/ok ok/ok ok/ok ok/ok ok/ok ok/ok ok/ok"},
        {"HalfFloats", "15360 49152 31743 1 0.333251953 True"},
        {"PerlinNoiseOnTheLattice", "0.465273082 0.465273082"},
        {"QuaternionEdgeCases", "ok,ok,ok,ok | ok,ok,ok,ok | ok,ok,ok,ok | ok,ok,ok,ok | ok,ok,ok,ok | ok,ok,ok,ok | "
                                "ok,ok,ok,ok | ok,ok,ok,ok | ok,ok,ok,ok | ok,ok,ok,ok | ok,ok,ok"},
        {"EulerAndAxisAngle", "ok,ok,ok ok ok,ok,ok ok ok,ok,ok ok,ok,ok"},
        {"VectorOperations", "ok,ok,ok | ok,ok,ok | ok,ok,ok | ok,ok,ok | ok,ok,ok"},
        {"MatrixOperations", "ok,ok,ok,ok | ok,ok | True,False,False | ok,ok | False,True | ok,ok | ok,ok"},
        {"BoundsQueries", "True,False | ok,ok | True,ok,False | ok,ok,ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.CoreApiMathTests::") + c.method).c_str()))
            << c.method;
}

// The quaternion row can be checked with (0, sin(a/2), 0, cos(a/2)) for a turn by a about the y
// axis: 0,0.5,0,0.866 is a turn by 60 degrees and 0,0.7071,0,0.7071 one by 90. In the Vector4 row
// 5.4772 is the square root of the 30 before it.
TEST(MathBindings, TheValueTypesOperatorsAndHelpers)
{
    // Worked out by hand; floats rounded to four decimals.
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Equal within 1e-5 of distance; Equals compares exactly.
        {"Vector3Equality", "True False True False True False"},
        {"Vector3Products", "12 0,0,1 -3,6,-3 2,6,12 1,2,3 4,5,6"},
        // A zero vector normalizes to zero; a short vector is not lengthened by ClampMagnitude.
        {"Vector3Lengths", "5 7 49 0.6,0,0.8 0,0,0 1.5,2,0 3,4,0"},
        {"Vector3Interpolation", "2.5,5,7.5 10,20,30 0,0,0 20,40,60 3,0,0 10,0,0"},
        {"Vector3Directions", "1,0,0 0,0,0 1,0,0 1,1,0 90 180 0 45"},
        {"Vector3Components", "1 7 3 out of range 2,14,6 -1,-1,-1 (1.0, 2.3, -3.0)"},
        {"Vector2Surface", "True False 5 0.6,0.8 5 5 1.5,2 0.6,0.8 90 1,1 0.6,0.8 3,4,0 5,6 6,-4 out of range"},
        {"Vector4Surface", "True True 30 5.4772 0.5,1,1.5,2 1,3,5,7 1,2,3 1,2,3,0 0,0,0,1 0"},
        // Equal when the dot product exceeds 1 - 1e-6; RotateTowards stops at the target.
        {"QuaternionSurface", "True False True 0.7071 90 90 0 0,0.5,0,0.866 0,0.7071,0,0.7071 0,0,0.5,1 out of range"},
        {"ColorSurface", "0.5,0.25,0,1 1.2,1.4,1.6,1.8 0.2,0.4,0.6,0.8 0.1,0.2,0.3,0.8 0.4,0.8,1.2,1.6 0.1,0.2,0.3,0.4 "
                         "0.25,0.25,0.25,1 1,1,1,1 2,0,0,2 True False 1 0.299 0.6 0.2,0.4,0.6,0.8 1,2,3,4 True "
                         "RGBA(1.000, 0.500, 0.250, 0.000)"},
        // A ray's direction is normalised; a plane keeps its distance.
        {"ValueTypeTexts", "(x:1.00, y:2.50, width:3.00, height:4.00)|Center: (1.0, 1.0, 1.0), Extents: (1.0, 2.0, "
                           "3.0)|Origin: (0.0, 0.0, 0.0), Dir: (0.0, 0.6, 0.8)|(normal:(0.0, 1.0, 0.0), distance:1.5)|"
                           "RGBA(1, 2, 3, 255)|800 x 600 @ 60Hz"},
        // Translation after scale; MultiplyPoint divides by w, MultiplyPoint3x4 ignores the last row.
        {"Matrix4x4Surface", "3,5,7 2,3,4 3,5,7 1,2,1 2,0,0,0 2,0,0,1 1,2,3,1 3 2 True False False out of range True"},
        // Repeat and DeltaAngle wrap negative values; halves round to the even neighbour.
        {"MathfSurface", "3 0 -1 7 0.25 0 5 2 1.5 1.5 1 20 -20 360 5 1.5625 True False 1 -1 -2 2 2 4 90 1024 3 15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.CoreApiValueTypeTests::") + c.method).c_str()))
            << c.method;
}

TEST(MathBindings, LookRotationOfAZeroVectorLogsAndGivesTheIdentity)
{
    // Must be in place before the call. The zero vector is reported in the log only, and the
    // script still gets a rotation to compare.
    ConsoleRecords records;
    EXPECT_EQ("ok,ok,ok,ok", RunManaged("KavriBindingTests.CoreApiMathTests::LookRotationOfAZeroVectorIsTheIdentity"));
    EXPECT_THAT(records.text, HasSubstr("Look rotation viewing vector is zero"));
}

TEST_F(CoreApiWorld, TimeReadsEachClockOfTheTimeManager)
{
    // The steps of 0.5 and 0.25 seconds are exact in binary, so no rounding enters the clocks. The
    // level load is put between the second and third update to make the time since the level load
    // differ from the total time.
    s_Clock = 100.5;
    time->Update();
    s_Clock = 100.75;
    time->Update();
    time->DidLoadLevel();
    s_Clock = 101.0;
    time->Update();
    // The expected text comes from the manager's own getters, so this checks that each script
    // property reads its matching clock, not the arithmetic behind it. The order here has to match
    // the order in which the script writes them. Both sides can be compared exactly because the
    // clock stands still between them.
    const std::string expected =
        G9(time->GetCurTime()) + " " + G9(time->GetTimeSinceLevelLoad()) + " " + G9(time->GetDeltaTime()) + " " +
        G9(time->GetSmoothDeltaTime()) + " " + G9(time->GetFixedTime()) + " " + G9(time->GetFixedDeltaTime()) + " " +
        G9(time->GetUnscaledTime()) + " " + G9(time->GetUnscaledDeltaTime()) + " " + G9(time->GetMaximumDeltaTime()) +
        " " + G9(time->GetTimeScale()) + " " + std::to_string(time->GetFrameCount()) + " " +
        std::to_string(time->GetRenderedFrameCount()) + " " + G9(time->GetRealtime());
    EXPECT_EQ(expected, RunManaged("KavriBindingTests.CoreApiTimeTests::Clocks"));
}

TEST_F(CoreApiWorld, TimeScaleFixedAndMaximumStepsKeepTheirRanges)
{
    // Expected twice, once for each of two refused writes. The scale is not clamped to the nearer
    // limit by them but keeps the value it had.
    const std::string error = "Error:Time.timeScale is out of range. Needs to be between 0 and 100.;";
    EXPECT_EQ("100 100 100 0 | " + error + error,
              RunManaged("KavriBindingTests.CoreApiTimeTests::TimeScaleStaysInItsRange"));
    // 0 becomes 0.0001 and 20 becomes 10 (raising the maximum step); the maximum never goes
    // below the fixed step.
    EXPECT_EQ("9.99999975E-05 10 10 0.5 30",
              RunManaged("KavriBindingTests.CoreApiTimeTests::FixedAndMaximumStepsAreClamped"));
}

TEST_F(CoreApiWorld, DebugLogsEachLevelWithTheBindingsFileAndLine)
{
    ConsoleRecords records;
    // What the script itself was told about the entries, while records holds what reached the
    // native console; the two are checked separately because they arrive by different ways.
    const std::string seen = RunManaged("KavriBindingTests.CoreApiDebugTests::LogEveryLevel");
    EXPECT_THAT(seen, StartsWith("Log:plain;Warning:careful;Error:broken;Log:Null;Log:1 + 2;Exception:"));
    EXPECT_THAT(seen, HasSubstr("thrown on purpose"));
    EXPECT_THAT(records.text, HasSubstr("plain\n"));
    // The line number belongs to the generated bindings source named in the text. If the logging
    // call moves in that source, this expectation and the count further down have to move with it.
    EXPECT_THAT(records.text, HasSubstr("(Filename: artifacts/generated/common/runtime/KavriEngineDebug Line: 56)"));

    // A new object starts empty, so the earlier entries stay out of the exact comparison of types
    // that follows.
    ConsoleRecords levels;
    ASSERT_EQ("", RunManaged("KavriBindingTests.CoreApiDebugTests::LogAtLevels"));
    EXPECT_EQ((std::vector<LogType>{LogType_Log, LogType_Warning, LogType_Error, LogType_Error, LogType_Error}),
              levels.types);
    // Counts how often the location occurs, going on one character after each find. Five entries
    // have to give five locations, so an entry without one is noticed even though the types are
    // right.
    EXPECT_EQ(5, [&] {
        int count = 0;
        for (size_t at = levels.text.find("KavriEngineDebug Line: 56"); at != std::string::npos;
             at = levels.text.find("KavriEngineDebug Line: 56", at + 1))
            ++count;
        return count;
    }());
    EXPECT_EQ("True False", RunManaged("KavriBindingTests.CoreApiDebugTests::Flags"));
}

TEST_F(CoreApiWorld, ScriptConsoleOutputReachesTheLogAsWritten)
{
    ConsoleRecords records;
    ASSERT_EQ("", RunManaged("KavriBindingTests.CoreApiDebugTests::WriteToTheConsole"));
    // The two parts must be adjacent: nothing may be inserted between separate writes.
    EXPECT_THAT(records.text, HasSubstr("first part, second part"));
    // Entries made through Debug end with a "(Filename: ... Line: ...)" note; plain console output
    // must not get one.
    EXPECT_EQ(std::string::npos, records.text.find("Filename")) << records.text;
}

TEST_F(CoreApiWorld, ApplicationQuitSetsTheRequestAndCancelQuitClearsIt)
{
    ASSERT_EQ("", RunManaged("KavriBindingTests.CoreApiApplicationTests::Quit"));
    EXPECT_TRUE(IsPlayerQuitRequested());
    // The request from the first call is still set here, so the cancel has to clear that one as
    // well.
    ASSERT_EQ("", RunManaged("KavriBindingTests.CoreApiApplicationTests::QuitThenCancel"));
    EXPECT_FALSE(IsPlayerQuitRequested());
}

TEST_F(CoreApiWorld, ApplicationIdentityVersionsPathsAndSettings)
{
    // The leading fields repeat what the fixture put into the player and build settings, so a
    // change there has to be made here too.
    EXPECT_EQ(
        "Core Game|Kavri Tests|1.2.3|com.kavri.tests||5.0.0f4|WindowsPlayer|False|False|True|Unknown|Unknown|False||||"
        "ReachableViaLocalAreaNetwork|True|0",
        RunManaged("KavriBindingTests.CoreApiApplicationTests::Identity"));
    // "5.0.0f4" packs to 0x05008004 and "4.6.2p1" to 0x04620001 (p is no release letter).
    EXPECT_EQ("83918852 73531393 83918852", RunManaged("KavriBindingTests.CoreApiApplicationTests::Versions"));
    // The second path is derived from the data path by adding a folder name; neither has to exist
    // on disk.
    EXPECT_EQ("/games/Core_Data|/games/Core_Data/StreamingAssets",
              RunManaged("KavriBindingTests.CoreApiApplicationTests::Paths"));
    EXPECT_EQ("42 True False Low Normal", RunManaged("KavriBindingTests.CoreApiApplicationTests::Settings"));
    EXPECT_EQ("Log:External Call: alert;",
              RunManaged("KavriBindingTests.CoreApiApplicationTests::ExternalCallIsLogged"));
}

TEST_F(CoreApiWorld, ApplicationLevelQueriesKeepToTheBuildsLevels)
{
    // The level's name is the file name alone: "Assets/First.unity" is reported as 'First'.
    EXPECT_EQ("2 0 'First' False False True False 0 1 0 1 True False",
              RunManaged("KavriBindingTests.CoreApiApplicationTests::Levels"));
    // The message goes on after the part compared below, hence the check of its beginning only.
    const std::string missing = RunManaged("KavriBindingTests.CoreApiApplicationTests::LoadingAMissingLevel");
    EXPECT_THAT(
        missing,
        StartsWith(
            "True Error:Level 'Missing' (-1) couldn't be loaded because it has not been added to the build settings."));
}

TEST_F(CoreApiWorld, PersistentListenersAllRunWhenOneThrows)
{
    EXPECT_EQ("first:hello;second:hello; | True True",
              RunManaged("KavriBindingTests.CoreApiApplicationTests::PersistentListenersRunPastAFailure"));
}

TEST_F(CoreApiWorld, PlayerPrefsOfEveryTypeReachTheStoresFileAtOnce)
{
    TemporaryFolder folder;
    // The variable has to be set before the reload that follows, which makes the store look in the
    // temporary folder and forget values held in memory.
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", folder.Path().c_str());
    PlayerPrefsReloadRegistry();
    EXPECT_EQ("-3|0.25|Zo\xC3\xAB|under the empty key|True|False|7|1.5|default|",
              RunManaged("KavriBindingTests.CoreApiPlayerPrefsTests::EveryType"));
    // Saved without Save: the values file holds each value under its hashed name.
    const std::string values =
        TemporaryFolder::ReadFile(folder.Path() + "/kavri/Software/Kavri Tests/Core Game/.values");
    // The file does not hold the plain key, so the test asks the store for the hashed name and
    // searches for that.
    EXPECT_THAT(values, HasSubstr(PlayerPrefsValueName("lives").c_str()));
    EXPECT_THAT(values, HasSubstr("Zo\xC3\xAB"));
    // Without this reload the values could come from memory, and reading them back would prove
    // nothing about the file.
    PlayerPrefsReloadRegistry();
    EXPECT_EQ("-3|0.25|Zo\xC3\xAB", RunManaged("KavriBindingTests.CoreApiPlayerPrefsTests::ReadBack"));
    EXPECT_EQ("False True False -1", RunManaged("KavriBindingTests.CoreApiPlayerPrefsTests::DeleteKeyAndAll"));

    // No company name (the player settings' default) stores all the same.
    settings->companyName = "";
    // The script's method reports either outcome: "stored" here, and the exception's text further
    // down when the same write fails.
    EXPECT_EQ("stored", RunManaged("KavriBindingTests.CoreApiPlayerPrefsTests::SettingWithoutAStoreThrows"));
    // A store that cannot be written: the managed setter turns the failure into its exception.
    TemporaryFolder::WriteFile(folder.Path() + "/not a folder", "");
    // The path names an ordinary file, so no folder can be created below it and writing must fail.
    // Locals are destroyed in reverse order, so this variable goes before the first one, and the
    // temporary folder goes last.
    ScopedEnvironmentVariable unwritable("XDG_CONFIG_HOME", (folder.Path() + "/not a folder").c_str());
    EXPECT_EQ("PlayerPrefsException: Could not store preference value",
              RunManaged("KavriBindingTests.CoreApiPlayerPrefsTests::SettingWithoutAStoreThrows"));
    // Moving to another game's key drops the change that could not be written, so nothing is
    // left gathered for a later store.
    settings->companyName = "Kavri Tests";
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("lives"));
}

namespace
{
// Game objects stored in the resource container under their paths, destroyed afterwards.
class ResourcesWorld : public CoreApiWorld
{
protected:
    ResourcesWorld()
    {
        // The base fixture has already set up its managers at this point. The paths stored next
        // are chosen for their overlaps: "textures" is both an object and a folder,
        // "texturesextra" merely begins with the same letters, and "prefab" holds two objects.
        // Together they are the six that loading everything must find.
        resources = ProduceManager<ResourceManager>(ManagerContext::kResourceManager);
        Store("textures/wood", "wood");
        Store("textures/stone/a", "a");
        Store("textures", "textures");
        Store("texturesextra/x", "x");
        Store("prefab", "prefabRoot");
        Store("prefab", "prefabSecond");
    }
    ~ResourcesWorld() override
    {
        // Runs before the base destructor, which knows nothing of this slot. The container goes
        // first and the objects it refers to afterwards, so it never holds references to destroyed
        // ones.
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        DestroySingleObject(resources);
        for (Kavri::GameObject* gameObject : stored)
            DestroyObjectHighLevel(gameObject);
    }
    void Store(const char* path, const char* name)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        // Kept here because the container only refers to the objects; this list is what destroys
        // them in the end.
        stored.push_back(&gameObject);
        resources->AddResource(path, PPtr<Object>(&gameObject));
    }

    ResourceManager* resources;
    std::vector<Kavri::GameObject*> stored;
};
} // namespace

TEST_F(ResourcesWorld, LoadFindsObjectsAndComponentsByPathIgnoringAsciiCase)
{
    EXPECT_EQ("GameObject:wood GameObject:wood null",
              RunManaged("KavriBindingTests.CoreApiResourcesTests::LoadByPathIgnoresAsciiCase"));
    // Asking for a component type gives the component of the stored game object. Of the two
    // objects under "prefab" the one stored first is returned.
    EXPECT_EQ("Transform:prefabRoot GameObject:prefabRoot",
              RunManaged("KavriBindingTests.CoreApiResourcesTests::LoadOfAComponentType"));
}

// The results follow the order of the paths, not of storing: "textures", "textures/stone/a",
// "textures/wood" give textures,a,wood although wood was stored first.
TEST_F(ResourcesWorld, LoadAllTakesAFolderAndWhatLiesBelowIt)
{
    // "textures" holds itself and its sub-folders, not "texturesextra"; "" holds everything.
    EXPECT_EQ("textures,a,wood | 6 | a,wood | ",
              RunManaged("KavriBindingTests.CoreApiResourcesTests::LoadAllTakesTheFolderAndBelow"));
}

TEST_F(ResourcesWorld, TypedLoadsGiveTheAskedTypeOrNothing)
{
    // A single load whose type does not fit gives null, while loading several gives an array of
    // the asked element type, which may be empty.
    EXPECT_EQ(
        "GameObject:wood Transform:prefabRoot null null | GameObject[] textures,a,wood | Transform[] a | 0 True null",
        RunManaged("KavriBindingTests.CoreApiResourcesTests::TypedLoadsGiveTheTypeOrNothing"));
}

TEST_F(ResourcesWorld, ANullTypeOrAnEmptyBuiltinPathIsRefused)
{
    // The script gathers four refusals into one text, so each exception has to be raised and
    // caught before the next call is tried.
    EXPECT_EQ("System.NullReferenceException: (null);System.NullReferenceException: (null);"
              "System.NullReferenceException: (null);System.ArgumentException: Invalid path;",
              RunManaged("KavriBindingTests.CoreApiResourcesTests::ANullTypeIsRefused"));
    EXPECT_EQ("True True",
              RunManaged("KavriBindingTests.CoreApiResourcesTests::FindObjectsOfTypeAllSeesEveryResource"));
}

TEST_F(ResourcesWorld, LoadAsyncOfAnEmptyPathIsDoneAtOnceAndKeepsItsRequest)
{
    EXPECT_EQ("True Nothing/Here GameObject True 1",
              RunManaged("KavriBindingTests.CoreApiResourcesTests::LoadAsyncKeepsItsPathAndType"));
}
