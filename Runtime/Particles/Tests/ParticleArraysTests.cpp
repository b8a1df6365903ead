// Particle storage: its optional arrays, removal and swapping, the staging merge when the two
// storages carry different optional arrays, the script particle records, and the collision
// event buffers.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ScriptParticle.h"

using namespace Particles;

namespace
{
// Derives most fields from the tag by different rules, so mixed-up fields or particles show. Tag 3
// gives position x 3, rotation 30, angular velocity 300, seed 21 and start lifetime 5. The module
// velocity, the axis and the accumulators are fixed at values other than the defaults, so a test
// can tell a copied value from a reset one.
ScriptParticle Record(float tag)
{
    ScriptParticle p{};
    p.position = Vector3f(tag, 0, 0);
    p.velocity = Vector3f(0, tag, 0);
    p.moduleVelocity = Vector3f(9, 9, 9);
    p.rotationAxis = Vector3f(1, 0, 0);
    p.rotation = tag * 10;
    p.angularVelocity = tag * 100;
    p.size = tag + 0.5f;
    p.color = ColorRGBA32(uint8_t(tag), 2, 3, 4);
    p.randomSeed = uint32_t(tag) * 7;
    p.lifetime = tag + 1;
    p.startLifetime = tag + 2;
    p.birthAccumulator0 = 5;
    p.birthAccumulator1 = 6;
    return p;
}

// No optional array is enabled yet, so the axis and angular velocity in the records are not kept.
// A test that enables the arrays later sees defaults for these particles.
ParticleArrays WithParticles(std::initializer_list<float> tags)
{
    ParticleArrays arrays;
    for (float tag : tags)
        arrays.AddParticle(Record(tag));
    return arrays;
}

// Reads the tags back from position x in storage order, which shows where removal, swapping and
// merging put each particle.
std::vector<float> Tags(const ParticleArrays& arrays)
{
    std::vector<float> tags;
    for (const Vector3f& p : arrays.position)
        tags.push_back(p.x);
    return tags;
}

TEST(ParticleArrays, StartsEmptyWithoutOptionalArrays)
{
    const ParticleArrays arrays;
    EXPECT_EQ(arrays.GetCount(), 0u);
    EXPECT_FALSE(arrays.hasRotationAxes);
    EXPECT_FALSE(arrays.hasAngularSpeeds);
    EXPECT_EQ(arrays.GetEmitAccumulatorCount(), 0);
    EXPECT_EQ(arrays.collisionEvents.Current().size(), 0u);
    EXPECT_EQ(arrays.collisionEvents.GetFinishedCount(), 0u);
}

TEST(ParticleArrays, OptionalArraysStartAtTheirDefaultsAndFollowTheCount)
{
    ParticleArrays arrays = WithParticles({1, 2, 3});
    // The record carries (9, 9, 9), so the zero shows that AddParticle resets this field and does
    // not copy it.
    EXPECT_EQ(arrays.moduleVelocity[0], Vector3f::zero) << "added particles start without module velocity";
    // Enabled after the particles exist, so each new array must be filled for the three that are
    // already there.
    arrays.EnableAxisOfRotation();
    arrays.EnableRotationalSpeed();
    arrays.SetEmitAccumulatorCount(2);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(arrays.rotationAxis[i], Vector3f(0, 1, 0));
        EXPECT_EQ(arrays.angularSpeed[i], 0.0f);
        EXPECT_EQ(arrays.birthAccumulator[0][i], 0.0f);
        EXPECT_EQ(arrays.birthAccumulator[1][i], 0.0f);
    }
    arrays.SetEmitAccumulatorCount(1);
    EXPECT_EQ(arrays.GetEmitAccumulatorCount(), 1);
    arrays.SetEmitAccumulatorCount(7);
    EXPECT_EQ(arrays.GetEmitAccumulatorCount(), ParticleArrays::kMaxBirthAccumulators) << "at most two";

    // With the arrays present, the axis and the angular velocity (4 × 100) are now taken from the
    // record. The accumulators still start at 0 although the record holds 5 and 6.
    arrays.AddParticle(Record(4));
    EXPECT_EQ(arrays.rotationAxis.size(), 4u);
    EXPECT_EQ(arrays.rotationAxis[3], Vector3f(1, 0, 0)) << "from the record";
    EXPECT_EQ(arrays.angularSpeed[3], 400.0f);
    EXPECT_EQ(arrays.birthAccumulator[1][3], 0.0f) << "accumulators start at 0";
}

TEST(ParticleArrays, RemovalMovesTheLastParticleIntoTheGap)
{
    ParticleArrays arrays = WithParticles({1, 2, 3});
    arrays.EnableRotationalSpeed();
    arrays.angularSpeed[2] = 33;
    // Removing index 0 of {1, 2, 3} moves 3 into its place and gives {3, 2}. The order is not
    // kept, so a loop that removes while counting up must look at the same index again. The
    // angular speed 33 has to move along with its particle.
    arrays.RemoveParticle(0);
    EXPECT_EQ(Tags(arrays), (std::vector<float>{3, 2}));
    EXPECT_EQ(arrays.angularSpeed[0], 33.0f);
    EXPECT_EQ(arrays.lifetime.size(), 2u);
    arrays.SwapParticles(0, 1);
    EXPECT_EQ(Tags(arrays), (std::vector<float>{2, 3}));
    EXPECT_EQ(arrays.angularSpeed[1], 33.0f);
}

