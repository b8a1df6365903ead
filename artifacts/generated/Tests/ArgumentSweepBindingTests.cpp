// Every rendering, audio, text, 2D physics and Animator binding, and those of the particle,
// legacy particle, canvas, terrain, tree, wind, navigation, GI, caching, avatar and bundle areas, that takes
// numbers, called by a script with NaN, infinities, zero, negative and huge values on the real runtime with a recording
// device; those that take engine objects or text, with null and destroyed objects; every member of a destroyed
// instance: each call raises or clamps, and none reaches undefined behaviour (the sanitizer build ends the process on
// the first that does). The same for every member that takes an array, given null and empty arrays.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedAudioManager.h"
#include "artifacts/generated/Tests/ScopedPhysics2DSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
class RenderingArgumentSweep : public testing::TestWithParam<const char*>
{
protected:
    RenderingArgumentSweep() { SetGfxDevice(&m_Device); }
    ~RenderingArgumentSweep() override { SetGfxDevice(nullptr); }

    RecordingGfxDevice m_Device;
};

const char* const kSweptTypes[] = {
    "GL",
    "Graphics",
    "QualitySettings",
    "RenderSettings",
    "Screen",
    "Shader",
    "Texture",
    "GeometryUtility",
    "Camera",
    "Light",
    "LineRenderer",
    "TrailRenderer",
    "Texture2D",
    "RenderTexture",
    "Cubemap",
    "Texture3D",
    "Mesh",
    "Material",
    "MaterialPropertyBlock",
    "CommandBuffer",
    "Projector",
    "LensFlare",
    "LODGroup",
    "ReflectionProbe",
};

const char* const kArraySweptTypes[] = {
    "Graphics",
    "GeometryUtility",
    "Camera",
    "LightmapSettings",
    "StaticBatchingUtility",
    "Mesh",
    "Texture2D",
    "Cubemap",
    "Texture3D",
    "Material",
    "CommandBuffer",
    "Renderer",
    "SkinnedMeshRenderer",
    "LODGroup",
    "Sprite",
    "ShaderVariantCollection",
    "EdgeCollider2D",
    "PolygonCollider2D",
};

class NullArraySweep : public RenderingArgumentSweep
{
};
} // namespace

namespace
{
// Sweeps the type's members; the refusals are logged, and only the process's survival counts.
void ExpectTheSweepSurvives(const char* type)
{
    KavriTestSupport::LogCapture log;
    const std::string calls = RunManaged((std::string("KavriBindingTests.ArgumentSweepTests::Sweep") + type).c_str());
    EXPECT_GT(std::atoi(calls.c_str()), 0) << calls;
}
} // namespace

TEST_P(RenderingArgumentSweep, HostileNumbersAreRefusedOrClamped) { ExpectTheSweepSurvives(GetParam()); }

INSTANTIATE_TEST_SUITE_P(RenderingBindings, RenderingArgumentSweep, testing::ValuesIn(kSweptTypes));

namespace
{
// The audio and text types, with an audio manager on the no-sound output so that sources, clips
// and filters reach the audio kit.
class AudioAndTextArgumentSweep : public testing::TestWithParam<const char*>
{
protected:
    ScopedAudioManager m_Audio;
};

const char* const kAudioAndTextSweptTypes[] = {
    "AudioSettings",         "AudioListener",     "AudioSource",
    "AudioEchoFilter",       "AudioChorusFilter", "AudioLowPassFilter",
    "AudioHighPassFilter",   "AudioReverbFilter", "AudioReverbZone",
    "AudioDistortionFilter", "TextMesh",          "GUIStyle",
};
} // namespace

TEST_P(AudioAndTextArgumentSweep, HostileNumbersAreRefusedOrClamped) { ExpectTheSweepSurvives(GetParam()); }

INSTANTIATE_TEST_SUITE_P(AudioAndTextBindings, AudioAndTextArgumentSweep, testing::ValuesIn(kAudioAndTextSweptTypes));

