// Material arithmetic of contacts. The simulation library knows one friction and one restitution
// per body and combines them by product; the kit gives every contact point, as the step finds it,
// the combination of the two touching shapes' materials by their combine modes: the static
// friction while the surfaces stick at the point, the dynamic friction once they slide (none when
// either material disables friction), and no restitution when the bodies close slower than the
// scene's bounce threshold.
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitMaterial.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

namespace PhysicsKit
{
namespace
{
constexpr float kStickingSpeedMargin = 0.05f;

btVector3 PointVelocity(const btCollisionObject* object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    if (body == nullptr)
        return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// The surfaces at a point stick while they slide slower than this. The step finds its contacts
// after gravity has acted on the velocities, so a body at rest on a slope shows up to one step of
// gravity's speed along the surface; the few centimetres a second above it absorb the solver's
// drift.
float StickingSpeed(const Scene& scene)
{
    const Vec3 gravity = scene.getGravity();
    const float perStep =
        std::sqrt(gravity.x * gravity.x + gravity.y * gravity.y + gravity.z * gravity.z) * scene.getStepTime();
    return kStickingSpeedMargin + (std::isfinite(perStep) ? perStep : 0.0f);
}

bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                             const btCollisionObjectWrapper* second, int, int)
{
    auto* shapeA = static_cast<const Shape*>(first->getCollisionShape()->getUserPointer());
    auto* shapeB = static_cast<const Shape*>(second->getCollisionShape()->getUserPointer());
    if (shapeA == nullptr || shapeB == nullptr)
        return false;
    const Material& a = *shapeA->getMaterial();
    const Material& b = *shapeB->getMaterial();
    const Scene* scene = shapeA->getActor()->getScene();
    const btVector3 relative = PointVelocity(first->getCollisionObject(), point.getPositionWorldOnA()) -
                               PointVelocity(second->getCollisionObject(), point.getPositionWorldOnB());
    const float closing = relative.dot(point.m_normalWorldOnB);
    const float sliding = (relative - point.m_normalWorldOnB * closing).length();
    const bool sticks = scene != nullptr && sliding <= StickingSpeed(*scene);
    bool frictionless = ((a.getFlags() | b.getFlags()) & kMaterialDisableFriction) != 0;
    if (frictionless)
        point.m_combinedFriction = 0.0f;
    else if (sticks)
        point.m_combinedFriction = CombineMaterialValues(a.getStaticFriction(), a.getFrictionCombineMode(),
                                                         b.getStaticFriction(), b.getFrictionCombineMode());
    else
        point.m_combinedFriction = CombineMaterialValues(a.getDynamicFriction(), a.getFrictionCombineMode(),
                                                         b.getDynamicFriction(), b.getFrictionCombineMode());
    float restitution = CombineMaterialValues(a.getRestitution(), a.getRestitutionCombineMode(), b.getRestitution(),
                                              b.getRestitutionCombineMode());
    if (scene != nullptr && restitution > 0 && std::fabs(closing) < scene->getBounceThresholdVelocity())
        restitution = 0;
    point.m_combinedRestitution = restitution;
    return true;
}
} // namespace

void InstallContactMaterialHook() { gContactAddedCallback = &CombineContactMaterials; }
void RemoveContactMaterialHook() { gContactAddedCallback = nullptr; }
} // namespace PhysicsKit
