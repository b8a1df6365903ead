// The step's reports: after the library has stepped, the manifolds give the shape pairs that
// touched in the step and the trigger shapes' overlap tests give the trigger pairs; both are
// compared with the previous step's to find what started, persisted and stopped, and are handed
// to the scene's simulation event callback when the host fetches the results. A pair touches
// after the step while one of its contact points is still within the manifold's breaking
// threshold where the bodies now are; a pair that touched in the step and is apart by its end
// reports found and lost at once. Pairs are named and reported in the order of their shapes'
// creation, so the messages come in the same order from run to run.
#include <algorithm>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitSceneShapes.h"
#include "External/PhysicsKit/KitShape.h"
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace PhysicsKit
{
namespace
{
// Shapes in the order of their creation.
bool MadeBefore(const Shape* a, const Shape* b) { return a->GetSerial() < b->GetSerial(); }

// A touching pair of shapes, the first the one made first.
struct TouchingPair
{
    Shape* shapes[2];
    uint32_t pairFlags;
    uint32_t firstPoint;
    uint32_t pointCount;
    bool touchingAfter; // a point still touches where the bodies are at the end of the step
    bool operator<(const TouchingPair& other) const
    {
        return shapes[0] != other.shapes[0] ? MadeBefore(shapes[0], other.shapes[0])
                                            : MadeBefore(shapes[1], other.shapes[1]);
    }
    bool SameShapes(const TouchingPair& other) const
    {
        return shapes[0] == other.shapes[0] && shapes[1] == other.shapes[1];
    }
};

struct ReportedContact
{
    TouchingPair pair;
    uint32_t events;
};

Shape* ShapeOfPoint(const btCollisionObject* object, int childIndex)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound())
    {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return static_cast<Shape*>(shape->getUserPointer());
}

// Whether the point still holds the bodies together where they are now: the library's own test
// when it refreshes a manifold (within the breaking threshold along the normal and across it),
// without changing the manifold.
bool PointStillTouches(const btPersistentManifold& manifold, const btManifoldPoint& point)
{
    const btVector3 onA = manifold.getBody0()->getWorldTransform() * point.m_localPointA;
    const btVector3 onB = manifold.getBody1()->getWorldTransform() * point.m_localPointB;
    const btScalar threshold = manifold.getContactBreakingThreshold();
    const btScalar distance = (onA - onB).dot(point.m_normalWorldOnB);
    if (distance > threshold)
        return false;
    const btVector3 projected = onA - point.m_normalWorldOnB * distance;
    return (onB - projected).length2() <= threshold * threshold;
}

bool ChildShapesMayTouch(const btCollisionShape* first, const btCollisionShape* second)
{
    auto* a = static_cast<const Shape*>(first->getUserPointer());
    auto* b = static_cast<const Shape*>(second->getUserPointer());
    if (a == nullptr || b == nullptr || a->getActor()->getScene() == nullptr)
        return true;
    uint32_t pairFlags = 0;
    return a->getActor()->getScene()->RunFilterShader(*a, *b, pairFlags) == kFilterDefault;
}

// Trigger overlaps: every simulation shape of another actor that touches the trigger.
struct TriggerOverlapCallback : ShapeContactCallback
{
    TriggerOverlapCallback(const Scene& scene, Shape& trigger, KitArray<TriggerPair>& found)
        : m_Scene(scene), m_Trigger(trigger), m_Found(found)
    {
    }
    bool TakesShape(const btCollisionObject& shapeObject) const override
    {
        auto* other = static_cast<const Shape*>(shapeObject.getUserPointer());
        if (other == nullptr || other->getActor() == m_Trigger.getActor() ||
            (other->getFlags() & kShapeSimulation) == 0)
            return false;
        bool bothStatic = other->getActor()->getType() == ActorType::kRigidStatic &&
                          m_Trigger.getActor()->getType() == ActorType::kRigidStatic;
        uint32_t pairFlags = 0;
        return !bothStatic && m_Scene.RunFilterShader(m_Trigger, *other, pairFlags) == kFilterDefault;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int) override
    {
        const btCollisionObject* object = wrapper0->getCollisionObject() == m_Trigger.GetQueryObject()
                                              ? wrapper1->getCollisionObject()
                                              : wrapper0->getCollisionObject();
        auto* other = static_cast<Shape*>(object->getUserPointer());
        if (point.getDistance() > 0 || other == m_Last)
            return 0;
        m_Last = other;
        TriggerPair pair;
        pair.triggerShape = &m_Trigger;
        pair.otherShape = other;
        m_Found.push_back(pair);
        return 0;
    }
    const Scene& m_Scene;
    Shape& m_Trigger;
    KitArray<TriggerPair>& m_Found;
    Shape* m_Last = nullptr;
};

bool TriggerPairLess(const TriggerPair& a, const TriggerPair& b)
{
    return a.triggerShape != b.triggerShape ? MadeBefore(a.triggerShape, b.triggerShape)
                                            : MadeBefore(a.otherShape, b.otherShape);
}
} // namespace

