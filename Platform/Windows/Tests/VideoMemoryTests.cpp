// Video memory and driver version detection.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <cstdint>
#include <cstring>
#include "Platform/Windows/Screen/VideoMemory.h"
#include "Tests/Support/TemporaryFolder.h"

// Checks how a driver name and version are read from an OpenGL version string, and where the
// memory size comes from with and without a current context. The parser is tested on fixed strings
// first; the last test then uses it to work out what the live query must return. Results that
// depend on the machine are checked against the reported source or the live version string, and
// the context test is skipped where no context can be made.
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
        {"4.5 (Core Profile) Mesa 23.0.4", false, "", 0, 0}, // minor 0: no version
        {"4.5 SomeDriver 1.2.3", false, "", 0, 0},
        {nullptr, false, "", 0, 0},
    };
    for (const auto& c : cases)
    {
        KavriStr driver;
        uint32_t version[2] = {0, 0};
        EXPECT_EQ(ParseDisplayDriverVersion(c.glVersion, &driver, version), c.found)
            << (c.glVersion ? c.glVersion : "null");
        // Rows without a version only check the return value; their other columns are fillers.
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
    // The folder plays the part of a card's directory in sysfs. The subfolder must exist before
    // the file can be written into it.
    mkdir((card / "device").c_str(), 0700);
    TemporaryFolder::WriteFile(card / "device/mem_info_vram_total", "8589934592\n");
    // The file gives bytes: 8589934592 / 1048576 = 8192 MB. The line end after the number must not
    // disturb the reading, and a missing card gives 0.
    EXPECT_EQ(ReadDrmVideoMemoryMB(card.Path().c_str()), 8192);
    EXPECT_EQ(ReadDrmVideoMemoryMB((card / "absent").c_str()), 0);

    const char* source = nullptr;
    const int megabytes = GetVideoMemorySizeMB(nullptr, &source);
    ASSERT_NE(source, nullptr);
    // The size depends on the machine, so the reported source decides what can be expected of it.
    if (strcmp(source, "fallback") == 0)
        EXPECT_EQ(megabytes, 64);
    else
        EXPECT_GT(megabytes, 0);
    uint32_t version[2];
    EXPECT_FALSE(GetDisplayDriverVersion(nullptr, nullptr, version)); // no current context here
}

namespace
{
// A surfaceless OpenGL ES context on Mesa's software renderer, with the libraries opened
// globally as a graphics device would have them; nothing is linked for it.
class SoftwareGLContext
{
public:
    // Every step that fails returns early and leaves m_Current false, so the object can always be
    // built and its user must ask IsCurrent().
    SoftwareGLContext()
    {
        // RTLD_GLOBAL lets dlsym(RTLD_DEFAULT, ...) find the libraries' functions, which the test
        // below relies on for glGetString.
        m_EGL = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
        m_GLES = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (m_EGL == nullptr || m_GLES == nullptr)
            return;
        // The EGL signatures are written out by hand, with plain pointers for the handles, as no
        // EGL header is included. They must match the library's own, since the casts below check
        // nothing.
        typedef void* (*GetPlatformDisplay)(unsigned, void*, const intptr_t*);
        typedef unsigned (*Initialize)(void*, int*, int*);
        typedef unsigned (*BindAPI)(unsigned);
        typedef void* (*CreateContext)(void*, void*, void*, const int*);
        typedef unsigned (*MakeCurrent)(void*, void*, void*, void*);
        auto getDisplay = reinterpret_cast<GetPlatformDisplay>(dlsym(m_EGL, "eglGetPlatformDisplay"));
        auto initialize = reinterpret_cast<Initialize>(dlsym(m_EGL, "eglInitialize"));
        auto bindAPI = reinterpret_cast<BindAPI>(dlsym(m_EGL, "eglBindAPI"));
        auto createContext = reinterpret_cast<CreateContext>(dlsym(m_EGL, "eglCreateContext"));
        auto makeCurrent = reinterpret_cast<MakeCurrent>(dlsym(m_EGL, "eglMakeCurrent"));
        m_MakeCurrent = makeCurrent;
        if (getDisplay == nullptr || initialize == nullptr || bindAPI == nullptr || createContext == nullptr ||
            makeCurrent == nullptr)
            return;
        const unsigned kPlatformSurfacelessMESA = 0x31DD, kOpenGLESAPI = 0x30A0;
        m_Display = getDisplay(kPlatformSurfacelessMESA, nullptr, nullptr);
        int major = 0, minor = 0;
        if (m_Display == nullptr || !initialize(m_Display, &major, &minor) || !bindAPI(kOpenGLESAPI))
            return;
        const int attributes[] = {0x3098 /* EGL_CONTEXT_CLIENT_VERSION */, 2, 0x3038 /* EGL_NONE */};
        void* context = createContext(m_Display, nullptr /* no config */, nullptr, attributes);
        // No draw or read surface is given: the context is only queried, never drawn to. The flag
        // is set last, when all steps have succeeded.
        m_Current = context != nullptr && makeCurrent(m_Display, nullptr, nullptr, context);
    }
    // Takes the context off the thread, because the test without a context expects none to be
    // current there. m_MakeCurrent is set whenever m_Current is true.
    ~SoftwareGLContext()
    {
        if (m_Current)
            m_MakeCurrent(m_Display, nullptr, nullptr, nullptr);
    }
    bool IsCurrent() const { return m_Current; }

private:
    void* m_EGL = nullptr;
    void* m_GLES = nullptr;
    void* m_Display = nullptr;
    unsigned (*m_MakeCurrent)(void*, void*, void*, void*) = nullptr;
    bool m_Current = false;
};
} // namespace

TEST(VideoMemory, WithAContextTheDriverComesFromItsVersionString)
{
    SoftwareGLContext context;
    if (!context.IsCurrent())
        GTEST_SKIP() << "no EGL context could be made on this machine";
    KavriStr driver, key;
    uint32_t version[2] = {0, 0};
    typedef const char* (*GetString)(unsigned);
    const char* glVersion = reinterpret_cast<GetString>(dlsym(RTLD_DEFAULT, "glGetString"))(0x1F02);
    ASSERT_NE(glVersion, nullptr);
    uint32_t expected[2] = {0, 0};
    // The installed Mesa version is not known in advance, so the expected numbers come from
    // parsing the live string. A release such as 23.0.4 has no version for the parser, and the
    // query must then fail too.
    const bool parsable = ParseDisplayDriverVersion(glVersion, nullptr, expected);
    EXPECT_EQ(GetDisplayDriverVersion(&key, &driver, version), parsable) << glVersion;
    if (parsable)
    {
        EXPECT_EQ(driver, "Mesa");
        EXPECT_EQ(version[0], expected[0]);
        EXPECT_EQ(version[1], expected[1]);
    }
    const char* source = nullptr;
    EXPECT_GT(GetVideoMemorySizeMB(nullptr, &source), 0);
    EXPECT_NE(source, nullptr);
}
