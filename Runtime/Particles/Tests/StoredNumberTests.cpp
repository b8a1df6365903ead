// Loaded particle systems whose playback settings or start values are not finite numbers or
// beyond ±1e9: each such field takes its default with one warning naming the system and the
// field; usable values, negative start speeds included, load unchanged and silently.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

using namespace ParticleTests;

namespace
{
using Core = Particles::ParticleSystemCore;

struct StoredField
{
    const char* field;
    std::function<float&(Core&)> value;
    float replacement;
};

const StoredField kFields[] = {
    {"lengthInSec", [](Core& c) -> float& { return c.settings.lengthInSec; }, 5.0f},
    {"startDelay", [](Core& c) -> float& { return c.settings.startDelay; }, 0.0f},
    {"speed", [](Core& c) -> float& { return c.settings.speed; }, 1.0f},
    {"startLifetime", [](Core& c) -> float& { return c.initialModule.startLifetime.scalar; }, 5.0f},
    {"startSpeed", [](Core& c) -> float& { return c.initialModule.startSpeed.scalar; }, 5.0f},
    {"startSize", [](Core& c) -> float& { return c.initialModule.startSize.scalar; }, 1.0f},
    {"startRotation", [](Core& c) -> float& { return c.initialModule.startRotation.scalar; }, 0.0f},
    {"gravityModifier", [](Core& c) -> float& { return c.initialModule.gravityModifier; }, 0.0f},
    {"inheritVelocity", [](Core& c) -> float& { return c.initialModule.inheritVelocity; }, 0.0f},
    {"emission rate", [](Core& c) -> float& { return c.emissionModule.rate.scalar; }, 10.0f},
};

// A system written with the one field set to the value and read back into a fresh one.
struct Loaded
{
    ParticleSystem* system = static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem)));
    ~Loaded() { DestroySingleObject(system); }
    Core& core() { return system->GetCore(); }
};

TEST(ParticleStoredNumbers, UnusableValuesTakeTheirDefaultsWithOneWarningNamingTheField)
{
    EnsureParticleClassesRegistered();
    const float unusable[] = {NAN, INFINITY, -INFINITY, 3.4e38f, -2e9f};
    for (const StoredField& f : kFields)
        for (float bad : unusable)
        {
            SCOPED_TRACE(std::string(f.field) + " " + std::to_string(bad));
            Loaded source, read;
            f.value(source.core()) = bad;
            const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source.system);
            TransferTest::LogCapture log;
            TransferTest::ReadValue<false>(bytes, *read.system);
            EXPECT_EQ(1, log.Count("the stored ")) << log.Text();
            EXPECT_TRUE(log.Contains(std::string("ParticleSystem 'ParticleSystem': the stored ") + f.field + " ("))
                << log.Text();
            // The settings' and modules' own clamps apply to the replacement as to any value.
            EXPECT_EQ(f.replacement, f.value(read.core()));
        }
}

TEST(ParticleStoredNumbers, UsableValuesLoadSilently)
{
    EnsureParticleClassesRegistered();
    Loaded source, read;
    source.core().initialModule.startSpeed.SetScalar(-3.0f);
    source.core().initialModule.startRotation.SetScalar(1e9f);
    source.core().settings.speed = 0.5f;
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*source.system);
    TransferTest::LogCapture log;
    TransferTest::ReadValue<false>(bytes, *read.system);
    EXPECT_EQ("", log.Text());
    EXPECT_EQ(-3.0f, read.core().initialModule.startSpeed.scalar);
    EXPECT_EQ(1e9f, read.core().initialModule.startRotation.scalar);
    EXPECT_EQ(0.5f, read.core().settings.speed);
}
} // namespace
