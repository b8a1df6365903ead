// Player preferences on the registry store: names, encodings, defaults, damaged files, any
// company and product names, writes that reach the store at once, and saves that crash.
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include "External/Win32/Registry.h"
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Exercises the preferences against a registry store kept in files under a temporary
// XDG_CONFIG_HOME, so the tests do not touch the user's settings. The preference functions answer
// from values held in memory, while the Registry functions look at the store itself; comparing the
// two shows what was really written. PlayerPrefsReloadRegistry drops the memory and reads the
// store again, so it must follow a change made behind the preferences' back. The key is built from
// the company and product of the installed PlayerSettings, which UseNames changes.
class PlayerPrefs : public ::testing::Test
{
protected:
    PlayerPrefs() : m_Config("XDG_CONFIG_HOME", m_Folder.Path().c_str())
    {
        UseNames("Kavri Tests", "Prefs Game");
        SetPlayerSettings(&m_Settings);
    }
    ~PlayerPrefs() override
    {
        // Must come before the settings are withdrawn: the key to delete is named by them.
        PlayerPrefsDeleteAllRegistry();
        SetPlayerSettings(nullptr);
    }
    void UseNames(const char* company, const char* product)
    {
        m_Settings.companyName = company;
        m_Settings.productName = product;
    }
    std::string KeyPath() const
    {
        return std::string("Software\\") + m_Settings.companyName.c_str() + "\\" + m_Settings.productName.c_str();
    }
    std::string ValuesFile() const
    {
        // A registry key maps to nested folders, and its values lie together in one file named
        // ".values".
        return m_Folder.Path() + "/kavri/Software/" + m_Settings.companyName.c_str() + "/" +
               m_Settings.productName.c_str() + "/.values";
    }
    void Store(const char* name, uint32_t type, const std::string& bytes)
    {
        ASSERT_TRUE(RegistrySetValue(KeyPath().c_str(), name, type, bytes.data(), bytes.size()));
        // The value was written past the preferences, so without a reload they would go on
        // answering from what they held before.
        PlayerPrefsReloadRegistry();
    }

    // Declared before m_Config, whose initialiser needs this folder's path.
    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_Config;
    PlayerSettings m_Settings;
};
}

TEST(PlayerPrefsNames, ValueNamesCarryTheSignExtendingHash)
{
    // The hash starts at 5381 and for each byte multiplies by 33 and then XORs the byte in: 177604
    // after "a", 5860902 after "b", 193409669 after "c". The result is appended in decimal after
    // "_h".
    EXPECT_EQ(PlayerPrefsValueName("abc"), "abc_h193409669");
    // A byte of 0xC3 enters as -61: the hash differs from the one taking it as 195.
    const char* accented = "\xC3\xA9";
    // The same hash with bytes taken as 0 to 255, to show that the two readings part as soon as a
    // byte is above 127.
    uint32_t unsignedHash = 5381;
    for (const char* c = accented; *c != '\0'; ++c)
        unsignedHash = (unsignedHash * 33) ^ static_cast<unsigned char>(*c);
    EXPECT_NE(PlayerPrefsHashKey(accented, 2), unsignedHash);
    // 0xC3 is 195 - 256 = -61 and 0xA9 is 169 - 256 = -87. Widened to 32 bits they have their
    // upper 24 bits set, so the XOR flips those as well.
    const uint32_t signedHash = ((5381u * 33) ^ static_cast<uint32_t>(-61)) * 33 ^ static_cast<uint32_t>(-87);
    EXPECT_EQ(PlayerPrefsHashKey(accented, 2), signedHash);
    // Keys differing in case are different preferences.
    EXPECT_NE(PlayerPrefsValueName("Key"), PlayerPrefsValueName("key"));
}

