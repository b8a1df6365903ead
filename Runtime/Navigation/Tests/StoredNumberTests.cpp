// Loaded agents, obstacles and off-mesh links whose numbers no path search or crowd step can
// use (not finite, a base offset or obstacle size beyond 1e6): each takes its default or nearest
// usable value with one warning naming the object and the field, before the ranges clamp.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

namespace
{
// A value no default or case uses, found again in the written bytes.
constexpr float kMarker = 1234.5f;

template<class T> struct StoredCase
{
    const char* field;
    std::function<void(T&, float)> mark;
    std::function<float(const T&)> read;
    float stored, loaded;
};

// Each case: an object whose field holds the marker is written, the marker replaced by the
// stored value, the bytes read into a fresh object and checked as the loader checks it.
template<class T> void ExpectLoadedAsCases(const std::vector<StoredCase<T>>& cases)
{
    NavTest::EnsureNavigationClassesRegistered();
    for (const StoredCase<T>& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.stored));
        T* source = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        T* copy = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        source->Reset();
        c.mark(*source, kMarker);
        dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source);
        ASSERT_TRUE(TransferTest::ReplaceStoredFloat(bytes, kMarker, c.stored));
        TransferTest::ReadValue<false>(bytes, *copy);
        TransferTest::LogCapture log;
        copy->CheckConsistency();
        EXPECT_EQ(1, log.Count("the stored ")) << log.Text();
        EXPECT_TRUE(log.Contains(std::string(T::GetClassStringStatic()) + " '")) << log.Text();
        EXPECT_TRUE(log.Contains(std::string("the stored ") + c.field + " (")) << log.Text();
        EXPECT_EQ(c.loaded, c.read(*copy));
        log.Clear();
        copy->CheckConsistency();
        EXPECT_EQ("", log.Text()) << "a replaced value is usable";
        DestroySingleObject(source);
        DestroySingleObject(copy);
    }
}

TEST(NavigationStoredNumbers, AgentValuesNoCrowdCanUseTakeTheirDefaults)
{
    using A = NavMeshAgent;
    ExpectLoadedAsCases<A>({
        {"speed", &A::SetSpeed, &A::GetSpeed, NAN, 3.5f},
        {"acceleration", &A::SetAcceleration, &A::GetAcceleration, INFINITY, 8.0f},
        {"angularSpeed", &A::SetAngularSpeed, &A::GetAngularSpeed, -INFINITY, 120.0f},
        {"stoppingDistance", &A::SetStoppingDistance, &A::GetStoppingDistance, NAN, 0.0f},
        {"height", &A::SetHeight, &A::GetHeight, INFINITY, 2.0f},
        {"radius", &A::SetRadius, &A::GetRadius, NAN, 0.5f},
        {"baseOffset", &A::SetBaseOffset, &A::GetBaseOffset, NAN, 0.0f},
        {"baseOffset", &A::SetBaseOffset, &A::GetBaseOffset, 1e30f, 1e6f},
        {"baseOffset", &A::SetBaseOffset, &A::GetBaseOffset, -3.4e38f, -1e6f},
    });
}

TEST(NavigationStoredNumbers, ObstacleAndLinkValuesTakeTheirDefaults)
{
    using O = NavMeshObstacle;
    ExpectLoadedAsCases<O>({
        {"center.y", [](O& o, float v) { o.SetCenter(Vector3f(0, v, 0)); }, [](const O& o) { return o.GetCenter().y; },
         NAN, 0.0f},
        {"extents.x", [](O& o, float v) { o.SetSize(Vector3f(2 * v, 2, 1)); },
         [](const O& o) { return o.GetExtents().x; }, INFINITY, 0.5f},
        {"extents.y", [](O& o, float v) { o.SetSize(Vector3f(1, 2 * v, 1)); },
         [](const O& o) { return o.GetExtents().y; }, 3.4e38f, 1.0f},
        {"moveThreshold", &O::SetMoveThreshold, &O::GetMoveThreshold, NAN, 0.1f},
        {"timeToStationary", &O::SetTimeToStationary, &O::GetTimeToStationary, -INFINITY, 0.5f},
    });
    ExpectLoadedAsCases<OffMeshLink>({
        {"costOverride", &OffMeshLink::SetCostOverride, &OffMeshLink::GetCostOverride, NAN, -1.0f},
        {"costOverride", &OffMeshLink::SetCostOverride, &OffMeshLink::GetCostOverride, INFINITY, -1.0f},
    });
}

TEST(NavigationStoredNumbers, UsableValuesLoadSilentlyAndNegativesAreStillRaised)
{
    using A = NavMeshAgent;
    NavTest::EnsureNavigationClassesRegistered();
    A* source = static_cast<A*>(Object::Produce(ClassID(NavMeshAgent)));
    A* copy = static_cast<A*>(Object::Produce(ClassID(NavMeshAgent)));
    source->Reset();
    source->SetBaseOffset(-2.5f);
    source->SetSpeed(kMarker);
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source);
    ASSERT_TRUE(TransferTest::ReplaceStoredFloat(bytes, kMarker, -4.0f));
    TransferTest::ReadValue<false>(bytes, *copy);
    TransferTest::LogCapture log;
    copy->CheckConsistency();
    EXPECT_EQ("", log.Text());
    EXPECT_EQ(0.0f, copy->GetSpeed()) << "a negative speed is raised to 0 as before";
    EXPECT_EQ(-2.5f, copy->GetBaseOffset());
    DestroySingleObject(source);
    DestroySingleObject(copy);
}
} // namespace
