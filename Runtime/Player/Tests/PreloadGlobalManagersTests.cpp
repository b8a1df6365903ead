// Reading the global managers of "mainData" into the manager context (with their stored settings
// checked), and the player's loading services built on the persistent manager (dropping a file's
// objects, the start-up refusal).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Serialization/PersistentManager/GlobalManagerLoading.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Each test starts with every manager slot empty and a record of the objects already alive.
// TearDown uses that record to destroy just what the test made, then puts the saved managers back.
// Tests write data files through the base fixture, load them, and look at the slots.
class PreloadGlobalManagersTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        InitializeManagerContext();
        // Emptying a slot does not destroy its manager. The saved managers stay alive and land in
        // the snapshot below, so the cleanup passes them over.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            m_SavedSlots[slot] = GetManagerPtrFromContext(slot);
            SetManagerPtrInContext(slot, nullptr);
        }
        // The snapshot comes last in SetUp, so whatever the base fixture made counts as existing
        // and is left for the base class to deal with.
        dynamic_array<int> existing(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Object), &existing);
        m_Existing.insert(existing.begin(), existing.end());
    }
    void TearDown() override
    {
        // The test's objects go first and the slots are rewritten afterwards, so no slot is left
        // pointing at a destroyed test manager.
        DestroyObjectsMadeSinceSetUp();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, m_SavedSlots[slot]);
        PersistentManagerTest::TearDown();
    }

    // Destroys each live object whose ID is not in m_Existing. It leaves the slots alone: a caller
    // must refill or empty them, since they may still name managers destroyed here. The snapshot
    // is unchanged, so it can run several times in one test.
    void DestroyObjectsMadeSinceSetUp()
    {
        // The IDs are collected before anything is destroyed, so the loop never walks a set that
        // its own destructions are changing.
        dynamic_array<int> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Object), &live);
        for (int id : live)
        {
            if (m_Existing.count(id) == 0)
                DestroySingleObject(Object::IDToPointer(id));
        }
    }

    // Writes "mainData" with one manager of each class, at path IDs 1, 2, ...
    void WriteMainData(std::initializer_list<int> classIDs)
    {
        SerializedFileWriter writer;
        // Path IDs follow the order of the list: {TimeManager, AudioManager} would store the time
        // manager at 1 and the audio manager at 2.
        int64_t pathID = 1;
        for (int classID : classIDs)
        {
            Object* manager = Object::Produce(classID);
            m_SourceObjects.push_back(manager->GetInstanceID());
            writer.AddObject(*manager, pathID++);
        }
        // The sources must live until the file is written. After that they must go, because a
        // leftover source would be a second instance of its class, and two instances fail the
        // global manager load.
        WriteFixture(writer, "mainData");
        // The sources are gone before loading, as in a real player.
        for (int id : m_SourceObjects)
            DestroySingleObject(Object::IDToPointer(id));
        m_SourceObjects.clear();
    }

    // Managers that were in the slots before the test, held only to be put back.
    Object* m_SavedSlots[ManagerContext::kManagerCount] = {};
    // Instance IDs rather than pointers, so an entry can be compared even if its object has since
    // gone.
    std::set<int> m_Existing;
};

// The order matters: a failed preload reports the zero-based position in this sequence, so
// PlayerSettings is i=0 and QualitySettings is i=4. The array behind a namespace-scope initializer
// list lives as long as the list, so tests can pass it around.
const std::initializer_list<int> kSettingsManagers = {
    ClassID(PlayerSettings),   ClassID(InputManager),    ClassID(BuildSettings),
    ClassID(GraphicsSettings), ClassID(QualitySettings), ClassID(RuntimeInitializeOnLoadManager)};
} // namespace

