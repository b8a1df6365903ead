// The platform table: a process without a platform gets the answers of an absent one, an
// installed platform answers for itself, and removing it brings the absent answers back.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class EightCorePlatform : public PlatformServices
{
public:
    int GetProcessorCount() const override { return 8; }
    const char* FindNativePlugin(const char* name) override { return "/game/Plugins/Found.so"; }
};
} // namespace

TEST(PlatformServices, WithoutAPlatformTheAnswersAreThoseOfAnAbsentOne)
{
    PlatformServices& platform = GetPlatformServices();
    EXPECT_EQ(platform.GetProcessorCount(), 1);
    EXPECT_TRUE(platform.IsInteractiveSession());
    EXPECT_EQ(platform.GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(platform.FindNativePlugin("Anything"), nullptr);
    EXPECT_EQ(platform.CreateScreenManager(), nullptr);

    // Start-up errors still reach the log.
    KavriTestSupport::LogCapture log;
    platform.AddErrorMessage("The device could not start");
    EXPECT_TRUE(log.Contains("The device could not start"));
}

TEST(PlatformServices, AnInstalledPlatformAnswersUntilItIsRemoved)
{
    EightCorePlatform eightCores;
    InstallPlatformServices(&eightCores);
    EXPECT_EQ(&GetPlatformServices(), &eightCores);
    EXPECT_EQ(GetPlatformServices().GetProcessorCount(), 8);
    EXPECT_STREQ(GetPlatformServices().FindNativePlugin("Found"), "/game/Plugins/Found.so");
    // What the platform does not override keeps the absent answer.
    EXPECT_EQ(GetPlatformServices().GetPhysicalMemoryMB(), 0);

    InstallPlatformServices(nullptr);
    EXPECT_EQ(GetPlatformServices().GetProcessorCount(), 1);
    EXPECT_EQ(GetPlatformServices().FindNativePlugin("Found"), nullptr);
}
