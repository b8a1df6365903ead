// The project's navigation areas: defaults, names looked up exactly (with the old name of area 0),
// indices out of range refused, and stored areas read back (area 0 "Default" renamed, a stored
// count other than 32 changing only the stored ones).
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

using namespace NavTest;

namespace
{
// Areas as older data stored them: fewer records, area 0 under its old name.
struct StoredAreas
{
    std::vector<NavMeshAreaData> areas;

    static const char* GetTypeString() { return "NavMeshAreas"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(areas, "areas", kMetaStoredHint);
    }
};

class NavMeshAreasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureNavigationClassesRegistered();
        m_Areas = static_cast<NavMeshAreas*>(Object::Produce(ClassID(NavMeshAreas)));
    }
    void TearDown() override { DestroySingleObject(m_Areas); }
    NavMeshAreas* m_Areas = nullptr;
};
} // namespace

TEST_F(NavMeshAreasTest, NamesAreFoundExactly)
{
    struct Case
    {
        const char* name;
        int area;
        bool warns;
    };
    const Case cases[] = {
        {"Walkable", 0, false}, {"Not Walkable", 1, false}, {"Jump", 2, false},
        {"jump", -1, false},    {"Default", 0, true},       {"", 3, false},
    };
    for (const Case& c : cases)
    {
        TransferTest::LogCapture log;
        EXPECT_EQ(m_Areas->GetAreaFromName(c.name), c.area) << c.name;
        EXPECT_EQ(log.Contains("The area name 'Default' is obsolete, please use 'Walkable' instead."), c.warns)
            << c.name;
    }
    EXPECT_EQ(m_Areas->GetAreaCost(2), 2.0f);
    EXPECT_EQ(m_Areas->GetAreaCost(31), 1.0f);
}

TEST_F(NavMeshAreasTest, IndicesPastTheAreasAreRefused)
{
    TransferTest::LogCapture log;
    m_Areas->SetAreaCost(40, 1.0f);
    EXPECT_EQ(m_Areas->GetAreaCost(32), 0.0f);
    EXPECT_TRUE(log.Contains("Index out of bounds")) << log.GetText();
    m_Areas->SetAreaCost(5, 7.5f);
    EXPECT_EQ(m_Areas->GetAreaCost(5), 7.5f);
}

TEST_F(NavMeshAreasTest, StoredAreasComeBackWithArea0Renamed)
{
    StoredAreas stored;
    stored.areas.push_back(NavMeshAreaData{"Default", 1.5f});
    stored.areas.push_back(NavMeshAreaData{"Water", 4.0f});
    TransferTest::ReadStoredThroughTypeTree(stored, *m_Areas);
    EXPECT_STREQ(m_Areas->GetArea(0).name.c_str(), "Walkable");
    EXPECT_EQ(m_Areas->GetAreaCost(0), 1.5f);
    EXPECT_EQ(m_Areas->GetAreaFromName("Water"), 1);
    EXPECT_EQ(m_Areas->GetAreaCost(2), 2.0f) << "areas not stored keep their values";
}
