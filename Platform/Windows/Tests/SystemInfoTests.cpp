// System information, the registry helpers and the device identifier.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "External/Win32/Registry.h"
#include "Platform/Windows/Crash/Digest.h"
#include "Platform/Windows/Services/RegistryHelpers.h"
#include "Platform/Windows/Services/SystemInfo.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

// Checks system queries against exact values where the input is fixed, and against loose bounds
// where the answer depends on the machine. The tests that store registry values first point
// XDG_CONFIG_HOME at a temporary folder, which keeps them apart from the user's own settings. The
// device identifier builds on that store: without a machine identifier it hashes a GUID kept
// there, so deleting the value changes the result.
TEST(SystemInfo, MapsLocalesToLanguageNumbers)
{
    struct Case
    {
        const char* locale;
        int number;
    };
    // Encoding and modifier suffixes do not matter, and a bare language is enough. 0 is an
    // ordinary answer (af_ZA); C, POSIX and the empty string give 42.
    const Case cases[] = {
        {"zh_TW.UTF-8", 6}, {"zh_CN", 6},        {"sr_RS@latin", 31}, {"hr_HR", 31}, {"el_GR.UTF-8", 16},
        {"rm_CH", 42},      {"en_US.UTF-8", 10}, {"de", 15},          {"pt_BR", 28}, {"nb_NO", 26},
        {"af_ZA", 0},       {"C", 42},           {"POSIX", 42},       {"", 42},      {"fil_PH", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.number) << c.locale;
    // Taken out of the way because LC_ALL outranks the other two variables.
    ScopedEnvironmentVariable all("LC_ALL", nullptr);
    ScopedEnvironmentVariable messages("LC_MESSAGES", "fr_FR.UTF-8");
    ScopedEnvironmentVariable lang("LANG", "de_DE.UTF-8");
    // LC_MESSAGES wins over LANG, which would have given 15.
    EXPECT_EQ(GetSystemLanguage(), 14);
}

TEST(SystemInfo, ReducesWhiteSpaceInTheProcessorName)
{
    // A leading run disappears, while an inner or trailing run shrinks to one character.
    EXPECT_EQ(CollapseProcessorNameWhiteSpace("  Intel   Core "), "Intel Core ");
    // The run's first character is the one kept, here the tab.
    EXPECT_EQ(CollapseProcessorNameWhiteSpace("AMD\t \tRyzen  "), "AMD\tRyzen ");
    EXPECT_EQ(CollapseProcessorNameWhiteSpace("   "), "");
    EXPECT_FALSE(GetProcessorType().empty());
}

TEST(SystemInfo, RoundsMemoryUpToWholeMegabytes)
{
    EXPECT_EQ(systeminfo::PhysicalMemoryBytesToMB(4ull << 30), 4096);
    // A single byte over 4096 MB already counts as another megabyte.
    EXPECT_EQ(systeminfo::PhysicalMemoryBytesToMB((4ull << 30) + 1), 4097);
    EXPECT_GT(systeminfo::GetPhysicalMemoryMB(), 0);
    EXPECT_GE(systeminfo::GetProcessorCount(), 1);
    EXPECT_NE(GetDeviceModel().find(" MB)"), KavriStr::npos);
    EXPECT_FALSE(GetDeviceName().empty());
}

TEST(SystemInfo, DescribesTheOperatingSystem)
{
    OSVersionInfo version;
    ASSERT_TRUE(GetOSVersion(version));
    // Version 6.1 becomes 610, and 10.0 becomes 1000.
    EXPECT_EQ(GetWindowsVersionNumber(), int(version.major * 100 + version.minor * 10));
    const KavriStr text = GetOperatingSystem();
    EXPECT_EQ(text.find(version.name), 0u) << text;
    EXPECT_NE(text.find("(" + std::to_string(version.major) + "." + std::to_string(version.minor) + "."),
              KavriStr::npos);
}

TEST(SystemInfo, DeviceIdentifierHashesTheMachineIdElseAStoredGuid)
{
    TemporaryFolder folder;
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", folder.Path().c_str());
    // The line end must not enter the hash, or the digest computed below would differ.
    TemporaryFolder::WriteFile(folder / "machine-id", "0123456789abcdef0123456789abcdef\n");
    // SHA-1 of the identifier without its line end.
    const std::string id = "0123456789abcdef0123456789abcdef";
    uint8_t digest[kSHA1DigestSize];
    ASSERT_TRUE(ComputeDigest(id.data(), id.size(), false, digest));
    // Forty hexadecimal digits and the terminator.
    char expected[41];
    // Each step writes two digits and a terminator that the next step overwrites; the last one
    // lands at index 40.
    for (int i = 0; i < 20; ++i)
        std::snprintf(expected + 2 * i, 3, "%02x", digest[i]);
    EXPECT_EQ(ComputeDeviceUniqueIdentifier((folder / "machine-id").c_str()), expected);

    // Without a machine identifier: a GUID kept per user, stable while it is kept.
    const KavriStr first = ComputeDeviceUniqueIdentifier((folder / "missing").c_str());
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(ComputeDeviceUniqueIdentifier((folder / "missing").c_str()), first);
    const KavriStr guid = GetPerUserDeviceGUID();
    // 32 digits, four dashes and two braces.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid[0], '{');
    // Index 9 follows the opening brace and the first eight digits.
    EXPECT_EQ(guid[9], '-');
    // The digits are in upper case, so these letters must not occur.
    EXPECT_EQ(guid.find_first_of("abcdef"), KavriStr::npos);
    // With the stored GUID gone the next call has to make a new one, and the hash changes with it.
    ASSERT_TRUE(RegistryDeleteValue("Software\\Kavri Technologies", "DeviceId"));
    EXPECT_NE(ComputeDeviceUniqueIdentifier((folder / "missing").c_str()), first);
}

TEST(RegistryHelpers, ReadOnlyMatchingTypesAndFallBackThroughTheRoots)
{
    TemporaryFolder folder;
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", folder.Path().c_str());
    ScopedEnvironmentVariable home("KAVRI_TEST_HOME_VALUE", "/home/test");
    const char* key = "Software\\Kavri Tests\\Helpers";
    // The bytes are stored lowest first, so they read as 0x0201.
    ASSERT_TRUE(RegistrySetValue(key, "dword", kRegistryDword, "\x01\x02\x00\x00", 4));
    // Typed as a number but two bytes long; the read must refuse it instead of returning a partial
    // value.
    ASSERT_TRUE(RegistrySetValue(key, "short", kRegistryDword, "\x01\x02", 2));
    // The lengths include the terminator: 25 characters and one zero byte.
    ASSERT_TRUE(RegistrySetValue(key, "expand", kRegistryExpandString, "%KAVRI_TEST_HOME_VALUE%/x", 26));
    ASSERT_TRUE(RegistrySetValue(key, "unset", kRegistryExpandString, "%KAVRI_NOT_SET%/x", 18));
    // Two strings with their terminators and a closing zero; reading it as a string yields the
    // first.
    ASSERT_TRUE(RegistrySetValue(key, "multi", 7, "one\0two\0\0", 9));
    ASSERT_TRUE(RegistrySetValue(key, "empty", kRegistryString, "", 0));

    uint32_t number = 0;
    EXPECT_TRUE(ReadRegistryDword(kRegistryRootCurrentUser, key, "dword", number));
    EXPECT_EQ(number, 0x201u);
    EXPECT_FALSE(ReadRegistryDword(kRegistryRootCurrentUser, key, "short", number));
    // A read that names its root does not look in the other one.
    EXPECT_FALSE(ReadRegistryDword(kRegistryRootLocalMachine, key, "dword", number));
    EXPECT_EQ(GetRegistryDwordValue(key, "short", 99), 99u);

    EXPECT_EQ(GetRegistryStringValue(key, "expand", "none"), "/home/test/x");
    // A variable that is not set stays in the text as written.
    EXPECT_EQ(GetRegistryStringValue(key, "unset", "none"), "%KAVRI_NOT_SET%/x");
    EXPECT_EQ(GetRegistryStringValue(key, "multi", "none"), "one");
    // An empty value counts as absent, so the default is returned.
    EXPECT_EQ(GetRegistryStringValue(key, "empty", "none"), "none");
    // A number is not converted to text; the type mismatch gives the default too.
    EXPECT_EQ(GetRegistryStringValue(key, "dword", "none"), "none");
    ASSERT_TRUE(SetRegistryStringValue(key, "text", "written"));
    EXPECT_EQ(GetRegistryStringValue(key, "text", "none"), "written");
    // ".." is a key's name like any other: the value stays inside the store.
    ASSERT_TRUE(SetRegistryStringValue("Software\\..\\escape", "text", "x"));
    EXPECT_EQ(GetRegistryStringValue("Software\\..\\escape", "text", "none"), "x");
    EXPECT_EQ(GetRegistryStringValue("escape", "text", "none"), "none");
    struct stat outside;
    EXPECT_NE(stat((folder / "kavri/escape").c_str(), &outside), 0);
    EXPECT_NE(stat((folder / "escape").c_str(), &outside), 0);
}
