// The animation module: its setup and clean-up (reached through the module entry's hooks, which
// the animation classes fill), the table of custom bindings behind IAnimation, and the
// skin-matrix job without an animated pose.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A binding that serves nothing; only its identity matters here.
class NoBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const KavriStr&, bool, GenericBinding&) const override { return false; }
    int BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return -1; }
};

class AnimationModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The registration must come first: it fills the hooks through which SetupModule reaches
        // the animation code.
        RegisterAnimationClasses();
        SetupModule(PlayerModule::Animation);
    }
    void TearDown() override { CleanupModule(PlayerModule::Animation); }
};

TEST_F(AnimationModuleTest, TheSetupPublishesTheObjectAndTheSkinJobUntilTheCleanup)
{
    IAnimation* animation = GetIAnimation();
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(&CalculateAnimatorSkinMatrices, gCalculateAnimatorSkinMatricesFunc);
    EXPECT_NE(nullptr, GetAnimationBindingCache());
    SetupModule(PlayerModule::Animation);
    EXPECT_EQ(animation, GetIAnimation()) << "a second setup keeps the object";

    // Two setups have run by now, yet one clean-up empties the three globals: setups are not
    // counted. The pointer held above must not be followed from here on.
    CleanupModule(PlayerModule::Animation);
    EXPECT_EQ(nullptr, GetIAnimation());
    EXPECT_EQ(nullptr, gCalculateAnimatorSkinMatricesFunc);
    EXPECT_EQ(nullptr, GetAnimationBindingCache());
    SetupModule(PlayerModule::Animation); // for the fixture's clean-up
}

TEST_F(AnimationModuleTest, RegistrationsFillTheirTypesSlotInOrder)
{
    NoBinding a, b, c;
    struct Step
    {
        int classID, customType;
        IAnimationBinding* binding;
        IAnimationBinding* slot21After; // what type 21 then holds
    };
    // The steps build on each other, so slot21After is the running state of one slot: a goes in, b
    // fills slot 20 beside it, c replaces a, the two types outside the table change nothing, and
    // null clears it.
    const Step steps[] = {
        {25, 21, &a, &a},           {137, 20, &b, &a}, {25, 21, &c, &c}, // a later registration replaces
        {25, 25, &a, &c},                                                // past the table: ignored
        {25, -1, &a, &c},                                                // before it: ignored
        {25, 21, nullptr, nullptr},                                      // null empties the slot
    };
    for (const Step& step : steps)
    {
        GetIAnimation()->RegisterIAnimationBinding(step.classID, step.customType, step.binding);
        EXPECT_EQ(step.slot21After, GetCustomBinding(kMaterialReferenceBinding)) << step.customType;
    }
    EXPECT_EQ(&b, GetCustomBinding(kBlendShapeWeightBinding));
    EXPECT_EQ(nullptr, GetCustomBinding(25));
    const dynamic_array<CustomBindingRegistration>& registrations = GetAnimationBindingCache()->registrations;
    // Six steps leave four records: the two out-of-range types are not recorded, while the
    // replaced binding and the null one are, in call order. The list is a log of accepted calls,
    // not the current content of the slots.
    ASSERT_EQ(4u, registrations.size());
    const int expected[][2] = {{25, 21}, {137, 20}, {25, 21}, {25, 21}};
    for (size_t i = 0; i < registrations.size(); ++i)
    {
        EXPECT_EQ(expected[i][0], registrations[i].classID) << i;
        EXPECT_EQ(expected[i][1], registrations[i].customType) << i;
    }
}

TEST_F(AnimationModuleTest, WithoutAPoseTheSkinJobWritesIdentitiesAndReleasesItsTask)
{
    for (bool withMesh : {true, false})
    {
        // One capture per pass, so the message of the first pass cannot satisfy the check in the
        // second.
        KavriTestSupport::LogCapture log;
        SharedMeshData* mesh = KAVRI_NEW(SharedMeshData, kMemVertexData);
        mesh->AddReference(); // the renderer's own, beside the task's
        Matrix4x4f matrices[3];
        // Starting from a scale of 2 shows that the job writes the identities; matrices left
        // untouched would fail the check.
        for (Matrix4x4f& matrix : matrices)
            matrix.SetScale(Vector3f(2, 2, 2));
        // The task comes from the job allocator and is not freed here, because the job takes it
        // over; do not read it after the call. The matrices stay with the test.
        CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(
            KAVRI_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
        *task = CalculateSkinMatricesTask{nullptr, nullptr, 0, 3, withMesh ? mesh : nullptr, matrices};
        gCalculateAnimatorSkinMatricesFunc(task);
        for (const Matrix4x4f& matrix : matrices)
            EXPECT_TRUE(matrix.IsIdentity()) << withMesh;
        // With a mesh in the task the count goes from 2 to 1; without one the job has nothing to
        // drop and both references remain.
        EXPECT_EQ(withMesh ? 1 : 2, mesh->GetReferenceCount()) << "the task's reference is dropped";
        EXPECT_TRUE(log.Contains("no animated pose. thread failure."));
        // DropReference reports true on the last reference and leaves the deletion to its caller.
        // One call is needed after the pass with the mesh and two after the other.
        while (!mesh->DropReference())
        {
        }
        KAVRI_DELETE(mesh, kMemVertexData);
    }
}
} // namespace