TEST(PlayerPrefsNames, TheKeyPathTakesCompanyAndProductByteForByte)
{
    EXPECT_EQ(PlayerPrefsKeyPath("Company", "Product"), "Software\\Company\\Product");
    // Empty names still leave both separators, so the path ends in two backslashes.
    EXPECT_EQ(PlayerPrefsKeyPath("", ""), "Software\\\\");
    EXPECT_EQ(PlayerPrefsKeyPath("..", "Pro/duct"), "Software\\..\\Pro/duct");
    EXPECT_EQ(PlayerPrefsKeyPath("Société", "Jeu été"), "Software\\Société\\Jeu été");
}

TEST_F(PlayerPrefs, EveryTypeRoundTripsThroughASaveIncludingNonAsciiNames)
{
    ASSERT_TRUE(PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", 1920));
    ASSERT_TRUE(PlayerPrefsSetIntRegistry("negative", -7));
    ASSERT_TRUE(PlayerPrefsSetFloatRegistry("volume", 0.3f));
    ASSERT_TRUE(PlayerPrefsSetStringRegistry("名前", "Zoë ✓"));
    ASSERT_TRUE(PlayerPrefsSetStringRegistry("empty", ""));
    EXPECT_EQ(PlayerPrefsGetIntRegistry("negative", 0), -7); // visible before the save
    ASSERT_TRUE(PlayerPrefsSaveRegistry());
    // Forgets the values in memory, so the reads below prove what the save put into the store.
    PlayerPrefsReloadRegistry();

    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", 0), 1920);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("negative", 0), -7);
    // Exact comparison holds: the float is widened to a double for storage, and narrowing it again
    // loses nothing.
    EXPECT_EQ(PlayerPrefsGetFloatRegistry("volume", 0.0f), 0.3f);
    EXPECT_EQ(PlayerPrefsGetStringRegistry("名前", "default"), "Zoë ✓");
    // An empty text is stored as one zero byte and is not the default.
    EXPECT_EQ(PlayerPrefsGetStringRegistry("empty", "default"), "");

    // The stored bytes are the documented encodings under the hashed names.
    RegistryValue value;
    ASSERT_TRUE(RegistryGetValue(KeyPath().c_str(), PlayerPrefsValueName("negative").c_str(), value));
    EXPECT_EQ(value.type, uint32_t(kRegistryDword));
    // -7 is 0xFFFFFFF9, stored with the lowest byte first.
    EXPECT_EQ(value.data, (std::vector<uint8_t>{0xF9, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(RegistryGetValue(KeyPath().c_str(), PlayerPrefsValueName("volume").c_str(), value));
    EXPECT_EQ(value.type, uint32_t(kRegistryDword));
    double widened = 0;
    // A float is stored as an eight-byte double under the same type as an int, so the size is what
    // tells the two apart on reading.
    ASSERT_EQ(value.data.size(), 8u);
    std::memcpy(&widened, value.data.data(), 8);
    EXPECT_EQ(widened, double(0.3f));
    ASSERT_TRUE(RegistryGetValue(KeyPath().c_str(), PlayerPrefsValueName("名前").c_str(), value));
    EXPECT_EQ(value.type, uint32_t(kRegistryBinary));
    EXPECT_EQ(std::string(value.data.begin(), value.data.end()), std::string("Zoë ✓") + '\0');
    // Writing creates the hashed name alone; the plain name must stay absent.
    EXPECT_FALSE(RegistryGetValue(KeyPath().c_str(), "negative", value));
}

TEST_F(PlayerPrefs, StoredValuesOfTheWrongTypeOrSizeGiveTheDefault)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        std::string bytes;
        int asInt;
        float asFloat;
        const char* asString;
    };
    const std::string four("\x05\x00\x00\x00", 4);
    double two = 2.0;
    const std::string eight(reinterpret_cast<const char*>(&two), 8);
    // An int needs exactly four bytes and a float eight. Text in a binary value ends at its first
    // zero, so 05 00 00 00 reads as the single character 5, or at the end of the data if there is
    // none. A string value counts only if it is ASCII, and a binary value without bytes gives the
    // default, unlike a saved empty text, which has one zero byte.
    const Case cases[] = {
        {"binary int", kRegistryBinary, four, 5, -1.0f, "\x05"},
        {"dword int", kRegistryDword, four, 5, -1.0f, "default"},
        {"eight bytes", kRegistryDword, eight, -1, 2.0f, "default"},
        {"text", kRegistryString, std::string("ascii\0", 6), -1, -1.0f, "ascii"},
        {"non-ascii text", kRegistryString, std::string("\xC3\xA9\0", 3), -1, -1.0f, "default"},
        {"unterminated", kRegistryBinary, "abc", -1, -1.0f, "abc"},
        {"empty", kRegistryBinary, "", -1, -1.0f, "default"},
        {"other type", 11, four, -1, -1.0f, "default"},
    };
    for (const Case& c : cases)
    {
        Store(PlayerPrefsValueName(c.name).c_str(), c.type, c.bytes);
        EXPECT_EQ(PlayerPrefsGetIntRegistry(c.name, -1), c.asInt) << c.name;
        EXPECT_EQ(PlayerPrefsGetFloatRegistry(c.name, -1.0f), c.asFloat) << c.name;
        EXPECT_EQ(PlayerPrefsGetStringRegistry(c.name, "default"), c.asString) << c.name;
        // The key counts as present even where no getter can read its value.
        EXPECT_TRUE(PlayerPrefsHasKeyRegistry(c.name)) << c.name;
    }
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("missing"));
    EXPECT_EQ(PlayerPrefsGetIntRegistry("missing", 17), 17);
}

TEST_F(PlayerPrefs, ThePlainNameIsReadAndDeletedBesideTheHashedOne)
{
    Store("legacy", kRegistryDword, std::string("\x09\x00\x00\x00", 4));
    EXPECT_TRUE(PlayerPrefsHasKeyRegistry("legacy"));
    EXPECT_EQ(PlayerPrefsGetIntRegistry("legacy", 0), 9);

    // The new value goes under the hashed name and the plain entry stays in the store with 9.
    // Reading 10 below shows that the hashed name is looked up first.
    ASSERT_TRUE(PlayerPrefsSetIntRegistry("legacy", 10));
    ASSERT_TRUE(PlayerPrefsSaveRegistry());
    RegistryValue value;
    EXPECT_TRUE(RegistryGetValue(KeyPath().c_str(), "legacy", value));
    EXPECT_EQ(PlayerPrefsGetIntRegistry("legacy", 0), 10);

    // Both names have to go: if just the hashed one were deleted, the old 9 would come back
    // through the plain name.
    ASSERT_TRUE(PlayerPrefsDeleteKeyRegistry("legacy"));
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("legacy"));
    ASSERT_TRUE(PlayerPrefsSaveRegistry());
    EXPECT_TRUE(RegistryGetValueNames(KeyPath().c_str()).empty());
}

