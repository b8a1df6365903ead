#pragma once
// Pair filtering and the reports of a step. The scene asks its filter shader about every pair of
// simulation shapes (and every trigger against a simulation shape) before they touch, and about
// suppressed pairs again while they stay suppressed, so a changed answer takes effect in the next
// step. The simulation event callback receives, while the host fetches a step's results, the
// shape pairs that started, kept or stopped touching and the trigger pairs found and lost.
#include <cstdint>
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class RigidActor;
class Shape;
class Joint;

// Bits of the filter object attributes given to the shader.
enum FilterObjectFlag : uint32_t
{
    kFilterObjectTrigger = 0x20,
};

// What the shader answers: keep the pair (0), suppress it for now (asked again later), or kill it.
enum FilterFlag : uint32_t
{
    kFilterDefault = 0,
    kFilterKill = 1,
    kFilterSuppress = 2,
};

// Pair flags the shader fills for a kept pair.
enum PairFlag : uint32_t
{
    kPairSolveContact = 0x1,
    kPairModifyContacts = 0x2,
    kPairNotifyTouchFound = 0x4,
    kPairNotifyTouchPersists = 0x8,
    kPairNotifyTouchLost = 0x10,
    kPairNotifyContactPoints = 0x200,
    kPairDetectDiscreteContact = 0x400,
    kPairDetectCcdContact = 0x800,
};

using FilterShader = uint32_t (*)(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1,
                                  uint32_t& pairFlags, const void* constantBlock, uint32_t constantBlockSize);

// A step reports at most this many contact points per shape pair.
constexpr uint32_t kMaxReportedContactPoints = 16;

struct ContactPairHeader
{
    RigidActor* actors[2] = {nullptr, nullptr};
    // Each actor's linear velocity when the step that reports the pair began (zero for a static
    // actor): the velocity at impact for a touch found in that step, before the solver resolved it.
    Vec3 linearVelocitiesBeforeStep[2];
};

struct ContactPairPoint
{
    Vec3 position;
    Vec3 normal; // points from shape 1 towards shape 0
    float separation = 0;
};

struct ContactPair
{
    Shape* shapes[2] = {nullptr, nullptr};
    uint32_t events = 0; // kPairNotifyTouchFound, kPairNotifyTouchPersists, kPairNotifyTouchLost
    uint32_t contactCount = 0;
    const ContactPairPoint* points = nullptr; // contactCount of them, valid during the report
};

struct TriggerPair
{
    Shape* triggerShape = nullptr;
    Shape* otherShape = nullptr;
    uint32_t status = 0; // kPairNotifyTouchFound or kPairNotifyTouchLost
};

class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(const TriggerPair* pairs, uint32_t count) = 0;
    // The joints that broke in the step, each reported once.
    virtual void onConstraintBreak(Joint* const* joints, uint32_t count)
    {
        (void)joints;
        (void)count;
    }
};
} // namespace PhysicsKit
