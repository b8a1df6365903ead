// Video memory and driver version detection.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include "Platform/Windows/VideoMemory.h"
#include "Runtime/Foundation/Tests/TemporaryFolder.h"

TEST(VideoMemory, DriverVersionsComeFromTheGLVersionString)
{
    const struct
    {
        const char* glVersion;
        bool found;
        const char* driver;
        uint32_t version0, version1;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true, "Mesa", 22u << 16 | 3, 6u << 16},
        {"OpenGL ES 3.2 Mesa 22.3.6", true, "Mesa", 22u << 16 | 3, 6u << 16},
        {"4.6.0 NVIDIA 535.104.05", true, "NVIDIA", 535u << 16 | 104, 5u << 16},
        {"4.5 (Core Profile) Mesa 23.0.4", false, "", 0, 0},  // minor 0: no version
        {"4.5 SomeDriver 1.2.3", false, "", 0, 0},
        {nullptr, false, "", 0, 0},
    };
    for (const auto& c : cases)
    {
        KavriStr driver;
        uint32_t version[2] = {0, 0};
        EXPECT_EQ(ParseDisplayDriverVersion(c.glVersion, &driver, version), c.found) << (c.glVersion ? c.glVersion : "null");
        if (!c.found)
            continue;
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(version[0], c.version0);
        EXPECT_EQ(version[1], c.version1);
    }
}

TEST(VideoMemory, WithoutAContextTheDeviceFilesOrTheFallbackAnswer)
{
    TemporaryFolder card;
    mkdir((card / "device").c_str(), 0700);
    TemporaryFolder::WriteFile(card / "device/mem_info_vram_total", "8589934592\n");
    EXPECT_EQ(ReadDrmVideoMemoryMB(card.Path().c_str()), 8192);
    EXPECT_EQ(ReadDrmVideoMemoryMB((card / "absent").c_str()), 0);

    const char* source = nullptr;
    const int megabytes = GetVideoMemorySizeMB(nullptr, &source);
    ASSERT_NE(source, nullptr);
    if (strcmp(source, "fallback") == 0)
        EXPECT_EQ(megabytes, 64);
    else
        EXPECT_GT(megabytes, 0);
    uint32_t version[2];
    EXPECT_FALSE(GetDisplayDriverVersion(nullptr, nullptr, version));  // no current context here
}