TEST_F(PlayerPrefs, AnyNamesStoreTheirOwnValuesAndDeleteAllTouchesNoOtherGame)
{
    UseNames("Other Company", "Other Game");
    ASSERT_TRUE(PlayerPrefsSetIntRegistry("kept", 1));

    struct Case
    {
        const char* company;
        const char* product;
        bool deletesAll; // the names make a key of this game alone
    };
    // The player settings' default names are empty.
    const Case cases[] = {
        {"", "", false},
        {"", "Other Game", false},
        {"Other Company", "", false},
        {"Other Company", "Sub\\Game", false},
        {"..", "x", true},
        {"Other Company", "../Other Company", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.company) + " / " + c.product);
        UseNames(c.company, c.product);
        EXPECT_TRUE(PlayerPrefsSetIntRegistry("key", 7));
        EXPECT_TRUE(PlayerPrefsSetFloatRegistry("volume", 0.5f));
        EXPECT_TRUE(PlayerPrefsSetStringRegistry("name", c.product));
        PlayerPrefsReloadRegistry();
        EXPECT_EQ(PlayerPrefsGetIntRegistry("key", 0), 7);
        EXPECT_EQ(PlayerPrefsGetFloatRegistry("volume", 0.0f), 0.5f);
        EXPECT_EQ(PlayerPrefsGetStringRegistry("name", "none"), c.product);
        EXPECT_EQ(PlayerPrefsGetIntRegistry("kept", 5), 5); // another game's value
        RegistryValue value;
        EXPECT_TRUE(RegistryGetValue(KeyPath().c_str(), PlayerPrefsValueName("key").c_str(), value));

        // Capture starts after the writes, so the message looked for below can only come from
        // DeleteAll.
        KavriTestSupport::LogCapture log;
        EXPECT_EQ(PlayerPrefsDeleteAllRegistry(), c.deletesAll);
        EXPECT_EQ(PlayerPrefsHasKeyRegistry("key"), !c.deletesAll);
        EXPECT_EQ(log.Contains("PlayerPrefs.DeleteAll did nothing"), !c.deletesAll) << log.Text();
    }

    UseNames("Other Company", "Other Game");
    PlayerPrefsReloadRegistry();
    EXPECT_EQ(PlayerPrefsGetIntRegistry("kept", 0), 1);
    EXPECT_TRUE(PlayerPrefsDeleteAllRegistry());
    // DeleteAll removes the game's own key and leaves the company's key above it, where other
    // games may live.
    EXPECT_FALSE(RegistryKeyExists("Software\\Other Company\\Other Game"));
    EXPECT_TRUE(RegistryKeyExists("Software\\Other Company"));

    SetPlayerSettings(nullptr);
    // Without player settings there is no key to write to, so the call must report failure. They
    // are put back afterwards for the clean-up in the fixture's destructor.
    EXPECT_FALSE(PlayerPrefsSetIntRegistry("key", 1));
    SetPlayerSettings(&m_Settings);
}