// The staging storage has no axes, no angular speeds and one accumulator, while the main one has
// them all. Every array of the main storage must still grow to the new count, so the gaps are
// filled with defaults.
TEST(ParticleArrays, MergingGivesMissingOptionalArraysTheirDefaults)
{
    ParticleArrays main = WithParticles({1, 2});
    main.EnableAxisOfRotation();
    main.EnableRotationalSpeed();
    main.SetEmitAccumulatorCount(2);
    ParticleArrays staging = WithParticles({3, 4});
    staging.SetEmitAccumulatorCount(1);
    // Index 1 in staging becomes index 2 + 1 = 3 in the main storage, which is where the value is
    // looked for after the merge.
    staging.birthAccumulator[0][1] = 0.75f;
    main.MergeFrom(staging);
    EXPECT_EQ(Tags(main), (std::vector<float>{1, 2, 3, 4}));
    // Merging moves the particles, so the staging storage can be filled again without repeating
    // them.
    EXPECT_EQ(staging.GetCount(), 0u);
    EXPECT_EQ(main.rotationAxis[3], Vector3f(0, 1, 0));
    EXPECT_EQ(main.angularSpeed[3], 0.0f);
    EXPECT_EQ(main.birthAccumulator[0][3], 0.75f);
    EXPECT_EQ(main.birthAccumulator[1][3], 0.0f);
    EXPECT_EQ(main.startLifetime[2], 5.0f);

    ParticleArrays empty;
    main.MergeFrom(empty);
    EXPECT_EQ(main.GetCount(), 4u);
}

TEST(ParticleArrays, RecordsRoundTripAndOmitAbsentArrays)
{
    ParticleArrays source = WithParticles({1, 2});
    ScriptParticle records[3];
    // There is room for three records but only two particles to write.
    source.WriteRecords(records, 3);
    EXPECT_EQ(records[1].position, Vector3f(2, 0, 0));
    EXPECT_EQ(records[1].rotationAxis, Vector3f(0, 1, 0)) << "no axes: the default";
    EXPECT_EQ(records[1].angularVelocity, 0.0f) << "no angular speeds: 0";
    EXPECT_EQ(records[1].birthAccumulator0, 0.0f);

    ParticleArrays target;
    // The arrays are enabled before reading; otherwise the axes, angular speeds and accumulators
    // of the records would have nowhere to go.
    target.EnableAxisOfRotation();
    target.EnableRotationalSpeed();
    target.SetEmitAccumulatorCount(2);
    const ScriptParticle incoming[2] = {Record(7), Record(8)};
    // Unlike AddParticle, this keeps the module velocity and the accumulators of the record, so a
    // particle that is written out and read back carries on with its state unchanged.
    target.ReadRecords(incoming, 2);
    ScriptParticle back[2];
    target.WriteRecords(back, 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(back[i].position, incoming[i].position);
        EXPECT_EQ(back[i].moduleVelocity, incoming[i].moduleVelocity);
        EXPECT_EQ(back[i].rotationAxis, incoming[i].rotationAxis);
        EXPECT_EQ(back[i].angularVelocity, incoming[i].angularVelocity);
        EXPECT_EQ(back[i].color, incoming[i].color);
        EXPECT_EQ(back[i].randomSeed, incoming[i].randomSeed);
        EXPECT_EQ(back[i].startLifetime, incoming[i].startLifetime);
        EXPECT_EQ(back[i].birthAccumulator1, 6.0f);
    }
}

TEST(CollisionEventBuffers, SwappingFinishesTheCurrentEventsAndEmptiesTheNext)
{
    ParticleArrays arrays;
    arrays.SetCollisionEventsEnabled(true);
    CollisionEventBuffers& buffers = arrays.collisionEvents;
    // Added out of order. The last field is the component's ID and the one before it is one
    // higher, so sorting by the wrong field would still order them but the check for 10 would find
    // 11.
    for (int id : {30, 10, 20})
        buffers.AddEvent({Vector3f::zero, Vector3f::yAxis, Vector3f::zero, id + 1, id});
    buffers.SortCurrent();
    EXPECT_EQ(buffers.Current()[0].componentInstanceID, 10);
    EXPECT_EQ(buffers.Current()[2].componentInstanceID, 30);
    // The three events become the finished ones, and the buffer that takes new events starts
    // empty.
    buffers.SwapBuffers();
    EXPECT_EQ(buffers.GetFinishedCount(), 3u);
    EXPECT_EQ(buffers.Current().size(), 0u);
    buffers.AddEvent({Vector3f::zero, Vector3f::yAxis, Vector3f::zero, 1, 1});
    // The one new event takes the place of the three older ones, which are dropped and not added
    // to. Finished events therefore last only until the next swap.
    buffers.SwapBuffers();
    EXPECT_EQ(buffers.GetFinishedCount(), 1u);
    EXPECT_EQ(buffers.Current().capacity(), 0u) << "the emptied buffer gives its memory back";
    // Turning the events off also discards those already finished.
    arrays.SetCollisionEventsEnabled(false);
    EXPECT_EQ(buffers.GetFinishedCount(), 0u);
}
} // namespace
