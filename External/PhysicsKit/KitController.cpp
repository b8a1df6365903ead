/*
 * Moves upright capsules through a scene by sweeps instead of simulating them. Each move bundles
 * its filter and its whole motion into one Sweep, which the legs of the move share while they
 * advance m_Position. The kinematic actor gets the result only at the end, so sweeps start from
 * m_Position and not from the actor's pose. Construction enters a controller in a shared list and
 * release takes it out; the filter and the hit reports use that list to tell another controller's
 * capsule from ordinary geometry.
 */
#include "External/PhysicsKit/KitController.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"

namespace PhysicsKit
{
namespace
{
// Kit capsules lie along X; a quarter turn about Z stands them up.
const Quat kUpright(0, 0, 0.70710677f, 0.70710677f);
// Bounds the work of one sideways leg where corners keep turning the motion; what is left after
// the fourth slide is dropped.
constexpr int kMaxSlides = 4;
// Lengths below this count as zero, which keeps the normalizing divisions away from a zero
// divisor.
constexpr float kTiny = 1e-5f;

Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 Scale(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// The live controllers, to tell their actors from others (a scene holds a handful).
std::vector<Controller*>& LiveControllers()
{
    // Built on first use, so it does not depend on the order in which other files' statics are
    // initialized.
    static std::vector<Controller*> controllers;
    return controllers;
}

// Passes the controller's own shapes and triggers; another controller is the controller
// filter's to judge, any other shape the host's query filter's.
class ControllerFilter : public QueryFilterCallback
{
public:
    ControllerFilter(const Controller& own, QueryFilterCallback* host, ControllerFilterCallback* controllers)
        : m_Own(own), m_Host(host), m_Controllers(controllers)
    {
    }
    QueryHitType preFilter(const FilterData& data, const Shape& shape, const RigidActor& actor) override
    {
        if (&actor == m_Own.getActor() || (shape.getFlags() & kShapeTrigger) != 0)
            return QueryHitType::kNone;
        // Without a controller filter two controllers block each other, and the host's filter is
        // still not asked.
        if (const Controller* other = Controller::FromActor(actor))
            return m_Controllers == nullptr || m_Controllers->filter(m_Own, *other) ? QueryHitType::kBlock
                                                                                    : QueryHitType::kNone;
        return m_Host != nullptr ? m_Host->preFilter(data, shape, actor) : QueryHitType::kBlock;
    }
    QueryHitType postFilter(const FilterData&, const QueryHit&) override { return QueryHitType::kBlock; }

private:
    const Controller& m_Own;
    QueryFilterCallback* m_Host;
    ControllerFilterCallback* m_Controllers;
};
} // namespace

Controller* Controller::FromActor(const RigidActor& actor)
{
    for (Controller* controller : LiveControllers())
        if (controller->m_Actor == &actor)
            return controller;
    return nullptr;
}

// Lives for one move. The direction and length are those of the whole displacement, so a hit
// report gives the motion asked for and not the leg that met the shape.
struct Controller::Sweep
{
    QueryFilterData filterData;
    ControllerFilter filter;
    Vec3 motionDirection;
    float motionLength = 0;
};

// An infinite slopeLimit or contactOffset would pass its range test alone, hence the isfinite
// checks. With the default sizes the step offset may be at most 1 + 2 * 0.5 = 2.
bool ControllerDesc::IsValid() const
{
    return IsWithinReach(position) && std::isfinite(radius) && radius > 0 && radius <= kMaxGeometrySize &&
           std::isfinite(height) && height > 0 && height <= kMaxGeometrySize && std::isfinite(slopeLimit) &&
           slopeLimit >= 0 && std::isfinite(stepOffset) && stepOffset >= 0 && stepOffset <= height + 2 * radius &&
           std::isfinite(contactOffset) && contactOffset > 0 && material != nullptr;
}

Controller* Controller::create(Scene& scene, const ControllerDesc& desc)
{
    if (!desc.IsValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "Controller::create: the descriptor is not valid");
        return nullptr;
    }
    return KitNew<Controller>("Controller", scene, desc);
}

// The descriptor must have passed IsValid, since its material is dereferenced. The actor stays
// unrotated and the shape's local pose stands the capsule up, so later pose updates need only a
// position. Moves still work when m_Shape is null, because sweeps build their own capsule from
// m_Desc.
Controller::Controller(Scene& scene, const ControllerDesc& desc) : m_Scene(&scene), m_Desc(desc)
{
    m_Position = desc.position;
    m_Actor = GetPhysics()->createRigidDynamic(Transform(m_Position));
    m_Actor->setRigidBodyFlag(kRigidBodyKinematic, true);
    m_Shape = m_Actor->createShape(Geometry::Capsule(desc.radius, desc.height * 0.5f), *desc.material,
                                   kShapeSimulation | kShapeSceneQuery);
    if (m_Shape != nullptr)
        m_Shape->setLocalPose(Transform(Vec3(), kUpright));
    scene.addActor(*m_Actor);
    LiveControllers().push_back(this);
}

void Controller::release()
{
    std::vector<Controller*>& live = LiveControllers();
    // Leaves the list while the actor still exists, so FromActor cannot match a released one. The
    // erase relies on this controller being listed, so release may run only once.
    live.erase(std::find(live.begin(), live.end(), this));
    m_Actor->release();
    KitDelete(this);
}

void Controller::setPosition(const Vec3& position)
{
    if (!IsWithinReach(position))
        return KIT_REPORT(kErrorInvalidParameter, "Controller::setPosition: not finite or a coordinate beyond 1e+08");
    m_Position = position;
    m_Actor->setGlobalPose(Transform(m_Position));
}

// The centre stays put: raising the height by 0.4 lowers the foot by 0.2 and lifts the top by as
// much.
void Controller::ApplySize()
{
    if (m_Shape != nullptr)
        m_Shape->setGeometry(Geometry::Capsule(m_Desc.radius, m_Desc.height * 0.5f));
}

void Controller::setRadius(float radius)
{
    if (!std::isfinite(radius) || radius <= 0 || radius > kMaxGeometrySize)
        return KIT_REPORT(kErrorInvalidParameter, "Controller::setRadius: %f is invalid", radius);
    m_Desc.radius = radius;
    ApplySize();
}

void Controller::setHeight(float height)
{
    if (!std::isfinite(height) || height <= 0 || height > kMaxGeometrySize)
        return KIT_REPORT(kErrorInvalidParameter, "Controller::setHeight: %f is invalid", height);
    m_Desc.height = height;
    ApplySize();
}

void Controller::setStepOffset(float offset)
{
    if (!std::isfinite(offset) || offset < 0)
        return KIT_REPORT(kErrorInvalidParameter, "Controller::setStepOffset: %f is invalid", offset);
    m_Desc.stepOffset = offset;
}

// With the foot at 0, a step offset of 0.5 and a skin of 0.1, a contact at 0.55 goes on to the
// slope tests and one at 0.65 fails at once. m_Position must already be the landed place, as the
// contact's outward direction is measured from it.
bool Controller::IsWalkable(const QueryHit& hit, float footBefore, Sweep& sweep) const
{
    // Ground met higher above the foot than the step offset is never stood on.
    if (hit.position.y - footBefore > m_Desc.stepOffset + m_Desc.contactOffset)
        return false;
    if (hit.normal.y >= m_Desc.slopeLimit)
        return true;
    // On an edge the contact normal leans towards the capsule's centre: the surface under the
    // contact point tells (a short ray down, a little beyond the point).
    Vec3 outwards(hit.position.x - m_Position.x, 0, hit.position.z - m_Position.z);
    float length = Length(outwards);
    // Shifts the ray 0.01 away from the capsule's axis, past the edge and over the ledge. A
    // contact straight below the centre has no outward direction and gets no shift.
    Vec3 nudge = length > kTiny ? Scale(outwards, 0.01f / length) : Vec3();
    // The ray runs from 0.05 above the contact to 0.05 below it; finding nothing there counts as
    // not walkable.
    Vec3 origin = Add(Add(hit.position, nudge), Vec3(0, 0.05f, 0));
    HitCallback below(nullptr, 0);
    QueryFilterData data = sweep.filterData;
    data.flags |= kQueryPrefilter;
    if (!m_Scene->raycast(origin, Vec3(0, -1, 0), 0.1f, below, kHitPosition | kHitNormal | kHitDistance, data,
                          &sweep.filter) ||
        !below.hasBlock)
        return false;
    return below.block.normal.y >= m_Desc.slopeLimit;
}

// Looks ahead without moving. The sweep is longer than the distance by the skin, so callers must
// subtract contactOffset from hit.distance: for a distance of 0.3 and a skin of 0.1 it covers 0.4,
// and a hit at 0.25 leaves 0.15 to travel.
bool Controller::SweepOnce(const Vec3& direction, float distance, QueryHit& hit, Sweep& sweep) const
{
    HitCallback hits(nullptr, 0);
    Geometry capsule = Geometry::Capsule(m_Desc.radius, m_Desc.height * 0.5f);
    QueryFilterData data = sweep.filterData;
    data.flags |= kQueryPrefilter;
    bool found = m_Scene->sweep(capsule, Transform(m_Position, kUpright), direction, distance + m_Desc.contactOffset,
                                hits, kHitPosition | kHitNormal | kHitDistance, data, &sweep.filter);
    if (!found || !hits.hasBlock)
        return false;
    hit = hits.block;
    // Going up, a shape the capsule already touches is beside or below it (a step's face after
    // the last move grazed past its edge): it does not stop the lift.
    if (hit.distance <= 0 && direction.y > 0.99f)
        return false;
    // Reports go out in mid-move: getPosition still gives the place before this leg's travel, and
    // the actor has its old pose. One move can report the same shape more than once, as each leg
    // sweeps anew.
    Controller* other = hit.actor != nullptr ? FromActor(*hit.actor) : nullptr;
    if (m_Desc.reportCallback != nullptr && other != nullptr)
    {
        ControllersHit report;
        report.controller = const_cast<Controller*>(this);
        report.other = other;
        report.worldPos = hit.position;
        report.worldNormal = hit.normal;
        report.dir = sweep.motionDirection;
        report.length = sweep.motionLength;
        m_Desc.reportCallback->onControllerHit(report);
    }
    else if (m_Desc.reportCallback != nullptr)
    {
        ControllerShapeHit report;
        report.controller = const_cast<Controller*>(this);
        report.shape = hit.shape;
        report.worldPos = hit.position;
        report.worldNormal = hit.normal;
        report.dir = sweep.motionDirection;
        report.length = sweep.motionLength;
        m_Desc.reportCallback->onShapeHit(report);
    }
    return true;
}

// Example with a skin of 0.1: motion (1, 0, 0) meets a wall at 0.5 with normal (-0.6, 0, 0.8). The
// capsule travels 0.4, the rest (0.6, 0, 0) loses its part along the normal, and the next slide
// goes on with (0.384, 0, 0.288).
uint32_t Controller::SlideAlong(Vec3 motion, bool sideways, Sweep& sweep)
{
    uint32_t flags = 0;
    for (int slide = 0; slide < kMaxSlides; ++slide)
    {
        float length = Length(motion);
        if (length < kTiny)
            break;
        Vec3 direction = Scale(motion, 1.0f / length);
        QueryHit hit;
        if (!SweepOnce(direction, length, hit, sweep))
        {
            m_Position = Add(m_Position, motion);
            break;
        }
        // Stop the skin short of what was hit, then slide the rest along it.
        float travel = std::max(0.0f, std::min(length, hit.distance - m_Desc.contactOffset));
        // The travel is clamped at zero, so a hit already inside the skin holds the capsule in
        // place and does not push it back.
        m_Position = Add(m_Position, Scale(direction, travel));
        Vec3 normal = hit.normal;
        if (sideways)
        {
            flags |= kControllerCollisionSides;
            // Ground too steep to walk on acts as a wall: no sliding up it.
            if (normal.y < m_Desc.slopeLimit)
            {
                // With a limit of 0.707 a normal of (-0.8, 0.6, 0) becomes (-1, 0, 0). A ceiling's
                // normal, straight down, has no horizontal part to slide along and ends the leg.
                normal.y = 0;
                float n = Length(normal);
                if (n < kTiny)
                    break;
                normal = Scale(normal, 1.0f / n);
            }
        }
        else
        {
            // A vertical leg ends at its first hit, without sliding off it.
            flags |= direction.y > 0 ? kControllerCollisionUp : kControllerCollisionDown;
            break;
        }
        Vec3 rest = Scale(direction, length - travel);
        rest = Add(rest, Scale(normal, -Dot(rest, normal)));
        // Nothing is left along the direction after a head-on hit.
        if (Dot(rest, direction) <= 0)
            break;
        motion = rest;
    }
    return flags;
}

uint32_t Controller::move(const Vec3& displacement, float minDistance, float elapsedTime,
                          const QueryFilterData& filterData, QueryFilterCallback* filter,
                          ControllerFilterCallback* controllerFilter)
{
    (void)elapsedTime;
    if (!IsFinite(displacement) || !IsWithinReach(Add(m_Position, displacement)))
    {
        KIT_REPORT(kErrorInvalidParameter,
                   "Controller::move: the displacement is not finite or leads beyond a coordinate of 1e+08");
        return 0;
    }
    float total = Length(displacement);
    // A displacement this short is dropped, not saved up for the next move; a negative minDistance
    // counts as zero.
    if (total < std::max(minDistance, 0.0f) || total < kTiny)
        return 0;
    Sweep sweep{filterData, ControllerFilter(*this, filter, controllerFilter), Scale(displacement, 1.0f / total),
                total};
    uint32_t flags = 0;
    Vec3 sideways(displacement.x, 0, displacement.z);
    bool movesSideways = Length(sideways) > kTiny;

    // Up: what the motion asks, and the step offset when it goes sideways.
    float lift = movesSideways ? m_Desc.stepOffset : 0.0f;
    // Displacement (0.2, -0.1, 0) with a step offset of 0.5 goes up 0.5 and later down 0.5 + 0.1 =
    // 0.6.
    float up = std::max(displacement.y, 0.0f) + lift;
    Vec3 before = m_Position;
    if (up > 0)
    {
        flags |= SlideAlong(Vec3(0, up, 0), false, sweep);
        // Keeps only the part of the climb that the motion did not ask for. If 0.3 was asked, the
        // step offset is 0.5 and a ceiling stops the capsule after 0.6, the lift is 0.3, and going
        // down by it leaves the 0.3 asked for.
        lift = std::max(0.0f, std::min(lift, m_Position.y - before.y - std::max(displacement.y, 0.0f)));
    }
    if (movesSideways)
        flags |= SlideAlong(sideways, true, sweep);

    // Down: back by the lift and on by what the motion asks.
    float down = lift + std::max(-displacement.y, 0.0f);
    // Skipped for a purely upward move, which therefore never reports ground.
    if (down > 0)
    {
        QueryHit hit;
        Vec3 direction(0, -1, 0);
        bool landed = SweepOnce(direction, down, hit, sweep);
        float travel = landed ? std::max(0.0f, std::min(down, hit.distance - m_Desc.contactOffset)) : down;
        m_Position = Add(m_Position, Scale(direction, travel));
        if (landed)
        {
            // The capsule's lowest point at the start, raised by the upward motion asked for, so
            // that a jump does not use up the step offset.
            float footBefore = before.y - m_Desc.height * 0.5f - m_Desc.radius + std::max(displacement.y, 0.0f);
            bool walkable = IsWalkable(hit, footBefore, sweep);
            // Climbing onto ground too steep to walk: the sideways part is taken back.
            if (!walkable && movesSideways && m_Position.y > before.y + kTiny)
            {
                // This undoes the upward part as well; only a downward part is then repeated from
                // the starting place.
                m_Position = before;
                flags |= kControllerCollisionSides;
                Vec3 rest(0, std::min(displacement.y, 0.0f), 0);
                if (rest.y < 0)
                    flags |= SlideAlong(rest, false, sweep);
            }
            else
            {
                // Also set on ground too steep to walk when the move did not climb, so this flag
                // alone does not mean walkable ground.
                flags |= kControllerCollisionDown;
            }
        }
    }
    m_Actor->setGlobalPose(Transform(m_Position));
    return flags;
}
} // namespace PhysicsKit
