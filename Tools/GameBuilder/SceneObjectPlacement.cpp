/*
 * Builds an object's world matrix by walking from the object up its chain of parent indices and
 * multiplying each ancestor's pose on from the left, until a negative parent index ends the walk.
 */
#include "Tools/GameBuilder/SceneObjectPlacement.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Tools/GameBuilder/GameDescription.h"

Matrix4x4f SceneObjectToWorld(const SceneDescription& scene, size_t index)
{
    Matrix4x4f world;
    world.SetIdentity();
    for (int i = int(index); i >= 0; i = scene.objects[size_t(i)].parent)
    {
        const GameObjectDescription& object = scene.objects[size_t(i)];
        Matrix4x4f local;
        local.SetTRS(Vector3f(object.position[0], object.position[1], object.position[2]),
                     Quaternionf(object.rotation[0], object.rotation[1], object.rotation[2], object.rotation[3]),
                     Vector3f(object.scale[0], object.scale[1], object.scale[2]));
        // The product needs a matrix of its own, since world is still a factor while it is
        // computed.
        Matrix4x4f combined;
        MultiplyMatrices4x4(local, world, combined);
        world = combined;
    }
    return world;
}