struct SceneReports
{
    KitArray<TouchingPair> touching;      // the pairs touching after the last step, sorted
    KitArray<TouchingPair> current;       // this step's, being gathered
    KitArray<ContactPairPoint> points;    // this step's contact points
    KitArray<ReportedContact> contacts;   // what the next fetch reports
    KitArray<TriggerPair> triggering;     // the trigger pairs overlapping after the last step, sorted
    KitArray<TriggerPair> triggerCurrent; // this step's
    KitArray<TriggerPair> triggerEvents;  // what the next fetch reports
};

SceneReports* CreateSceneReports() { return KitNew<SceneReports>("SceneReports"); }
void DestroySceneReports(SceneReports* reports) { KitDelete(reports); }

void InstallChildPairFilter()
{
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
}

void RemoveChildPairFilter()
{
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
}

void Scene::ForgetShape(const Shape& shape)
{
    SceneReports& r = *m_Reports;
    auto touches = [&shape](const TouchingPair& p) { return p.shapes[0] == &shape || p.shapes[1] == &shape; };
    r.touching.erase(std::remove_if(r.touching.begin(), r.touching.end(), touches), r.touching.end());
    auto contactTouches = [&touches](const ReportedContact& c) { return touches(c.pair); };
    r.contacts.erase(std::remove_if(r.contacts.begin(), r.contacts.end(), contactTouches), r.contacts.end());
    auto triggers = [&shape](const TriggerPair& p) { return p.triggerShape == &shape || p.otherShape == &shape; };
    r.triggering.erase(std::remove_if(r.triggering.begin(), r.triggering.end(), triggers), r.triggering.end());
    r.triggerEvents.erase(std::remove_if(r.triggerEvents.begin(), r.triggerEvents.end(), triggers),
                          r.triggerEvents.end());
}

