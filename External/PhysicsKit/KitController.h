#pragma once
// A character controller of the kit's own: an upright capsule on a kinematic actor that moves
// only when asked, by sweeps through the scene. A move goes up (with the step offset when it
// goes sideways), then sideways sliding along what it meets, then down by what it went up and
// what the motion asks. Ground steeper than the slope limit is not climbed: a sideways move
// that would end on it is taken back. Triggers are passed through.
#include <cstdint>
#include "External/PhysicsKit/KitQuery.h"
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class Material;
class RigidDynamic;
class Scene;
class Shape;
class Controller;

enum ControllerCollisionFlag : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    Vec3 worldPos;
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0;
};

// A moving controller meeting another controller.
struct ControllersHit
{
    Controller* controller = nullptr; // the one that moved
    Controller* other = nullptr;      // the one it met
    Vec3 worldPos;
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0;
};

class ControllerHitReport
{
public:
    virtual ~ControllerHitReport() = default;
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
};

// Decides whether two controllers block each other; asked instead of the query filter when a
// move meets another controller's capsule.
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    virtual bool filter(const Controller& a, const Controller& b) = 0;
};

struct ControllerDesc
{
    Vec3 position;              // the capsule's centre
    float radius = 0.5f;        // > 0
    float height = 1;           // the cylinder between the caps, > 0
    float slopeLimit = 0.707f;  // cosine of the steepest walkable slope, >= 0
    float stepOffset = 0.5f;    // >= 0, at most height + 2 radius
    float contactOffset = 0.1f; // the skin kept between the capsule and what it touches, > 0
    Material* material = nullptr;
    ControllerHitReport* reportCallback = nullptr;
    void* userData = nullptr;
    bool IsValid() const;
};

class Controller
{
public:
    // Null (reported) for a descriptor that is not valid.
    static Controller* create(Scene& scene, const ControllerDesc& desc);
    // Moves by the displacement; gives the collision flags. Shapes the filter ignores (and the
    // controller's own) are passed through; another controller's capsule blocks unless the
    // controller filter says the two do not collide. Either filter may be null (everything blocks).
    uint32_t move(const Vec3& displacement, float minDistance, float elapsedTime, const QueryFilterData& filterData,
                  QueryFilterCallback* filter, ControllerFilterCallback* controllerFilter = nullptr);
    // The controller whose actor this is; null for any other actor.
    static Controller* FromActor(const RigidActor& actor);
    Vec3 getPosition() const { return m_Position; }
    // Places the capsule's centre without sweeping (refused when not finite).
    void setPosition(const Vec3& position);
    void setRadius(float radius);
    void setHeight(float height);
    void setStepOffset(float offset);
    float getRadius() const { return m_Desc.radius; }
    float getHeight() const { return m_Desc.height; }
    float getStepOffset() const { return m_Desc.stepOffset; }
    RigidDynamic* getActor() const { return m_Actor; }
    Shape* getShape() const { return m_Shape; }
    void* getUserData() const { return m_Desc.userData; }
    void setUserData(void* userData) { m_Desc.userData = userData; }
    // Drops nothing: the kit keeps no cache between moves.
    void invalidateCache() {}
    void release();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    Controller(Scene& scene, const ControllerDesc& desc);
    ~Controller() = default;
    struct Sweep;
    // Moves along the direction as far as nothing blocks, sliding up to a few times; gives the
    // flags of what it met.
    uint32_t SlideAlong(Vec3 motion, bool sideways, Sweep& sweep);
    bool SweepOnce(const Vec3& direction, float distance, QueryHit& hit, Sweep& sweep) const;
    // Whether the ground met by a downward sweep may be stood on, given the capsule's lowest point
    // as the move began.
    bool IsWalkable(const QueryHit& hit, float footBefore, Sweep& sweep) const;
    void ApplySize();

    Scene* m_Scene;
    ControllerDesc m_Desc;
    RigidDynamic* m_Actor = nullptr;
    Shape* m_Shape = nullptr;
    Vec3 m_Position;
};
} // namespace PhysicsKit
