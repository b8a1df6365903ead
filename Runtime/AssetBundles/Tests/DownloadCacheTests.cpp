// The download cache: folder and entry names, the "__info" files, the space and expiry of a
// game's cache, and what scripts may clean. Every test keeps its cache under a folder of its own
// ($XDG_CACHE_HOME).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/AssetBundles/Cache.h"
#include "Runtime/AssetBundles/CacheInfoFiles.h"
#include "Runtime/AssetBundles/CachePaths.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Checks the download cache from the bottom up: the names of folders and entries, the root they
// lie under, the text of the "__info" files, then counting, freeing, expiring and cleaning on real
// folders. The fixture points the cache home at a temporary folder, opens a cache named "game"
// with a small limit and waits for its index thread. Tests write entries straight to disk, so a
// cache has to be opened again before it counts them. The caching manager is shared by the
// process, so teardown stops the thread and lifts the limit.
class DownloadCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Home.Path().empty());
        CreateFileSystem();
        GetCachingManager().OpenCache("game", 1000);
        WaitUntilReady(Current());
    }
    void TearDown() override
    {
        // The index thread works on files, so it is stopped before the file system is destroyed
        // below.
        GetCachingManager().GetCurrentCache().StopIndexThread();
        // The manager keeps its limit after this test, so the small one is replaced by the largest
        // signed 64-bit value.
        GetCachingManager().GetCurrentCache().SetMaximumBytes(0x7FFFFFFFFFFFFFFFull);
        DestroyFileSystem();
    }

    Cache& Current() { return GetCachingManager().GetCurrentCache(); }
    // An entry folder of the game's cache with one file of `size` bytes, last used at `time`.
    KavriStr MakeEntry(const std::string& name, size_t size, uint64_t time)
    {
        // With true the folder is created as well; with false, as other tests use it, only the
        // path is formed.
        const KavriStr folder = GetCachePath(KavriStr(("game/" + name).c_str()), true);
        EXPECT_FALSE(folder.empty());
        EXPECT_TRUE(WriteBytesToFile(std::string(size, 'x').data(), size, AppendPathName(folder, "CAB-data")));
        // The return value is the number of bytes written, 0 on failure. The time stored here is
        // what expiry and the least-recently-used order go by, not the file's own date.
        EXPECT_NE(WriteEntryInfo(folder, {"CAB-data"}, time), 0u);
        return folder;
    }
    // The ASSERT leaves only this helper, so a calling test goes on after a timeout, with the
    // failure recorded.
    void WaitUntilReady(Cache& cache)
    {
        for (int i = 0; i < 500 && !cache.IsReady(); ++i)
            Thread::Sleep(0.01);
        ASSERT_TRUE(cache.IsReady());
    }

    // Declared before the variable below, whose initialiser reads its path. Destruction runs the
    // other way, so the environment is put back before the folder goes.
    TemporaryFolder m_Home;
    ScopedEnvironmentVariable m_CacheHome{"XDG_CACHE_HOME", m_Home.Path().c_str()};
};

// Takes the length along, so a NUL inside a name shows up in a comparison instead of ending the
// text.
std::string Text(const KavriStr& text) { return std::string(text.c_str(), text.size()); }
} // namespace