TEST_F(PreloadGlobalManagersTest, PreloadsTheSettingsManagersInOrder)
{
    WriteMainData(kSettingsManagers);
    // An empty string means success; a failure comes back as its message.
    EXPECT_EQ("", std::string(PreloadGlobalManagerSettings("mainData").c_str()));
    const int slots[] = {ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
                         ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
                         ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager};
    for (int slot : slots)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(nullptr, manager) << GetManagerContextSlotName(slot);
        // The context's own table says which class belongs in a slot, so this catches a manager
        // stored in the wrong one.
        EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[slot], manager->GetClassID());
        EXPECT_TRUE(manager->IsPersistent());
    }
    // The file holds no time manager, so an empty slot shows that the preload does not make
    // managers outside its list from code.
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TEST_F(PreloadGlobalManagersTest, PreloadFailsAtTheFirstMissingSettingsManager)
{
    // QualitySettings is left out, while the manager that follows it in the preload order is in
    // the file.
    WriteMainData({ClassID(PlayerSettings), ClassID(InputManager), ClassID(BuildSettings), ClassID(GraphicsSettings),
                   ClassID(RuntimeInitializeOnLoadManager)});
    // Positions count from zero: PlayerSettings 0, InputManager 1, BuildSettings 2,
    // GraphicsSettings 3, so the missing QualitySettings is i=4.
    EXPECT_EQ("Could..... not preload global game manager #11   i=4",
              std::string(PreloadGlobalManagerSettings("mainData").c_str()));
    // The preload stops where it fails. Managers before that point keep their slots, and the last
    // one stays unloaded although the file has it.
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kQualitySettings));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}

TEST_F(PreloadGlobalManagersTest, DuplicatedGlobalManagersFailTheGlobalManagerLoad)
{
    // No data file: every global manager is made from code, then validated.
    Object::Produce(ClassID(TimeManager));
    // The second instance is what breaks the rule of one manager per class.
    Object::Produce(ClassID(TimeManager));
    const KavriStr result = PlayerLoadGlobalManagers("no-such-data-file");
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TimeManager\n", std::string(result.c_str()));
    // With two candidates neither is put in the slot.
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
    // The failure is reported after the other managers were made, so their slots are filled in
    // spite of the error.
    Object* quality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    ASSERT_NE(nullptr, quality);
    EXPECT_STREQ("QualitySettings", quality->GetName());
    // Slots from kGlobalManagerCount up belong to level managers, which this load leaves empty.
    for (int slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot));
}

// Covers both sources in one load: managers found in the file, and managers such as AudioManager
// that the file lacks.
TEST_F(PreloadGlobalManagersTest, LoadsEveryGlobalManagerAndMakesMissingOnesFromCode)
{
    WriteMainData({ClassID(PlayerSettings), ClassID(InputManager), ClassID(BuildSettings), ClassID(GraphicsSettings),
                   ClassID(QualitySettings), ClassID(RuntimeInitializeOnLoadManager), ClassID(TimeManager),
                   // Level managers in "mainData" are not global managers: never loaded here.
                   ClassID(RenderSettings)});
    EXPECT_EQ("", std::string(PlayerLoadGlobalManagers("mainData").c_str()));
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = GetManagerContext().m_ManagerClassIDs[slot];
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(nullptr, manager) << GetManagerContextSlotName(slot);
        EXPECT_EQ(classID, manager->GetClassID());
        // The object's name must match its slot's name whether the manager was read from the file
        // or made from code.
        EXPECT_STREQ(GetManagerContextSlotName(slot), manager->GetName());
    }
    // From the file: persistent. Made from code: run-time objects.
    EXPECT_TRUE(GetManagerPtrFromContext(ManagerContext::kTimeManager)->IsPersistent());
    EXPECT_FALSE(GetManagerPtrFromContext(ManagerContext::kAudioManager)->IsPersistent());
    // With a null array the call only counts. Zero shows that the stored RenderSettings was not
    // even loaded, which an empty slot alone would not prove.
    EXPECT_EQ(0, Object::FindObjectsOfType(ClassID(RenderSettings), static_cast<dynamic_array<Object*>*>(nullptr)));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

// A manager the host put in its slot stands when the file holds none of its class: no second
// one is made beside it (which would fail the load with two of the class).
TEST_F(PreloadGlobalManagersTest, ManagersAlreadyInTheirSlotsStandForMissingOnes)
{
    WriteMainData({ClassID(TimeManager)});
    // Only the slot set below marks this manager as the one to use; the file has no AudioManager
    // to compete with it.
    Object* audio = CreateDefaultManager(ClassID(AudioManager));
    ASSERT_NE(nullptr, audio);
    SetManagerPtrInContext(ManagerContext::kAudioManager, audio);

    EXPECT_EQ("", std::string(PlayerLoadGlobalManagers("mainData").c_str()));
    EXPECT_EQ(audio, GetManagerPtrFromContext(ManagerContext::kAudioManager));
    // The slot check shows the host's manager was kept; the count shows that no second one was
    // made and left outside the slots.
    EXPECT_EQ(1, Object::FindObjectsOfType(ClassID(AudioManager), static_cast<dynamic_array<Object*>*>(nullptr)));
    EXPECT_TRUE(GetManagerPtrFromContext(ManagerContext::kTimeManager)->IsPersistent());
}