TEST_F(PlayerPrefs, EveryChangeReachesTheStoreWithoutASave)
{
    // The player's own writes (a resolution switch, a command-line override) must survive a
    // process that never shuts down cleanly.
    struct Case
    {
        const char* what;
        std::function<bool()> change;
        const char* name;
        bool present;
    };
    // Written under the plain name, so that the last row can show a delete reaching the store for
    // that name too.
    ASSERT_TRUE(RegistrySetValue(KeyPath().c_str(), "legacy", kRegistryDword, "\x01\x00\x00\x00", 4));
    PlayerPrefsReloadRegistry();
    const Case cases[] = {
        {"int", [] { return PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", 800); },
         "Screenmanager Resolution Width", true},
        {"float", [] { return PlayerPrefsSetFloatRegistry("volume", 0.25f); }, "volume", true},
        {"text", [] { return PlayerPrefsSetStringRegistry("player", "Ada"); }, "player", true},
        {"delete", [] { return PlayerPrefsDeleteKeyRegistry("player"); }, "player", false},
        {"delete plain name", [] { return PlayerPrefsDeleteKeyRegistry("legacy"); }, "legacy", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.change()) << c.what;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Another process sees exactly what the store holds.
            RegistryValue value;
            // Asks the registry directly: the preferences' in-memory values were copied by the
            // fork and would agree with the parent even if nothing had reached the store.
            const bool hashed = RegistryGetValue(KeyPath().c_str(), PlayerPrefsValueName(c.name).c_str(), value);
            const bool plain = RegistryGetValue(KeyPath().c_str(), c.name, value);
            // A delete passes only if both names are gone. _exit leaves without running the
            // fixture's destructors, which would remove the folder the parent is still using.
            _exit((hashed || plain) == c.present ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    }
    // Reads after the writes see them without reading the store again.
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", 0), 800);
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("legacy"));
}

TEST_F(PlayerPrefs, ADamagedFileKeepsItsGoodEntriesAndWarns)
{
    for (const char* name : {"first", "second", "third"})
        ASSERT_TRUE(PlayerPrefsSetStringRegistry(name, KavriStr(name) + " value"));
    ASSERT_TRUE(PlayerPrefsSaveRegistry());

    // Flip a byte inside the second entry's text.
    std::string bytes = TemporaryFolder::ReadFile(ValuesFile());
    const size_t at = bytes.find("second value");
    ASSERT_NE(at, std::string::npos);
    // Changes the "o" of "second" (0x6F) to "O" (0x4F). The file keeps its length and the text
    // stays readable, so the damage has to be noticed from the entry's content, and the third
    // entry stays where it was.
    bytes[at + 3] ^= 0x20;
    TemporaryFolder::WriteFile(ValuesFile(), bytes);

    KavriTestSupport::LogCapture log;
    PlayerPrefsReloadRegistry();
    EXPECT_EQ(PlayerPrefsGetStringRegistry("first", "lost"), "first value");
    EXPECT_EQ(PlayerPrefsGetStringRegistry("second", "lost"), "lost");
    EXPECT_EQ(PlayerPrefsGetStringRegistry("third", "lost"), "third value");
    EXPECT_TRUE(log.Contains("were damaged")) << log.Text();

    // A file cut short keeps what precedes the cut.
    TemporaryFolder::WriteFile(ValuesFile(), bytes.substr(0, bytes.size() - 4));
    PlayerPrefsReloadRegistry();
    EXPECT_EQ(PlayerPrefsGetStringRegistry("first", "lost"), "first value");
    EXPECT_EQ(PlayerPrefsGetStringRegistry("third", "lost"), "lost");

    // The next save writes a clean file.
    ASSERT_TRUE(PlayerPrefsSetIntRegistry("fourth", 4));
    ASSERT_TRUE(PlayerPrefsSaveRegistry());
    std::vector<RegistryNamedValue> values;
    bool damaged = true;
    ASSERT_TRUE(RegistryReadKey(KeyPath().c_str(), values, &damaged));
    EXPECT_FALSE(damaged);
    // "first" and "fourth" remain: "second" was lost to the flipped byte and "third" to the cut.
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(PlayerPrefs, ASaveKilledMidwayLeavesTheOldOrTheNewFileWhole)
{
    const int kCount = 20000;
    {
        // A change outside a batch goes to the store at once; the batch keeps these 20000 from
        // each causing a write of their own.
        PlayerPrefsBatch batch;
        for (int i = 0; i < kCount; ++i)
            ASSERT_TRUE(PlayerPrefsSetIntRegistry(("old " + std::to_string(i)).c_str(), i));
    }
    ASSERT_TRUE(PlayerPrefsSaveRegistry());

    // The attempts share one store. Once a save has landed, later children write the same "new"
    // names again, so the count stays at 40000 and the check below still holds.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            PlayerPrefsBatch batch;
            for (int i = 0; i < kCount; ++i)
                PlayerPrefsSetIntRegistry(("new " + std::to_string(i)).c_str(), i);
            const char go = 'g';
            // Tells the parent that the values are set and the save is about to begin, so the kill
            // is timed from there and not from the fork.
            [[maybe_unused]] ssize_t written = write(ready[1], &go, 1);
            PlayerPrefsSaveRegistry();
            _exit(0);
        }
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        // Later attempts let the save get further before the kill.
        usleep(static_cast<useconds_t>(attempt * 3000));
        // Comes 0, 3, 6 or 9 milliseconds after the signal byte. The child may have finished by
        // then; it is not yet reaped, so its process id still belongs to it.
        kill(child, SIGKILL);
        int status = 0;
        // Besides reaping the child, this makes sure it has stopped writing before the store is
        // examined.
        waitpid(child, &status, 0);
        close(ready[0]);
        close(ready[1]);

        std::vector<RegistryNamedValue> values;
        bool damaged = true;
        ASSERT_TRUE(RegistryReadKey(KeyPath().c_str(), values, &damaged));
        EXPECT_FALSE(damaged);
        // Either the save did not land (old values only) or it landed whole.
        EXPECT_TRUE(values.size() == size_t(kCount) || values.size() == size_t(2 * kCount)) << values.size();
        PlayerPrefsReloadRegistry();
        // The old values belong to both permitted outcomes, so this one must be readable whichever
        // file was left.
        EXPECT_EQ(PlayerPrefsGetIntRegistry("old 12345", -1), 12345);
    }
}
