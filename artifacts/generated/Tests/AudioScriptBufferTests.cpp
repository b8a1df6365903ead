// The audio manager's script sample arrays, with the managed runtime and the audio kit started
// as the player starts them: the array each request hands out, the length scripts see, samples
// a script filter writes back, and the DSP array following a kit restart.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <thread>
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "artifacts/generated/Tests/ScopedAudioManager.h"

namespace
{
ScriptingInvocation AudioReaderMethod(const char* name)
{
    return ScriptingInvocation::CreateForNamedMethod("KavriBindingTestScripts.dll", "KavriBindingTests",
                                                     "AudioScriptBufferReaders", name);
}

std::string DescribeInScript(MonoArray* samples)
{
    ScriptingInvocation describe = AudioReaderMethod("Describe");
    describe.arguments.AddArray(samples);
    return scripting_cpp_string_for(reinterpret_cast<MonoString*>(describe.InvokeChecked())).c_str();
}

float* Samples(MonoArray* array) { return static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float))); }
} // namespace

TEST(AudioScriptBuffers, ThePCMArrayIsOneArrayWhoseLengthFollowsEachRequest)
{
    ScopedAudioManager audio;
    AudioScriptBuffers* buffers = audio.Get().GetScriptBufferManager();
    ASSERT_NE(nullptr, buffers);
    EXPECT_EQ(buffers, audio.Get().GetScriptBufferManager());
    EXPECT_EQ(4096u, buffers->GetPCMReadCapacity());

    EngineMutex::AutoLock lock(buffers->GetPCMLock());
    MonoArray* full = buffers->GetPCMReadArray(4096);
    ASSERT_NE(nullptr, full);
    for (int i = 0; i < 4096; ++i)
        Samples(full)[i] = 0.5F;
    struct Case
    {
        uint32_t count;
        const char* seen; // length, sum, the element past the end
    };
    const Case cases[] = {{100, "100 50 refused"},
                          {100, "100 50 refused"},
                          {4096, "4096 2048 refused"},
                          {1, "1 0.5 refused"},
                          {0, "0 0 refused"}};
    for (const Case& test : cases)
    {
        EXPECT_EQ(full, buffers->GetPCMReadArray(test.count)) << test.count;
        EXPECT_EQ(test.seen, DescribeInScript(full)) << test.count;
    }
    // More than the array holds is refused and leaves the visible length as it was.
    EXPECT_EQ(nullptr, buffers->GetPCMReadArray(4097));
    EXPECT_EQ("0 0 refused", DescribeInScript(full));
}

TEST(AudioScriptBuffers, TheDSPArrayHoldsABlockOfEveryChannelAndCarriesAFilterResultBack)
{
    ScopedAudioManager audio;
    AudioScriptBuffers* buffers = audio.Get().GetScriptBufferManager();
    ASSERT_NE(nullptr, buffers);
    // The default block of 1024 frames, times the larger of 2 output and 8 input channels.
    EXPECT_EQ(1024u * 8u, buffers->GetDSPReadCapacity());

    EngineMutex::AutoLock lock(buffers->GetDSPLock());
    MonoArray* block = buffers->GetDSPReadArray(8192);
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 8192; ++i)
        Samples(block)[i] = 1.0F;
    EXPECT_EQ(block, buffers->GetDSPReadArray(2048));
    ScriptingInvocation scale = AudioReaderMethod("Scale");
    scale.arguments.AddArray(block);
    scale.arguments.AddFloat(0.25F);
    scale.InvokeChecked();
    EXPECT_EQ(0.25F, Samples(block)[0]);
    EXPECT_EQ(0.25F, Samples(block)[2047]);
    EXPECT_EQ(1.0F, Samples(block)[2048]); // past the visible length: the script never saw it
    EXPECT_EQ(nullptr, buffers->GetDSPReadArray(8193));
}

// AudioSettings.Reset with a longer block: the filters' next blocks are longer than the array
// made for the old configuration, so the restart makes a larger one.
TEST(AudioScriptBuffers, AKitRestartWithLongerBlocksEnlargesTheDSPArray)
{
    ScopedAudioManager audio;
    AudioScriptBuffers* buffers = audio.Get().GetScriptBufferManager();
    ASSERT_NE(nullptr, buffers);
    AudioConfiguration config = audio.Get().GetConfiguration();
    config.dspBufferSize = 2048;
    ASSERT_TRUE(audio.Get().SetConfiguration(config));
    EXPECT_EQ(buffers, audio.Get().GetScriptBufferManager());
    EXPECT_EQ(2048u * 8u, buffers->GetDSPReadCapacity());
    EngineMutex::AutoLock lock(buffers->GetDSPLock());
    MonoArray* block = buffers->GetDSPReadArray(2048u * 8u);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ("16384 0 refused", DescribeInScript(block));
    // A shorter block afterwards keeps the larger array.
    config.dspBufferSize = 256;
    ASSERT_TRUE(audio.Get().SetConfiguration(config));
    EXPECT_EQ(2048u * 8u, buffers->GetDSPReadCapacity());
}

// A stream thread's reader and the main thread share the PCM array: each holds the lock for its
// whole call, so each script sees the length asked for in its own call.
TEST(AudioScriptBuffers, ThePCMLockGivesEachCallbackItsOwnLength)
{
    ScopedAudioManager audio;
    AudioScriptBuffers* buffers = audio.Get().GetScriptBufferManager();
    ASSERT_NE(nullptr, buffers);
    auto readRepeatedly = [buffers](uint32_t count, int* mismatches) {
        const std::string expected = std::to_string(count) + " 0 refused";
        for (int i = 0; i < 50; ++i)
        {
            EngineMutex::AutoLock lock(buffers->GetPCMLock());
            MonoArray* samples = buffers->GetPCMReadArray(count);
            std::fill(Samples(samples), Samples(samples) + count, 0.0F);
            *mismatches += DescribeInScript(samples) != expected ? 1 : 0;
        }
    };
    int streamMismatches = 0;
    int mainMismatches = 0;
    bool streamAttached = false;
    MonoDomain* domain = scripting_domain_get();
    std::thread stream([&] {
        ScopedScriptingThreadAttach attach(domain);
        streamAttached = attach.IsAttached();
        if (streamAttached)
            readRepeatedly(3000, &streamMismatches);
    });
    readRepeatedly(7, &mainMismatches);
    stream.join();
    EXPECT_TRUE(streamAttached);
    EXPECT_EQ(0, streamMismatches);
    EXPECT_EQ(0, mainMismatches);
}
