// Material arithmetic of contacts. The simulation library knows one friction and one restitution
// per body and combines them by product; the kit gives every new contact point the combination
// of the two touching shapes' materials by their combine modes, the dynamic friction as the
// point's friction (none when either material disables friction) and no restitution when the
// bodies close slower than the scene's bounce threshold.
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
btVector3 PointVelocity(const btCollisionObject* object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    if (body == nullptr)
        return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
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
    bool frictionless = ((a.getFlags() | b.getFlags()) & kMaterialDisableFriction) != 0;
    point.m_combinedFriction = frictionless ? 0.0f
                                            : CombineMaterialValues(a.getDynamicFriction(), a.getFrictionCombineMode(),
                                                                    b.getDynamicFriction(), b.getFrictionCombineMode());
    float restitution = CombineMaterialValues(a.getRestitution(), a.getRestitutionCombineMode(), b.getRestitution(),
                                              b.getRestitutionCombineMode());
    const Scene* scene = shapeA->getActor()->getScene();
    if (scene != nullptr && restitution > 0)
    {
        btVector3 relative = PointVelocity(first->getCollisionObject(), point.getPositionWorldOnA()) -
                             PointVelocity(second->getCollisionObject(), point.getPositionWorldOnB());
        if (std::fabs(relative.dot(point.m_normalWorldOnB)) < scene->getBounceThresholdVelocity())
            restitution = 0;
    }
    point.m_combinedRestitution = restitution;
    return true;
}
} // namespace

void InstallContactMaterialHook() { gContactAddedCallback = &CombineContactMaterials; }
void RemoveContactMaterialHook() { gContactAddedCallback = nullptr; }
} // namespace PhysicsKit
