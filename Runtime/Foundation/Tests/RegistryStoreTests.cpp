/*
 * Runs the registry functions against real folders and files on disk. The fixture points
 * XDG_CONFIG_HOME at a temporary folder before a test body starts, so the set, get, list and
 * delete calls find their store there without being handed a path. Most checks write through the
 * interface and read back through it. A few go behind it and inspect or overwrite the key's
 * `.values` file, to pin down the folder layout and what survives damage.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include "External/Win32/Registry.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
const char kKey[] = "Software\\Acme\\Game";

// A path that does not exist makes stat fail and gives false too, so a negative check with this
// helper also passes when nothing is there at all.
bool IsDirectoryPath(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Every test works in a store of its own.
class RegistryStore : public testing::Test
{
protected:
    // Must stay declared before m_ConfigHome, whose initialiser reads this folder's path. Members
    // are built in declaration order and destroyed in reverse, so the variable object is also gone
    // before the folder object is.
    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_ConfigHome{"XDG_CONFIG_HOME", m_Folder.Path().c_str()};
};
}

TEST_F(RegistryStore, RootFollowsTheConfigurationFolderOfTheUser)
{
    // The fixture's value is an absolute path, so it is used directly, with "kavri" appended.
    EXPECT_EQ(RegistryRootFolder(), m_Folder / "kavri");
    {
        ScopedEnvironmentVariable relative("XDG_CONFIG_HOME", "relative/path"); // must be absolute to count
        // With the relative value passed over, the root is built from HOME plus ".config".
        ScopedEnvironmentVariable home("HOME", "/home/someone");
        EXPECT_EQ(RegistryRootFolder(), "/home/someone/.config/kavri");
    }
}

TEST_F(RegistryStore, StoresTypedValuesAndReadsThemBack)
{
    // The bytes of 0x12345678 with the lowest first. All four differ, so any reordering in the
    // store would show.
    const uint8_t dword[4] = {0x78, 0x56, 0x34, 0x12};
    // Zeros at the front, in the middle and at the end: handling the data as a C string anywhere
    // would cut it short.
    const uint8_t binary[5] = {0, 1, 0, 0xFF, 0};
    ASSERT_TRUE(RegistrySetValue(kKey, "Width", kRegistryDword, dword, sizeof(dword)));
    ASSERT_TRUE(RegistrySetValue(kKey, "Blob", kRegistryBinary, binary, sizeof(binary)));
    // A null data pointer is accepted together with size 0, and the value then exists with no
    // bytes.
    ASSERT_TRUE(RegistrySetValue(kKey, "Empty", kRegistryBinary, nullptr, 0));
    // The type is kept as the number given, even when it is not one of the named constants.
    ASSERT_TRUE(RegistrySetValue(kKey, "Odd type", 77, "x", 1));

    RegistryValue value;
    ASSERT_TRUE(RegistryGetValue(kKey, "Width", value));
    EXPECT_EQ(value.type, kRegistryDword);
    EXPECT_EQ(value.data, std::vector<uint8_t>(dword, dword + 4));
    ASSERT_TRUE(RegistryGetValue(kKey, "Blob", value));
    EXPECT_EQ(value.data, std::vector<uint8_t>(binary, binary + 5));
    ASSERT_TRUE(RegistryGetValue(kKey, "Empty", value));
    // `value` still held the five bytes of "Blob" before this read, so the getter has to clear old
    // data and not merely add nothing.
    EXPECT_TRUE(value.data.empty());
    ASSERT_TRUE(RegistryGetValue(kKey, "Odd type", value));
    EXPECT_EQ(value.type, 77u);
    // The false result is what tells a missing value from one that exists but is empty, as above.
    EXPECT_FALSE(RegistryGetValue(kKey, "Missing", value));
    EXPECT_FALSE(RegistryGetValue("Software\\Nobody", "Width", value));

    // Names come back in the order they were first written; sorted order would put "Width" last.
    EXPECT_EQ(RegistryGetValueNames(kKey), (std::vector<std::string>{"Width", "Blob", "Empty", "Odd type"}));
}

TEST_F(RegistryStore, KeepsEachKeyInNestedFoldersWithOneValuesFile)
{
    ASSERT_TRUE(RegistrySetString(kKey, "Name", "value"));
    // Each part between backslashes becomes one folder level below the root.
    EXPECT_TRUE(IsDirectoryPath(m_Folder / "kavri/Software/Acme/Game"));
    EXPECT_FALSE(TemporaryFolder::ReadFile(m_Folder / "kavri/Software/Acme/Game/.values").empty());
    // This key was never set or created by name; it exists because a key below it does.
    EXPECT_TRUE(RegistryKeyExists("Software\\Acme"));
}

TEST_F(RegistryStore, ReplacesValuesAndMatchesNamesWithoutRegardToCase)
{
    ASSERT_TRUE(RegistrySetString(kKey, "Quality", "low"));
    // Both the key path and the value name differ from the first call in case alone.
    ASSERT_TRUE(RegistrySetString("software\\ACME\\game", "QUALITY", "high"));

    std::string text;
    ASSERT_TRUE(RegistryGetString(kKey, "quality", text));
    EXPECT_EQ(text, "high");
    // One name shows that the second write replaced the value and did not add "QUALITY" beside
    // "Quality".
    EXPECT_EQ(RegistryGetValueNames(kKey).size(), 1u);
    EXPECT_FALSE(IsDirectoryPath(m_Folder / "kavri/software")); // the existing folder was reused
}

TEST_F(RegistryStore, StoresTextWithItsTerminatingZero)
{
    ASSERT_TRUE(RegistrySetString(kKey, "Text", "abc"));
    RegistryValue value;
    ASSERT_TRUE(RegistryGetValue(kKey, "Text", value));
    EXPECT_EQ(value.type, kRegistryString);
    // Three characters are stored as four bytes.
    EXPECT_EQ(value.data, (std::vector<uint8_t>{'a', 'b', 'c', 0}));

    std::string text;
    // The same letters, but with the binary type and without the closing zero. The check below
    // therefore does not tell which of the two differences makes the text getter refuse.
    ASSERT_TRUE(RegistrySetValue(kKey, "Bytes", kRegistryBinary, "abc", 3));
    EXPECT_FALSE(RegistryGetString(kKey, "Bytes", text)); // not text
}

TEST_F(RegistryStore, OddKeyNamesAreKeysOfTheirOwnInsideTheStore)
{
    // Components that are no folder names as they are: each path is a distinct key whose value
    // reads back, and nothing is made outside the store.
    const char* odd[] = {
        "..",
        "Software\\..\\..\\etc",
        "Software\\.",
        "\\Software",
        "Software\\",
        "Software\\\\Acme",
        "Software/../x",
        "a/b",
        "Software\\.values",
        "Software\\%",
        "Software\\%25",
        "Software\\%2F",
    };
    // All keys are written before any is read. Each stores its own path under the same name "v",
    // so if two paths shared a folder, the later write would overwrite the earlier one and the
    // second loop would read the wrong text.
    for (const char* keyPath : odd)
    {
        SCOPED_TRACE(keyPath);
        EXPECT_TRUE(IsValidRegistryKeyPath(keyPath));
        ASSERT_TRUE(RegistrySetString(keyPath, "v", keyPath));
    }
    for (const char* keyPath : odd)
    {
        SCOPED_TRACE(keyPath);
        std::string text;
        ASSERT_TRUE(RegistryGetString(keyPath, "v", text));
        EXPECT_EQ(text, keyPath);
        EXPECT_EQ(RegistryGetValueNames(keyPath).size(), 1u);
    }
    // Taken literally, "Software\\..\\..\\etc" would climb from kavri/Software to the temporary
    // folder and create "etc" there, while "Software/../x" would end up as kavri/x.
    EXPECT_FALSE(IsDirectoryPath(m_Folder / "etc"));
    EXPECT_FALSE(IsDirectoryPath(m_Folder / "x"));
    EXPECT_FALSE(IsDirectoryPath(m_Folder / "kavri/x"));
    // "Software\\." and "Software\\" are keys below "Software", which keeps no values itself.
    EXPECT_TRUE(RegistryGetValueNames("Software").empty());
    // Deleting the empty-named key takes the keys below it ("Software\\\\Acme") and no other.
    ASSERT_TRUE(RegistryDeleteKey("Software\\"));
    EXPECT_FALSE(RegistryKeyExists("Software\\"));
    EXPECT_FALSE(RegistryKeyExists("Software\\\\Acme"));
    EXPECT_TRUE(RegistryKeyExists("Software\\."));
    EXPECT_TRUE(RegistryKeyExists("Software\\%"));

    // Only the empty path, which would be the store itself, is refused.
    for (const char* keyPath : {static_cast<const char*>(nullptr), ""})
    {
        // Null is treated like the empty path. The refusal matters most for deletion, where
        // accepting it would mean removing every key in the store.
        EXPECT_FALSE(IsValidRegistryKeyPath(keyPath));
        EXPECT_FALSE(RegistrySetString(keyPath, "v", "x"));
        EXPECT_FALSE(RegistryCreateKey(keyPath));
        EXPECT_FALSE(RegistryDeleteKey(keyPath));
    }
}

TEST_F(RegistryStore, DeletesValuesAndWholeKeys)
{
    ASSERT_TRUE(RegistrySetString(kKey, "A", "1"));
    ASSERT_TRUE(RegistrySetString(kKey, "B", "2"));
    // A key below kKey, there to show that deleting a key also removes what is nested in it.
    ASSERT_TRUE(RegistrySetString("Software\\Acme\\Game\\Sub", "C", "3"));

    // Deletion ignores case as well: "a" removes the value stored as "A".
    EXPECT_TRUE(RegistryDeleteValue(kKey, "a"));
    EXPECT_FALSE(RegistryDeleteValue(kKey, "A")); // already gone
    EXPECT_EQ(RegistryGetValueNames(kKey), std::vector<std::string>{"B"});

    EXPECT_TRUE(RegistryDeleteKey(kKey));
    EXPECT_FALSE(RegistryKeyExists(kKey));
    EXPECT_FALSE(RegistryKeyExists("Software\\Acme\\Game\\Sub"));
    // Deletion works downwards only; the parent stays although it holds no values and no longer
    // has this subkey.
    EXPECT_TRUE(RegistryKeyExists("Software\\Acme"));
    EXPECT_FALSE(RegistryDeleteKey(kKey));
}

TEST_F(RegistryStore, AForeignValuesFileReadsAsAnEmptyKey)
{
    // Creates the key's folder first, so that the raw write below has a place to go.
    ASSERT_TRUE(RegistryCreateKey(kKey));
    TemporaryFolder::WriteFile(m_Folder / "kavri/Software/Acme/Game/.values", "not a values file");
    RegistryValue value;
    EXPECT_FALSE(RegistryGetValue(kKey, "A", value));

    // A truncated record must not be read past its end.
    ASSERT_TRUE(RegistrySetString(kKey, "A", "1"));
    // The write just before succeeded on top of the foreign text, so a key with an unreadable file
    // becomes usable again with the next set.
    std::string contents = TemporaryFolder::ReadFile(m_Folder / "kavri/Software/Acme/Game/.values");
    // Cutting a single byte is the tightest case: all of the record is present except its last
    // byte.
    TemporaryFolder::WriteFile(m_Folder / "kavri/Software/Acme/Game/.values", contents.substr(0, contents.size() - 1));
    EXPECT_FALSE(RegistryGetValue(kKey, "A", value));
}

TEST_F(RegistryStore, ADamagedFileCostsLinearWorkAndKeepsEveryIntactValue)
{
    // Intact values around a megabyte of damage whose every few bytes read as a value header
    // with lengths that fit the rest of the file: each resynchronisation step could check
    // hundreds of kilobytes.
    const std::string big(70000, 'b');
    ASSERT_TRUE(RegistrySetString(kKey, "before", "1"));
    ASSERT_TRUE(RegistrySetString(kKey, "big before", big));
    const std::string path = m_Folder / "kavri/Software/Acme/Game/.values";
    // Taken before the key is deleted, so it holds the file header and the two "before" records.
    // The deletion then makes the next file start afresh with only the "after" records.
    const std::string head = TemporaryFolder::ReadFile(path);
    ASSERT_TRUE(RegistryDeleteKey(kKey));
    ASSERT_TRUE(RegistrySetString(kKey, "after", "2"));
    ASSERT_TRUE(RegistrySetString(kKey, "big after", big));
    const std::string tail = TemporaryFolder::ReadFile(path).substr(8); // without the file header
    std::string damage;
    // Adds 4 bytes at a time up to 1048576, which is 262144 repeats. The explicit length is needed
    // because the literal starts with a zero byte and would otherwise append nothing.
    while (damage.size() < (1u << 20))
        damage.append("\x00\x00\x04\x00", 4);
    const std::string contents = head + damage + tail;

    std::vector<RegistryNamedValue> values;
    bool damaged = false;
    RegistryParseStats stats;
    // Calls the parser directly because the work counters are handed out here. Damage is reported
    // through the flag while the values found are still delivered.
    RegistryParseValuesFile(contents, values, damaged, &stats);
    EXPECT_TRUE(damaged);
    std::vector<std::string> names;
    for (const RegistryNamedValue& value : values)
        names.push_back(value.name);
    // Both sides of the damage survive, in file order.
    EXPECT_EQ(names, (std::vector<std::string>{"before", "big before", "after", "big after"}));
    // 70000 letters and the terminating zero, 70001 bytes.
    EXPECT_EQ(values[3].value.data.size(), big.size() + 1);
    EXPECT_LE(stats.candidates, contents.size());
    // The contents are about 1.19 million bytes, so the limit is near 57 million. Checking 100 KB
    // at each of the 262144 repeats would need over 26 billion. Counting bytes instead of time
    // keeps the result independent of the machine.
    EXPECT_LE(stats.bytesChecksummed, 48 * contents.size());

    // The same through the store.
    TemporaryFolder::WriteFile(path, contents);
    bool readDamaged = false;
    // A damaged file still counts as a successful read.
    ASSERT_TRUE(RegistryReadKey(kKey, values, &readDamaged));
    EXPECT_TRUE(readDamaged);
    // `values` already held four entries from the direct parse, so four here also means the list
    // is replaced and not extended.
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(RegistryStore, LosesNoValueWhenThreadsWriteOneKeyAtOnce)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
    {
        // `t` is captured by value because the loop goes on changing it while the thread runs.
        writers.emplace_back([t] {
            for (int i = 0; i < 6; ++i)
                RegistrySetString(kKey, ("v" + std::to_string(t) + "_" + std::to_string(i)).c_str(), "x");
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // 4 threads with 6 distinct names each make 24. The values of a key share one file, so two
    // overlapping read-change-write rounds would drop a name. The writers ignore their results; a
    // failed set shows up here too.
    EXPECT_EQ(RegistryGetValueNames(kKey).size(), 24u);
}