// PlayClipAtPoint, the typed resource loads and JsonUtility with hostile arguments: each is
// refused with a clear exception, or does something harmless, and makes nothing it leaves behind.
TEST(ManagedHelperArgumentSweep, NewcomerHelpersRefuseHostileArguments)
{
    ScopedAudioManager audio;
    KavriTestSupport::LogCapture log;
    const char* const expected[] = {
        "ArgumentNullException: PlayClipAtPoint needs a clip to play.",
        "ArgumentException: PlayClipAtPoint needs a finite position, not (NaN, 0.0, 0.0).",
        "ArgumentException: PlayClipAtPoint needs a finite position, not (0.0, Infinity, 0.0).",
        "True",
        "null",
        "0",
        "ArgumentException: JSON parse error: arrays and objects nest deeper than 64 levels at line 1, column 73.",
        "ArgumentException: JSON value at line 1, column 11: 1e99999 is out of range for the field 'count' (Int32).",
        "1",
        "ArgumentException: JSON value at line 1, column 23: the field 'count' (Int32) cannot take an array.",
    };
    std::string joined;
    for (const char* row : expected)
        joined += std::string(row) + "|";
    EXPECT_EQ(joined, RunManaged("KavriBindingTests.ArgumentSweepTests::SweepNewcomerHelpers"));
}

namespace
{
// The 2D physics types, with 2D settings loaded so that the settings' setters and the bodies
// reach the world.
class Physics2DArgumentSweep : public testing::TestWithParam<const char*>
{
protected:
    ScopedPhysics2DSettings m_Settings;
};

const char* const kPhysics2DSweptTypes[] = {
    "Physics2D",        "Rigidbody2D",       "PhysicsMaterial2D",  "BoxCollider2D",
    "CircleCollider2D", "PolygonCollider2D", "ConstantForce2D",    "DistanceJoint2D",
    "SpringJoint2D",    "HingeJoint2D",      "SliderJoint2D",      "WheelJoint2D",
    "AreaEffector2D",   "PointEffector2D",   "PlatformEffector2D", "SurfaceEffector2D"};
} // namespace

TEST_P(Physics2DArgumentSweep, HostileNumbersAreRefusedOrClamped) { ExpectTheSweepSurvives(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Physics2DBindings, Physics2DArgumentSweep, testing::ValuesIn(kPhysics2DSweptTypes));

// The sweep answers "<calls> <unexpected exceptions>": every call either raises an argument,
// null-reference or engine exception or changes nothing.
TEST_P(NullArraySweep, NullAndEmptyArraysAreRefusedOrIgnored)
{
    KavriTestSupport::LogCapture log;
    const std::string result =
        RunManaged((std::string("KavriBindingTests.NullArraySweepTests::Sweep") + GetParam()).c_str());
    EXPECT_GT(std::atoi(result.c_str()), 0) << result;
    EXPECT_EQ(std::string::npos, result.find(':')) << result;
}

INSTANTIATE_TEST_SUITE_P(RenderingBindings, NullArraySweep, testing::ValuesIn(kArraySweptTypes));

// The Animator without a controller: every member with hostile numbers (NaN speeds and
// parameters, huge recorder frame counts, goal indices outside the limbs), null types and names,
// and on a destroyed instance.
TEST(AnimatorArgumentSweep, HostileNumbersAreRefusedOrIgnored) { ExpectTheSweepSurvives("Animator"); }

namespace
{
// The bindings of the particle, legacy particle, 2D edge, canvas, terrain, tree, wind,
// navigation, GI, caching, avatar and bundle areas (bundles by their static calls: no bundle
// bytes are at hand in a script), with the 2D settings loaded (the edge collider
// reaches the world).
class NewerAreasArgumentSweep : public testing::TestWithParam<const char*>
{
protected:
    ScopedPhysics2DSettings m_Settings;
};

const char* const kNewerAreasSweptTypes[] = {
    "ParticleSystem",
    "ParticleSystemRenderer",
    "EllipsoidParticleEmitter",
    "MeshParticleEmitter",
    "ParticleAnimator",
    "ParticleRenderer",
    "EdgeCollider2D",
    "Canvas",
    "CanvasGroup",
    "CanvasRenderer",
    "RectTransformUtility",
    "Terrain",
    "TerrainData",
    "TerrainCollider",
    "Tree",
    "WindZone",
    "NavMesh",
    "NavMeshAgent",
    "NavMeshObstacle",
    "OffMeshLink",
    "DynamicGI",
    "Caching",
    "Avatar",
    "AvatarBuilder",
    "HumanTrait",
    "AssetBundle",
};
} // namespace

TEST_P(NewerAreasArgumentSweep, HostileNumbersAreRefusedOrClamped) { ExpectTheSweepSurvives(GetParam()); }

INSTANTIATE_TEST_SUITE_P(NewerBindings, NewerAreasArgumentSweep, testing::ValuesIn(kNewerAreasSweptTypes));
