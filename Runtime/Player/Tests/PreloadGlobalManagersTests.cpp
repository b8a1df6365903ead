// Reading the global managers of "mainData" into the manager context, and the player's loading
// services built on the persistent manager (dropping a file's objects, the start-up refusal).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Serialization/PersistentManager/GlobalManagerLoading.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class PreloadGlobalManagersTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        InitializeManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            m_SavedSlots[slot] = GetManagerPtrFromContext(slot);
            SetManagerPtrInContext(slot, nullptr);
        }
        dynamic_array<int> existing(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Object), &existing);
        m_Existing.insert(existing.begin(), existing.end());
    }
    void TearDown() override
    {
        dynamic_array<int> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Object), &live);
        for (int id : live)
        {
            if (m_Existing.count(id) == 0)
                DestroySingleObject(Object::IDToPointer(id));
        }
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, m_SavedSlots[slot]);
        PersistentManagerTest::TearDown();
    }

    // Writes "mainData" with one manager of each class, at path IDs 1, 2, ...
    void WriteMainData(std::initializer_list<int> classIDs)
    {
        SerializedFileWriter writer;
        int64_t pathID = 1;
        for (int classID : classIDs)
        {
            Object* manager = Object::Produce(classID);
            m_SourceObjects.push_back(manager->GetInstanceID());
            writer.AddObject(*manager, pathID++);
        }
        WriteFixture(writer, "mainData");
        // The sources are gone before loading, as in a real player.
        for (int id : m_SourceObjects)
            DestroySingleObject(Object::IDToPointer(id));
        m_SourceObjects.clear();
    }

    Object* m_SavedSlots[ManagerContext::kManagerCount] = {};
    std::set<int> m_Existing;
};

const std::initializer_list<int> kSettingsManagers = {
    ClassID(PlayerSettings),   ClassID(InputManager),    ClassID(BuildSettings),
    ClassID(GraphicsSettings), ClassID(QualitySettings), ClassID(RuntimeInitializeOnLoadManager)};
} // namespace

TEST_F(PreloadGlobalManagersTest, PreloadsTheSettingsManagersInOrder)
{
    WriteMainData(kSettingsManagers);
    EXPECT_EQ("", std::string(PreloadGlobalManagerSettings("mainData").c_str()));
    const int slots[] = {ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
                         ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
                         ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager};
    for (int slot : slots)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(nullptr, manager) << GetManagerContextSlotName(slot);
        EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[slot], manager->GetClassID());
        EXPECT_TRUE(manager->IsPersistent());
    }
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TEST_F(PreloadGlobalManagersTest, PreloadFailsAtTheFirstMissingSettingsManager)
{
    WriteMainData({ClassID(PlayerSettings), ClassID(InputManager), ClassID(BuildSettings), ClassID(GraphicsSettings),
                   ClassID(RuntimeInitializeOnLoadManager)});
    EXPECT_EQ("Could..... not preload global game manager #11   i=4",
              std::string(PreloadGlobalManagerSettings("mainData").c_str()));
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kQualitySettings));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
}

TEST_F(PreloadGlobalManagersTest, DuplicatedGlobalManagersFailTheGlobalManagerLoad)
{
    // No data file: every global manager is made from code, then validated.
    Object::Produce(ClassID(TimeManager));
    Object::Produce(ClassID(TimeManager));
    const KavriStr result = PlayerLoadGlobalManagers("no-such-data-file");
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TimeManager\n", std::string(result.c_str()));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
    Object* quality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    ASSERT_NE(nullptr, quality);
    EXPECT_STREQ("QualitySettings", quality->GetName());
    for (int slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot));
}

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
        EXPECT_STREQ(GetManagerContextSlotName(slot), manager->GetName());
    }
    // From the file: persistent. Made from code: run-time objects.
    EXPECT_TRUE(GetManagerPtrFromContext(ManagerContext::kTimeManager)->IsPersistent());
    EXPECT_FALSE(GetManagerPtrFromContext(ManagerContext::kAudioManager)->IsPersistent());
    EXPECT_EQ(0, Object::FindObjectsOfType(ClassID(RenderSettings), static_cast<dynamic_array<Object*>*>(nullptr)));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

TEST_F(PreloadGlobalManagersTest, UnloadFileObjectsDestroysAFilesObjectsAndForgetsItsMappings)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(2), 2);
    WriteFixture(writer, "bundle.assets");
    int first, second;
    {
        PersistentManagerAutoLock lock(Manager());
        first = Manager().GetInstanceIDFromPathAndFileID("bundle.assets", 1);
        second = Manager().GetInstanceIDFromPathAndFileID("bundle.assets", 2);
    }
    ASSERT_NE(nullptr, PPtrToObject(first));

    UnloadFileObjects("bundle.assets");
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
    EXPECT_EQ(nullptr, Object::IDToPointer(second));
    SerializedObjectIdentifier identifier;
    PersistentManagerAutoLock lock(Manager());
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(first, identifier));
}

TEST_F(PreloadGlobalManagersTest, PlayerRefusesToStartWithoutMainData)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("No mainData file was found, quitting player!",
              std::string(PlayerInitEngineNoGraphics(KavriStr(m_Folder.Path().c_str())).c_str()));
    EXPECT_TRUE(log.Contains("No mainData file was found, quitting player!"));
}