TEST_F(PreloadGlobalManagersTest, UnloadFileObjectsDestroysAFilesObjectsAndForgetsItsMappings)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(2), 2);
    WriteFixture(writer, "bundle.assets");
    int first, second;
    {
        // The lock covers just the two ID lookups and is released at the end of the block, before
        // the object is loaded and the file unloaded.
        PersistentManagerAutoLock lock(Manager());
        first = Manager().GetInstanceIDFromPathAndFileID("bundle.assets", 1);
        second = Manager().GetInstanceIDFromPathAndFileID("bundle.assets", 2);
    }
    // Resolving the ID loads the object. Only the first is asked for, so the unload meets one
    // object the test has used and one it has not.
    ASSERT_NE(nullptr, PPtrToObject(first));

    UnloadFileObjects("bundle.assets");
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
    EXPECT_EQ(nullptr, Object::IDToPointer(second));
    SerializedObjectIdentifier identifier;
    PersistentManagerAutoLock lock(Manager());
    // The ID must no longer lead back to a file and path ID; otherwise resolving it later could
    // load the object again.
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(first, identifier));
}

TEST_F(PreloadGlobalManagersTest, PlayerRefusesToStartWithoutMainData)
{
    // The capture must exist before the call, as the refusal is expected both as the returned text
    // and in the log.
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("No mainData file was found, quitting player!",
              std::string(PlayerInitEngineNoGraphics(KavriStr(m_Folder.Path().c_str())).c_str()));
    EXPECT_TRUE(log.Contains("No mainData file was found, quitting player!"));
}