void Scene::GatherReports()
{
    SceneReports& r = *m_Reports;
    r.current.clear();
    r.points.clear();
    r.contacts.clear();
    btDispatcher& dispatcher = *getLibraryWorld()->getDispatcher();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            Shape* a = ShapeOfPoint(manifold->getBody0(), point.m_index0);
            Shape* b = ShapeOfPoint(manifold->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr)
                continue;
            bool swap = MadeBefore(b, a);
            TouchingPair key{{swap ? b : a, swap ? a : b}, 0, 0, 0, false};
            if (r.current.empty() || !r.current.back().SameShapes(key))
            {
                auto found = std::find_if(r.current.begin(), r.current.end(),
                                          [&key](const TouchingPair& t) { return t.SameShapes(key); });
                if (found == r.current.end())
                {
                    RunFilterShader(*key.shapes[0], *key.shapes[1], key.pairFlags);
                    key.firstPoint = static_cast<uint32_t>(r.points.size());
                    r.current.push_back(key);
                }
                else
                {
                    std::swap(*found, r.current.back());
                }
            }
            TouchingPair& pair = r.current.back();
            pair.touchingAfter = pair.touchingAfter || PointStillTouches(*manifold, point);
            // Points of one pair are kept together: only the pair gathered last may take more.
            if (pair.pointCount >= kMaxReportedContactPoints || pair.firstPoint + pair.pointCount != r.points.size())
                continue;
            ContactPairPoint reported;
            reported.position = FromLibrary(point.getPositionWorldOnB());
            btVector3 normal = swap ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            reported.normal = FromLibrary(normal);
            reported.separation = point.getDistance();
            r.points.push_back(reported);
            ++pair.pointCount;
        }
    }
    std::sort(r.current.begin(), r.current.end());
    // Merge with the previous step's pairs: found, persisting, lost; a pair apart by the end of
    // the step is lost in it (found and lost when it was not touching before).
    size_t i = 0, j = 0;
    while (i < r.current.size() || j < r.touching.size())
    {
        bool takeCurrent = j == r.touching.size() || (i < r.current.size() && r.current[i] < r.touching[j]);
        bool takeBoth = !takeCurrent && i < r.current.size() && r.current[i].SameShapes(r.touching[j]);
        ReportedContact contact;
        if (takeCurrent || takeBoth)
        {
            contact.pair = r.current[i++];
            if (contact.pair.touchingAfter)
                contact.events = takeBoth ? kPairNotifyTouchPersists : kPairNotifyTouchFound;
            else
                contact.events = takeBoth ? kPairNotifyTouchLost : kPairNotifyTouchFound | kPairNotifyTouchLost;
            if (takeBoth)
                ++j;
        }
        else
        {
            contact.pair = r.touching[j++];
            contact.pair.pointCount = 0;
            contact.events = kPairNotifyTouchLost;
        }
        contact.events &= contact.pair.pairFlags;
        if (contact.events != 0)
            r.contacts.push_back(contact);
    }
    r.current.erase(std::remove_if(r.current.begin(), r.current.end(),
                                   [](const TouchingPair& pair) { return !pair.touchingAfter; }),
                    r.current.end());
    r.touching.swap(r.current);

    // Triggers.
    r.triggerCurrent.clear();
    for (RigidActor* actor : m_Actors)
    {
        Shape* shapes[64];
        for (uint32_t start = 0; start < actor->getNbShapes(); start += 64)
        {
            uint32_t count = actor->getShapes(shapes, 64, start);
            for (uint32_t s = 0; s < count; ++s)
            {
                if ((shapes[s]->getFlags() & kShapeTrigger) == 0 || shapes[s]->GetQueryObject() == nullptr)
                    continue;
                TriggerOverlapCallback callback(*this, *shapes[s], r.triggerCurrent);
                ContactTestShapes(*getLibraryWorld(), *shapes[s]->GetQueryObject(), callback);
            }
        }
    }
    std::sort(r.triggerCurrent.begin(), r.triggerCurrent.end(), TriggerPairLess);
    r.triggerCurrent.erase(std::unique(r.triggerCurrent.begin(), r.triggerCurrent.end(),
                                       [](const TriggerPair& a, const TriggerPair& b) {
                                           return !TriggerPairLess(a, b) && !TriggerPairLess(b, a);
                                       }),
                           r.triggerCurrent.end());
    i = 0, j = 0;
    while (i < r.triggerCurrent.size() || j < r.triggering.size())
    {
        if (j == r.triggering.size() ||
            (i < r.triggerCurrent.size() && TriggerPairLess(r.triggerCurrent[i], r.triggering[j])))
        {
            TriggerPair found = r.triggerCurrent[i++];
            found.status = kPairNotifyTouchFound;
            r.triggerEvents.push_back(found);
        }
        else if (i == r.triggerCurrent.size() || TriggerPairLess(r.triggering[j], r.triggerCurrent[i]))
        {
            TriggerPair lost = r.triggering[j++];
            lost.status = kPairNotifyTouchLost;
            r.triggerEvents.push_back(lost);
        }
        else
        {
            ++i, ++j;
        }
    }
    r.triggering.swap(r.triggerCurrent);
}

void Scene::DeliverReports()
{
    SceneReports& r = *m_Reports;
    if (m_EventCallback != nullptr)
    {
        for (const ReportedContact& contact : r.contacts)
        {
            ContactPairHeader header;
            header.actors[0] = contact.pair.shapes[0]->getActor();
            header.actors[1] = contact.pair.shapes[1]->getActor();
            for (int side = 0; side < 2; ++side)
                if (header.actors[side] != nullptr && header.actors[side]->getType() == ActorType::kRigidDynamic)
                    header.linearVelocitiesBeforeStep[side] =
                        static_cast<const RigidDynamic*>(header.actors[side])->getLinearVelocityBeforeStep();
            ContactPair pair;
            pair.shapes[0] = contact.pair.shapes[0];
            pair.shapes[1] = contact.pair.shapes[1];
            pair.events = contact.events;
            bool wantsPoints = (contact.pair.pairFlags & kPairNotifyContactPoints) != 0;
            pair.contactCount = wantsPoints ? contact.pair.pointCount : 0;
            pair.points = pair.contactCount != 0 ? &r.points[contact.pair.firstPoint] : nullptr;
            m_EventCallback->onContact(header, &pair, 1);
        }
        if (!r.triggerEvents.empty())
            m_EventCallback->onTrigger(r.triggerEvents.data(), static_cast<uint32_t>(r.triggerEvents.size()));
    }
    r.contacts.clear();
    r.triggerEvents.clear();
    // A receiver may release joints: the list is taken out first.
    KitArray<Joint*> broken;
    broken.swap(m_BrokenJoints);
    if (m_EventCallback != nullptr && !broken.empty())
        m_EventCallback->onConstraintBreak(broken.data(), static_cast<uint32_t>(broken.size()));
}
} // namespace PhysicsKit
