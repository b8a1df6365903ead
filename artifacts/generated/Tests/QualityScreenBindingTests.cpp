// The quality levels and the screen as scripts read and change them.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"

using BindingTests::RunManaged;

namespace
{
std::string RunQualityScreenTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.QualityScreenTests::") + method).c_str());
}

// The quality settings manager with its six default levels, as a loaded game has one.
class ScopedQualityManager
{
public:
    ScopedQualityManager()
        : m_Settings(static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)))),
          m_Previous(GetManagerPtrFromContext(ManagerContext::kQualitySettings))
    {
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Settings);
    }
    ~ScopedQualityManager()
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Previous);
        DestroySingleObject(m_Settings);
    }
    ScopedQualityManager(const ScopedQualityManager&) = delete;
    ScopedQualityManager& operator=(const ScopedQualityManager&) = delete;

private:
    QualitySettings* m_Settings;
    Object* m_Previous;
};
} // namespace

TEST(QualityScreenBindings, LevelsAndTheCurrentLevelsValues)
{
    ScopedQualityManager quality;
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Six default levels; 99 is the last (5); the ends hold.
        {"Levels", "6 Fastest 5 2 5 5 0 1"},
        // Cascades are 1, 2 or 4; the distance is 0 or more; splits and the projection are clamped.
        // The values belong to the current level only: level 2 keeps its own (one pixel light).
        {"Values",
         "2 1 4 4 |0 1 (0 500 1000) StableFit|7 2.5 1 64 True True True FourBones ForceEnable 1 2 4 7|1 Gamma Gamma"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunQualityScreenTest(c.method)) << c.method;
}

TEST(QualityScreenBindings, QueuedFramesAreClampedForTheDevice)
{
    EXPECT_EQ("-1 -1 -1 ", RunQualityScreenTest("MaxQueuedFrames")) << "no device: nothing to queue";
    NullGfxDevice device;
    SetGfxDevice(&device);
    EXPECT_EQ("10 -1 3 ", RunQualityScreenTest("MaxQueuedFrames"));
    SetGfxDevice(nullptr);
}

TEST(QualityScreenBindings, ScreenRequestsWaitForTheFrame)
{
    // A desktop screen records an orientation request but stays upright; the sleep timeout is -1.
    EXPECT_EQ("True 0 True 0 False|False True False False True False|Portrait -1", RunQualityScreenTest("ScreenState"));
    GetScreenManager().ApplyRequestedResolution();
}
