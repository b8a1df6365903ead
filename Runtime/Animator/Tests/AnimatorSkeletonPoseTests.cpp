// An Animator without its transform hierarchy: the clip's values pose the avatar skeleton in
// the Animator's own records, the exposed transforms follow the pose, and the skin-matrix job
// gives the skinned bones' matrices from it (relative to the root node, times the bind poses).
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorSkinning.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

namespace
{
Matrix4x4f TRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, q, s);
    return m;
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, const char* what)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(expected.Get(row, column), actual.Get(row, column), 1e-4f)
                << what << " row " << row << " column " << column;
}

// The rig's character (Character > Arm > Hand) with a generic avatar built from its hierarchy;
// the Hand stands one unit above the Arm, turned 90 degrees about z, a pose no curve changes.
class AnimatorSkeletonPoseTest : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        hand->SetLocalPosition(Vector3f(0, 1, 0));
        hand->SetLocalRotation(kHandTurn);
        UseGenericAvatar("Arm rig", "");
    }
    // Runs the skin-matrix job for the Arm and the Hand (bind poses when given) into out.
    void SkinMatrices(const Matrix4x4f* bindPoses, Matrix4x4f* out)
    {
        const uint32_t hashes[] = {ComputeCRC32("Arm"), ComputeCRC32("Arm/Hand")};
        ASSERT_TRUE(AnimatorPathHashesToIndices(*animator, hashes, 2, indices));
        CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(
            KAVRI_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
        *task = CalculateSkinMatricesTask{animator, indices, 0, 2, nullptr, out};
        if (bindPoses != nullptr)
        {
            task->sharedMeshData = KAVRI_NEW(MeshGeometry, kMemVertexData); // the task's only reference
            task->bindPoses = bindPoses;
        }
        CalculateAnimatorSkinMatrices(task);
    }
    // The bones' world matrices computed from the clip at time t: the Arm at x 0.5 + 2t below the
    // Character (itself at x 10 + 4t), the Hand in its built pose with scale 1 + t.
    void ExpectedWorld(float t, Matrix4x4f& rootMatrix, Matrix4x4f& armWorld, Matrix4x4f& handWorld)
    {
        rootMatrix = TRS(Vector3f(IdleCurves::RootX(t), 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
        armWorld =
            Product(rootMatrix, TRS(Vector3f(IdleCurves::ArmX(t), 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)));
        const float s = IdleCurves::HandScale(t);
        handWorld = Product(armWorld, TRS(Vector3f(0, 1, 0), kHandTurn, Vector3f(s, s, s)));
    }

    const Quaternionf kHandTurn = AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI) / 2.0f);
    int16_t indices[2] = {};
};
} // namespace

TEST_F(AnimatorSkeletonPoseTest, SkinMatricesAreTheRootRelativeBonePosesTimesTheBindPoses)
{
    animator->SetHasTransformHierarchy(false);
    Play();
    ASSERT_TRUE(animator->IsInitialized());
    Frame({animator}, 0.25f);
    const float t = 0.25f;
    Matrix4x4f rootMatrix, armWorld, handWorld;
    ExpectedWorld(t, rootMatrix, armWorld, handWorld);

    // Plain poses (no mesh data): the bones' world matrices.
    Matrix4x4f poses[2];
    SkinMatrices(nullptr, poses);
    EXPECT_EQ(indices[0], 1);
    ExpectMatrixNear(armWorld, poses[0], "arm pose");
    ExpectMatrixNear(handWorld, poses[1], "hand pose");

    // With the mesh's bind poses: relative to the root node, times the bind pose.
    Matrix4x4f bindPoses[2];
    bindPoses[0] = TRS(Vector3f(0, -0.5f, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    bindPoses[1] = TRS(Vector3f(0.25f, -1.5f, 0.5f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f), Vector3f(1, 1, 1));
    Matrix4x4f rootInverse = rootMatrix;
    ASSERT_TRUE(rootInverse.Invert_Full());
    Matrix4x4f skin[2];
    SkinMatrices(bindPoses, skin);
    ExpectMatrixNear(Product(Product(rootInverse, armWorld), bindPoses[0]), skin[0], "arm skin");
    ExpectMatrixNear(Product(Product(rootInverse, handWorld), bindPoses[1]), skin[1], "hand skin");

    // The bone transforms are not written; the Arm, a direct child of the root named like a
    // bone, is an exposed transform and follows the pose in world space.
    EXPECT_NEAR(arm->GetPosition().x, IdleCurves::RootX(t) + IdleCurves::ArmX(t), 1e-4f);
    EXPECT_NEAR(hand->GetLocalScale().x, 1.0f, 1e-6f);

    // A later frame moves the matrices with the clip.
    Frame({animator}, 0.25f);
    ExpectedWorld(0.5f, rootMatrix, armWorld, handWorld);
    SkinMatrices(nullptr, poses);
    ExpectMatrixNear(handWorld, poses[1], "hand pose at 0.5");
}

// Bound but not yet evaluated, the job poses the skeleton from the values the Animator starts
// with (the avatar's default pose); an Animator with its bone transforms has no skeleton pose:
// one error per job, identities, and the bind poses alone remain.
TEST_F(AnimatorSkeletonPoseTest, WithoutAnEvaluatedPose)
{
    animator->SetHasTransformHierarchy(false);
    Play();
    Matrix4x4f poses[2];
    SkinMatrices(nullptr, poses);
    const Matrix4x4f armDefault = TRS(Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    ExpectMatrixNear(armDefault, poses[0], "arm default");
    ExpectMatrixNear(Product(armDefault, TRS(Vector3f(0, 1, 0), kHandTurn, Vector3f(1, 1, 1))), poses[1],
                     "hand default");

    animator->SetHasTransformHierarchy(true);
    Frame({animator}, 0.25f);
    CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(
        KAVRI_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
    Matrix4x4f bindPoses[2];
    bindPoses[0].SetScale(Vector3f(2, 2, 2));
    bindPoses[1].SetTranslate(Vector3f(0, 3, 0));
    Matrix4x4f skin[2];
    *task = CalculateSkinMatricesTask{animator, indices, 0, 2, KAVRI_NEW(MeshGeometry, kMemVertexData), skin};
    task->bindPoses = bindPoses;
    KavriTestSupport::LogCapture log;
    CalculateAnimatorSkinMatrices(task);
    EXPECT_EQ(log.Count("no animated pose. thread failure."), 1);
    ExpectMatrixNear(bindPoses[0], skin[0], "bind pose 0");
    ExpectMatrixNear(bindPoses[1], skin[1], "bind pose 1");
}