namespace
{
// The clock is handed over as a plain function pointer, which cannot carry state, so its value
// lives here. It is not reset between cases: each one moves it on by 2.02 seconds.
double s_LoadedTimeClock = 0.0;
double ReadLoadedTimeClock() { return s_LoadedTimeClock; }

// The three stored settings of a time manager, in file order.
struct StoredTimeSettings
{
    // The struct is copied byte for byte into the stored data, so the order and types of these
    // members must match what the time manager reads.
    float fixedTimestep;
    float maximumAllowedTimestep;
    float timeScale;
};

struct LoadedTimeCase
{
    const char* name;
    StoredTimeSettings stored;
    StoredTimeSettings loaded;
    bool logged; // an error names the time scale
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
const float kDefaultMaximum = 1.0F / 3.0F;

// A step that is not finite becomes 0.02; a finite one is held to 0.0001 through 10. The maximum
// falls back to a third if not finite and is raised to at least the step, so step 50 with maximum
// 0.1 loads as 10 and 10. The scale falls back to 1 if not finite and is held to 0 through 100.
// Only a changed scale is logged.
const LoadedTimeCase kLoadedTimeCases[] = {
    {"step 0", {0.0F, kDefaultMaximum, 1.0F}, {0.0001F, kDefaultMaximum, 1.0F}, false},
    {"step NaN", {kNaN, kDefaultMaximum, 1.0F}, {0.02F, kDefaultMaximum, 1.0F}, false},
    {"step denormal", {1e-40F, kDefaultMaximum, 1.0F}, {0.0001F, kDefaultMaximum, 1.0F}, false},
    {"step negative", {-1.0F, kDefaultMaximum, 1.0F}, {0.0001F, kDefaultMaximum, 1.0F}, false},
    {"step infinite", {kInfinity, kDefaultMaximum, 1.0F}, {0.02F, kDefaultMaximum, 1.0F}, false},
    {"step above 10", {50.0F, 0.1F, 1.0F}, {10.0F, 10.0F, 1.0F}, false},
    {"maximum NaN", {0.02F, kNaN, 1.0F}, {0.02F, kDefaultMaximum, 1.0F}, false},
    {"maximum infinite", {0.02F, kInfinity, 1.0F}, {0.02F, kDefaultMaximum, 1.0F}, false},
    {"maximum below the step", {0.05F, 0.0F, 1.0F}, {0.05F, 0.05F, 1.0F}, false},
    {"scale NaN", {0.02F, kDefaultMaximum, kNaN}, {0.02F, kDefaultMaximum, 1.0F}, true},
    {"scale infinite", {0.02F, kDefaultMaximum, kInfinity}, {0.02F, kDefaultMaximum, 1.0F}, true},
    {"scale huge", {0.02F, kDefaultMaximum, 1e30F}, {0.02F, kDefaultMaximum, 100.0F}, true},
    {"scale negative", {0.02F, kDefaultMaximum, -5.0F}, {0.02F, kDefaultMaximum, 0.0F}, true},
    {"every value bent", {0.0F, kNaN, 1e30F}, {0.0001F, kDefaultMaximum, 100.0F}, true},
    {"sound values kept", {0.025F, 0.2F, 1.5F}, {0.025F, 0.2F, 1.5F}, false},
};
} // namespace

// "mainData" whose time manager stores settings no setter would take: the player loads it with
// the setters' checks applied, and the frames that follow end.
TEST_F(PreloadGlobalManagersTest, StoredTimeSettingsPassTheSettersChecksAndTheFrameEnds)
{
    int index = 0;
    for (const LoadedTimeCase& c : kLoadedTimeCases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, "mainData0", "mainData1" and so on, so none can read the
        // data of an earlier one.
        const std::string fileName = "mainData" + std::to_string(index++);
        {
            // The stored bytes are read into the source as a file's would be: no setter sees them.
            TimeManager* source = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            bytes.resize_uninitialized(sizeof(StoredTimeSettings));
            std::memcpy(bytes.data(), &c.stored, sizeof(StoredTimeSettings));
            ReadObjectFromArray(source, bytes);
            SerializedFileWriter writer;
            writer.AddObject(*source, 1);
            WriteFixture(writer, fileName);
            DestroySingleObject(source);
        }

        // The capture starts after the source has read the bent values, so what it holds comes
        // from the load and not from preparing the file.
        KavriTestSupport::LogCapture log;
        ASSERT_EQ("", std::string(PlayerLoadGlobalManagers(fileName.c_str()).c_str()));
        TimeManager* time = GetTimeManagerPtr();
        ASSERT_NE(nullptr, time);
        // A time manager made from code would hold defaults and could pass some cases by chance;
        // being persistent shows that it came from the file.
        ASSERT_TRUE(time->IsPersistent());
        EXPECT_FLOAT_EQ(c.loaded.fixedTimestep, time->GetFixedDeltaTime());
        EXPECT_FLOAT_EQ(c.loaded.maximumAllowedTimestep, time->GetMaximumDeltaTime());
        EXPECT_FLOAT_EQ(c.loaded.timeScale, time->GetTimeScale());
        // The inverse must follow the checked step, not the stored one: a stored 0 loads as
        // 0.0001, giving 10000 rather than infinity.
        EXPECT_FLOAT_EQ(1.0F / c.loaded.fixedTimestep, time->GetFixedTimeHolder().invDeltaTime);
        EXPECT_EQ(c.logged, log.Contains("time scale")) << log.Text();

        // A stall of two seconds after the first frames: the fixed-step loop ends within the
        // frame's bound, with the fixed clock at most one step behind the frame clock.
        time->SetClock(&ReadLoadedTimeClock);
        // The test clock is installed first, so the reset takes its starting point from it.
        time->ResetTime(true);
        // These are increments: the clock stands at 0, 0.02 and then 2.02 seconds past its value
        // at the start of the case.
        for (double seconds : {0.0, 0.02, 2.0})
        {
            s_LoadedTimeClock += seconds;
            time->Update();
            int steps = 0;
            // The count cap ends a loop that would otherwise run on, so that it shows up as a
            // failed check instead of a hung test.
            while (time->StepFixedTime() && steps <= 1000000)
                ++steps;
            EXPECT_LE(steps, time->GetMaximumFixedStepsPerFrame());
            // The factor of 1.001 leaves room for rounding between the float step and the double
            // clocks.
            EXPECT_LE(time->GetFrameTime() - time->GetFixedTime(), c.loaded.fixedTimestep * 1.001);
        }
        time->SetClock(nullptr);

        // The file's managers and those made from code are gone before the next case loads.
        UnloadFileObjects(fileName.c_str());
        DestroyObjectsMadeSinceSetUp();
        // The slots must be empty as well: a manager in its slot stands for a missing one, so a
        // stale pointer would be taken for a live manager by the next case.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
    }
}