// Works on names alone and touches no folder, so it needs no fixture.
TEST(DownloadCacheNames, FolderAndEntryNamesAreOnePlainComponent)
{
    struct FolderCase
    {
        const char* company;
        const char* product;
        bool legacy;
        const char* expected;
    };
    // Company and product are joined by "_" and other characters than letters, digits, spaces and
    // the like give way to "_". Replacement goes by byte: the accented letter is two bytes in
    // UTF-8, so it gives two underscores and the joint a third, "caf___a".
    const FolderCase folders[] = {
        {"Orbit Games", "Star 2", false, "Orbit Games_Star 2"},
        {"Orbit.Games", "Star!", false, "Orbit_Games_Star_"},
        // The legacy form replaces the character after an offending one; the one at the end stays,
        // unless it would leave the folder.
        {"Orbit.Games", "Star!", true, "Orbit._ames_Star!"},
        {"../..", "x/", true, "._____x_"},
        {"caf\xc3\xa9", "a", false, "caf___a"},
    };
    for (const FolderCase& test : folders)
    {
        const KavriStr name = MakeCacheFolderName(test.company, test.product, test.legacy);
        EXPECT_EQ(Text(name), test.expected) << test.company << " / " << test.product;
        EXPECT_TRUE(IsPlainCacheFolderName(name)) << test.expected;
    }

    // Refused are names that are empty, climb or hold a separator of either kind, and the three
    // the cache uses for itself: "Temp", "__lock" and "__info".
    for (const char* refused : {"", ".", "..", "a/b", "..\\x", "Temp", "__lock", "__info"})
        EXPECT_FALSE(IsPlainCacheFolderName(refused)) << refused;

    const KavriStr abc = GenerateHash(reinterpret_cast<const uint8_t*>("abc"), 3);
    // The well-known SHA-1 digest of "abc". It pins the hash, since a different one would give
    // every entry already on disk another name.
    EXPECT_EQ(Text(abc), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The URL's last component names the entry: a query or another host does not change it, a
    // version hash does, and the name is always 40 hexadecimal digits.
    const Hash128 none;
    // The cast comes before the shift, because shifting a 32-bit 7 by 32 would be undefined.
    const Hash128 version(0, uint64_t(7) << 32);
    EXPECT_EQ(GetCacheEntryName("http://a/b/props.bundle?v=2", none),
              GetCacheEntryName("https://c/props.bundle", none));
    // The default hash adds nothing: the name is the digest of the 12 characters "props.bundle"
    // alone.
    EXPECT_EQ(Text(GetCacheEntryName("http://a/props.bundle", none)),
              Text(GenerateHash(reinterpret_cast<const uint8_t*>("props.bundle"), 12)));
    EXPECT_NE(GetCacheEntryName("http://a/props.bundle", none), GetCacheEntryName("http://a/props.bundle", version));
    // With a version, its text is appended to the last component and the two are hashed as one
    // string.
    const std::string versioned = "props.bundle" + Text(Hash128ToString(version));
    EXPECT_EQ(GetCacheEntryName("http://a/props.bundle", version),
              GenerateHash(reinterpret_cast<const uint8_t*>(versioned.data()), versioned.size()));
    // URLs whose last part is missing or climbs are hashed like the rest, so none of their text
    // reaches a path. The digest's 20 bytes give 40 digits.
    for (const char* url : {"http://a/..", "http://a/../../x", "/", ""})
        EXPECT_EQ(GetCacheEntryName(url, none).size(), 40u) << url;
}

// Goes through the choices in turn: the name without a space when neither folder exists, the one
// with a space when only that exists, and the first again once both do.
TEST_F(DownloadCacheTest, TheRootFollowsTheEnvironmentAndAnExistingEditionFolder)
{
    const std::string base = m_Home.Path();
    EXPECT_EQ(Text(GetCacheRoot()), base + "/Kavri/GamePlayer/Cache");
    ASSERT_TRUE(CreateDirectoryAndParents(KavriStr((base + "/Kavri/Game Player").c_str())));
    EXPECT_EQ(Text(GetCacheRoot()), base + "/Kavri/Game Player/Cache");
    ASSERT_TRUE(CreateDirectoryAndParents(KavriStr((base + "/Kavri/GamePlayer").c_str())));
    EXPECT_EQ(Text(GetCacheRoot()), base + "/Kavri/GamePlayer/Cache");
    {
        // A relative XDG_CACHE_HOME is passed over, and the root falls back to ".cache" under
        // HOME.
        ScopedEnvironmentVariable relative("XDG_CACHE_HOME", "relative");
        ScopedEnvironmentVariable home("HOME", base.c_str());
        EXPECT_EQ(Text(GetCacheRoot()), base + "/.cache/Kavri/GamePlayer/Cache");
        ScopedEnvironmentVariable noHome("HOME", nullptr);
        // Without either variable there is no root, and a path asked for with creation is empty
        // too, so nothing is made relative to the working directory.
        EXPECT_TRUE(GetCacheRoot().empty());
        EXPECT_TRUE(GetCachePath("game", true).empty());
    }
}

TEST_F(DownloadCacheTest, TheGameKeepsAnExistingLegacyFolder)
{
    PlayerSettings settings;
    settings.companyName = "Orbit.Games";
    settings.productName = "Star!";
    // Kept because the global pointer is about to be aimed at a local object.
    PlayerSettings* saved = GetPlayerSettingsPtr();
    SetPlayerSettings(&settings);
    EXPECT_EQ(Text(GetCacheFolderName()), "Orbit_Games_Star_");
    // Creating the legacy folder is all that changes between the two checks: its existence
    // switches the name the game uses.
    ASSERT_FALSE(GetCachePath("Orbit._ames_Star!", true).empty());
    EXPECT_EQ(Text(GetCacheFolderName()), "Orbit._ames_Star!");
    SetPlayerSettings(saved);
}

TEST_F(DownloadCacheTest, EntryInfoFilesRoundTripAndDamagedOnesAreRefused)
{
    const KavriStr folder = GetCachePath("game/entry", true);
    ASSERT_FALSE(folder.empty());
    // A time past 2038 survives.
    const uint64_t late = 4102444800ull; // 2100-01-01
    // The entry form is a negative first line, the time, the count of names and then the names,
    // one to a line. The time 4102444800 is above 2147483647, the most a signed 32-bit value
    // holds.
    ASSERT_EQ(WriteEntryInfo(folder, {"CAB-a", "CAB-a.resource"}, late),
              std::string("-1\n4102444800\n2\nCAB-a\nCAB-a.resource\n").size());
    uint64_t time = 0;
    std::vector<KavriStr> names;
    ASSERT_TRUE(ReadEntryInfo(folder, &time, &names));
    EXPECT_EQ(time, late);
    EXPECT_EQ(names, (std::vector<KavriStr>{"CAB-a", "CAB-a.resource"}));

    struct Case
    {
        const char* what;
        const char* text;
        bool withNames;
        bool expected;
    };
    // The negative first line tells an entry's file from a game folder's, which begins with a
    // time. The text "-1\n5\n1\n" is in here twice: it passes when only the time is wanted and
    // fails when the one name it counts is asked for too.
    const Case cases[] = {
        {"the entry form", "-1\n5\n1\nCAB-a\n", true, true},
        {"extra lines are ignored", "-1\n5\n1\nCAB-a\nCAB-b\n", true, true},
        {"a first line that is not negative", "1\n5\n1\nCAB-a\n", true, false},
        {"no time", "-1\n", false, false},
        {"no count", "-1\n5\n", false, false},
        {"no count but names not asked for", "-1\n5\n1\n", false, true},
        {"no names after the count", "-1\n5\n1\n", true, false},
        {"fewer names than counted", "-1\n5\n3\nCAB-a\nCAB-b\n", true, false},
        {"a huge count", "-1\n5\n2147483647\nCAB-a\n", true, false},
        {"a negative count", "-1\n5\n-4\nCAB-a\n", true, false},
        {"a name that leaves the folder", "-1\n5\n1\n../../secret\n", true, false},
        {"a name that is the lock", "-1\n5\n1\n__lock\n", true, false},
        {"an empty file", "", true, false},
    };
    for (const Case& test : cases)
    {
        TemporaryFolder::WriteFile(Text(AppendPathName(folder, "__info")), test.text);
        std::vector<KavriStr> read;
        // A null list asks for the time only, so the names are not needed.
        EXPECT_EQ(ReadEntryInfo(folder, &time, test.withNames ? &read : nullptr), test.expected) << test.what;
    }

    // A NUL inside a name would cut the path it becomes short ("..").
    TemporaryFolder::WriteFile(Text(AppendPathName(folder, "__info")), std::string("-1\n5\n1\n..\0x\n", 12));
    // The explicit length of 12, 7 bytes for the first three lines and 5 for the name line,
    // carries the NUL into the file. Without it the literal would end at "..".
    EXPECT_FALSE(ReadEntryInfo(folder, &time, &names));

    // The game folder's "__info".
    const KavriStr game = GetCachePath("game", false);
    ASSERT_TRUE(WriteFolderInfoFile(game, late, 17));
    // The folder form is the expiry time, a 1 and the least recent use.
    EXPECT_EQ(TemporaryFolder::ReadFile(Text(AppendPathName(game, "__info"))), "4102444800\n1\n17\n");
    uint64_t expiry = 0;
    uint64_t leastRecent = 0;
    EXPECT_TRUE(ReadFolderInfo(game, expiry, leastRecent));
    EXPECT_EQ(expiry, late);
    EXPECT_EQ(leastRecent, 17u);
    TemporaryFolder::WriteFile(Text(AppendPathName(game, "__info")), "99\n0\n5\n");
    // Only the second line differs in kind from the accepted form: 0 where a 1 is needed.
    EXPECT_FALSE(ReadFolderInfo(game, expiry, leastRecent));
    TemporaryFolder::WriteFile(Text(AppendPathName(game, "__info")), "99\n");
    // A file with nothing but its first line is still accepted, and the expiry is read from it.
    EXPECT_TRUE(ReadFolderInfo(game, expiry, leastRecent));
    EXPECT_EQ(expiry, 99u);
}

TEST_F(DownloadCacheTest, TheIndexCountsEntriesAndDropsExpiredOnes)
{
    const uint64_t now = GetCacheTimeNow();
    const KavriStr fresh = MakeEntry("fresh", 100, now);
    // Ten past the longest delay that can be set, so the entry is expired whatever the current
    // delay is.
    MakeEntry("old", 50, now - Cache::kMaxExpirationDelay - 10);
    // A time of 0 counts as no date rather than a very old one, so this entry has to survive.
    const KavriStr undated = MakeEntry("undated", 30, 0);
    // A cache of its own on the same folder, because the fixture's was indexed before these
    // entries were written.
    Cache cache;
    cache.Open("game", true);
    WaitUntilReady(cache);
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    // Each entry's files and its "__info".
    EXPECT_EQ(GetFolderSize(undated), 30 + std::string("-1\n0\n1\nCAB-data\n").size());
    EXPECT_EQ(cache.GetUsedBytes(), GetFolderSize(fresh) + GetFolderSize(undated));
    // The expired entry is deleted from disk, not merely left out of the count.
    EXPECT_FALSE(IsDirectoryCreated(GetCachePath("game/old", false)));
    EXPECT_TRUE(IsFileCreated(GetCachePath("game/__info", false)));
}

TEST_F(DownloadCacheTest, FreeingSpaceDeletesTheLeastRecentlyUsedEntriesNotInUse)
{
    const uint64_t now = GetCacheTimeNow();
    // The times lie 100 apart and set the order in which entries may be deleted.
    const KavriStr oldest = MakeEntry("oldest", 100, now - 300);
    const KavriStr held = MakeEntry("held", 100, now - 200);
    const KavriStr locked = MakeEntry("locked", 100, now - 100);
    const KavriStr newest = MakeEntry("newest", 100, now);
    Cache& cache = Current();
    // Opened again so that the four entries written directly to disk are counted.
    cache.Open("game", true);
    WaitUntilReady(cache);
    const uint64_t used = cache.GetUsedBytes();
    // With the limit at exactly what is used, any space asked for has to come from deleting
    // something.
    cache.SetMaximumBytes(used);
    // Two kinds of hold are tested: this mark inside the process, and an open "__lock" file in the
    // next entry's folder.
    cache.AddFolderInUse(held);
    File lock;
    ASSERT_TRUE(lock.Open(AppendPathName(locked, "__lock"), kWritePermission));

    // Enough after the oldest: the rest stay.
    EXPECT_TRUE(cache.FreeSpace(50));
    EXPECT_FALSE(IsDirectoryCreated(oldest));
    EXPECT_TRUE(IsDirectoryCreated(held) && IsDirectoryCreated(locked) && IsDirectoryCreated(newest));
    // More than all but the held and locked entries give: the newest goes, they stay, and the
    // answer says the space is not there.
    EXPECT_FALSE(cache.FreeSpace(used));
    EXPECT_FALSE(IsDirectoryCreated(newest));
    EXPECT_TRUE(IsDirectoryCreated(held));
    EXPECT_TRUE(IsDirectoryCreated(locked));
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    lock.Close();
    // The mark sits in the shared manager's cache, so it is taken off again before the test ends.
    cache.RemoveFolderInUse(held);
}

TEST_F(DownloadCacheTest, UsingAnEntryRenewsItAndTheDelayIsClamped)
{
    CachingManager& manager = GetCachingManager();
    const KavriStr url = "http://host/levels/props.bundle";
    const Hash128 version(1, 2);
    // Built by the same naming the manager uses, so that its lookups find the folder. It has no
    // "__info" yet, and a folder alone does not count as cached.
    const KavriStr folder = GetCachePath(AppendPathName("game", GetCacheEntryName(url, version)), true);
    EXPECT_FALSE(manager.IsVersionCached(url, version));
    EXPECT_FALSE(manager.MarkAsUsed(url, version));
    // Dated 5, far in the past: the entry still counts as cached, and any renewal is plain to see.
    ASSERT_NE(WriteEntryInfo(folder, {"CAB-props"}, 5), 0u);
    EXPECT_TRUE(manager.IsVersionCached(url, version));
    EXPECT_TRUE(manager.IsVersionCached(url + "?session=9", version));
    EXPECT_FALSE(manager.IsVersionCached(url, Hash128()));
    EXPECT_TRUE(manager.MarkAsUsed(url, version));
    uint64_t time = 0;
    ASSERT_TRUE(ReadEntryInfo(folder, &time, nullptr));
    // Allows five seconds for a slow run between the renewal and this check.
    EXPECT_GE(time, GetCacheTimeNow() - 5);

    KavriTestSupport::LogCapture log;
    Current().SetExpirationDelay(20000000);
    EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000")) << log.Text();
    // The highest delay is 12960000 seconds, 150 days of 86400. The larger value is cut down to it
    // with a message, not refused.
    EXPECT_EQ(Current().GetExpirationDelay(), 12960000);
    Current().SetExpirationDelay(60);
    EXPECT_EQ(Current().GetExpirationDelay(), 60);
    uint64_t expiry = 0;
    uint64_t leastRecent = 0;
    // Changing the delay rewrites the folder's own "__info", so the new expiry is at most 60
    // seconds from now.
    ASSERT_TRUE(ReadFolderInfo(GetCachePath("game", false), expiry, leastRecent));
    EXPECT_LE(expiry, GetCacheTimeNow() + 60);
}

TEST_F(DownloadCacheTest, CleaningReachesOnlyFoldersDirectlyUnderTheRootAndNotLockedOnes)
{
    CachingManager& manager = GetCachingManager();
    MakeEntry("one", 10, GetCacheTimeNow());
    const KavriStr other = GetCachePath("other game", true);
    // Lies two levels above the cache root, exactly where "../../keep" would lead if the name were
    // followed.
    const KavriStr outside = KavriStr(m_Home.Path().c_str()) + "/Kavri/keep";
    ASSERT_TRUE(CreateDirectoryAndParents(outside));
    // Most of these would climb or hold a separator, "Temp" is kept for the cache, and "missing"
    // is a fine name with no folder behind it.
    for (const char* name : {"..", "../..", "../../keep", "other game/..", "missing", "Temp", "a\\..\\b"})
        EXPECT_FALSE(manager.CleanCacheFolder(name)) << name;
    EXPECT_TRUE(IsDirectoryCreated(outside));
    EXPECT_TRUE(IsDirectoryCreated(other));

    // A held "__lock" keeps the game's cache.
    const KavriStr held = GetCachePath("game/one", false);
    ASSERT_TRUE(WriteBytesToFile("", 0, AppendPathName(held, "__lock")));
    File lock;
    // The open handle is what holds the entry, even when opened for reading only. After Close the
    // file is still there, yet cleaning succeeds.
    ASSERT_TRUE(lock.Open(AppendPathName(held, "__lock"), kReadPermission));
    EXPECT_FALSE(Current().CleanCache());
    EXPECT_TRUE(IsDirectoryCreated(held));
    lock.Close();
    EXPECT_TRUE(Current().CleanCache());
    EXPECT_FALSE(IsDirectoryCreated(GetCachePath("game", false)));
    EXPECT_EQ(Current().GetUsedBytes(), 0u);
    // Shows that the refusals above were about the names: a plain name directly under the root is
    // deleted.
    EXPECT_TRUE(manager.CleanCacheFolder("other game"));
    EXPECT_FALSE(IsDirectoryCreated(other));
}

TEST_F(DownloadCacheTest, TheIndexListNamesEveryGameAndTempFoldersGoUnlessLocked)
{
    CachingManager& manager = GetCachingManager();
    MakeEntry("one", 10, GetCacheTimeNow());
    ASSERT_FALSE(GetCachePath("second game", true).empty());
    // An expired game folder is deleted when the caches are listed.
    const KavriStr expired = GetCachePath("expired game", true);
    // An expiry time of 5 is long past, and no entry is needed for the folder to count as expired.
    ASSERT_TRUE(WriteFolderInfoFile(expired, 5, 0));
    manager.CleanCacheFolder("nothing"); // forgets a list built earlier
    std::vector<std::string> names;
    for (const auto& cache : manager.GetCacheIndexList())
        names.push_back(Text(cache->GetName()));
    EXPECT_EQ(names, (std::vector<std::string>{"game", "second game"}));
    EXPECT_FALSE(IsDirectoryCreated(expired));

    const KavriStr abandoned = manager.MakeTempFolder();
    const KavriStr writing = manager.MakeTempFolder();
    ASSERT_FALSE(abandoned.empty());
    ASSERT_NE(abandoned, writing);
    EXPECT_EQ(Text(DeleteLastPathNameComponent(abandoned)), Text(GetCachePath("Temp", false)));
    File lock;
    // Held open, as it would be while a download is being written.
    ASSERT_TRUE(lock.Open(AppendPathName(writing, "__lock"), kWritePermission));
    // Here the lock file exists but nobody has it open, as after a process that ended early, and
    // that does not save the folder.
    ASSERT_TRUE(WriteBytesToFile("", 0, AppendPathName(abandoned, "__lock")));
    // Sweeps "Temp" and tells the two folders apart only by whether their lock is held.
    manager.Initialise();
    EXPECT_FALSE(IsDirectoryCreated(abandoned));
    EXPECT_TRUE(IsDirectoryCreated(writing));
    lock.Close();
}
