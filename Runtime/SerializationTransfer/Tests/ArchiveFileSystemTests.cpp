/*
 * Checks how the contents of mounted archives appear as "archive:/" paths beside local and "mem:/"
 * files. Each test builds a container with WriteArchive, lets an ArchiveStorageReader open it and
 * hands that reader to the handler from GetArchiveFileSystemHandler(). After that the tests mostly
 * use the general file calls, so the binding of a path to its handler is exercised together with
 * the handler itself. The handler is shared between tests and is given plain pointers to readers
 * that the fixture owns, so teardown has to go from the handler to the readers and then to the
 * file system.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "Runtime/SerializationTransfer/FileSystem/ArchiveFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveRedirectFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFileSystem.h"
#include "Runtime/SerializationTransfer/Tests/ArchiveFixtureWriter.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"

using namespace ArchiveFixture;

namespace
{
class ArchiveFileSystemTest : public FileSystemTest
{
protected:
    // The base class comes first because it prepares the file system that the memory files are
    // then mounted in; several tests use "mem:/" paths as copy sources or redirect targets.
    void SetUp() override
    {
        FileSystemTest::SetUp();
        GetFileSystem().MountMemoryFileSystem();
    }
    void TearDown() override
    {
        // The handler was given raw pointers to the readers in m_Readers, so it has to go before
        // they are freed.
        DestroyArchiveFileSystemHandler();
        m_Readers.clear(); // their files close through the file system
        FileSystemTest::TearDown();
    }

    // Writes an archive with the entries, opens it and mounts it under the name.
    ArchiveStorageReader& Mount(const std::string& name, const std::vector<ArchiveEntry>& entries)
    {
        // The file is numbered by the readers opened so far (archive0, archive1), not by the mount
        // name, so two archives mounted under the same name still get separate files.
        const std::string file = At("archive" + std::to_string(m_Readers.size()));
        Write(file, WriteArchive(entries));
        // The vector holds pointers, so the returned reference stays valid when a later Mount
        // makes the vector grow.
        m_Readers.emplace_back(new ArchiveStorageReader());
        ArchiveStorageReader& reader = *m_Readers.back();
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(reader.Open(file)) << reader.GetParseError();
        // The name carries its own trailing slash: "CAB-1/" and the entry "a.asset" together are
        // reached as "archive:/CAB-1/a.asset".
        reader.SetName(name);
        EXPECT_TRUE(GetArchiveFileSystemHandler().AddArchive(&reader));
        return reader;
    }

    // Flattens a listing to one text in the order Enumerate delivers it, so a comparison checks
    // order as well as content. Directories end in "/;" and files in ";". A refused listing gives
    // "<fails>", which keeps it apart from a successful but empty one, which gives "".
    static std::string List(const std::string& path, bool recursive, uint32_t flags = 0)
    {
        FileEntryInfoList listing;
        if (!GetFileSystem().Enumerate(path, listing, recursive, flags))
            return "<fails>";
        std::string text;
        for (const FileEntryInfo& info : listing)
            text += std::string(info.path) + (info.isDirectory ? "/;" : ";");
        return text;
    }

    // The entry is bound to a handler when it is constructed, so the answer reflects what is
    // mounted at the moment of the call.
    static const char* HandlerName(const std::string& path)
    {
        FileSystemEntry entry(path);
        return entry.handler != nullptr ? entry.handler->Name() : "<unbound>";
    }

    // Owns each reader a test mounts until TearDown, even after RemoveArchive, so a test can mount
    // the same reader again.
    std::vector<std::unique_ptr<ArchiveStorageReader>> m_Readers;
};

TEST_F(ArchiveFileSystemTest, AMountedNodeExistsAndOpensOnlyForReading)
{
    Mount("CAB-1/", {{"a.asset", "asset bytes"}, {"sub/b.bin", "bee"}});

    FileSystemEntry entry("archive:/CAB-1/a.asset");
    EXPECT_STREQ("Archive", entry.handler->Name());
    EXPECT_TRUE(entry.Exists());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_EQ(11u, entry.Size());
    EXPECT_EQ("asset bytes", ReadThroughFileSystem("archive:/CAB-1/a.asset"));
    EXPECT_EQ(11u, GetFileLength("archive:/CAB-1/a.asset"));
    EXPECT_TRUE(IsFileCreated("archive:/CAB-1/a.asset"));
    // No entry is named "sub"; the directory exists because "sub/b.bin" lies below it.
    EXPECT_TRUE(IsDirectoryCreated("archive:/CAB-1/sub"));
    EXPECT_FALSE(IsFileCreated("archive:/CAB-1/missing"));

    // Each mode that could write has to be refused, including read-write, which also asks for
    // reading.
    for (FilePermission permission : {kWritePermission, kReadWritePermission, kAppendPermission})
    {
        SCOPED_TRACE(permission);
        FileAccessor writer;
        EXPECT_FALSE(writer.Open(entry, permission));
        EXPECT_EQ(-1, writer.GetEntry().lastError);
    }
    EXPECT_FALSE(WriteThroughFileSystem("archive:/CAB-1/a.asset", "replaced"));
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_FALSE(entry.CreateDirectory());
    // The refused write, delete and directory creation must leave the node's bytes as they were.
    EXPECT_EQ("asset bytes", ReadThroughFileSystem("archive:/CAB-1/a.asset"));

    // Closing an entry that is not open is refused.
    EXPECT_FALSE(entry.handler->Close(entry));
}

TEST_F(ArchiveFileSystemTest, ReadsAndSeeksStopAtTheEndOfTheNode)
{
    // WriteArchive lays the two nodes back to back, so the byte after the '9' of "first" is the
    // 'a' of "second". A read that ran over the node's end would return "ab..." instead of
    // stopping.
    Mount("CAB-1/", {{"first", "0123456789"}, {"second", "abcdef"}});
    FileAccessor file;
    ASSERT_TRUE(file.Open(FileSystemEntry("archive:/CAB-1/first"), kReadPermission));
    EXPECT_EQ(10u, file.Size());

    struct Case
    {
        uint64_t position, size;
        bool succeeds;
        std::string bytes;
    };
    // For the ten-byte node, a read of 100 bytes at 8 succeeds with the two bytes left, while a
    // read at 10 or beyond has nothing to deliver and fails.
    const Case reads[] = {
        {0, 4, true, "0123"}, {8, 100, true, "89"}, // cut at the node's end, never into the next node
        {9, 1, true, "9"},    {10, 1, false, ""},   // at the size
        {11, 1, false, ""},
    };
    for (const Case& c : reads)
    {
        SCOPED_TRACE(testing::Message() << "read at " << c.position);
        std::string buffer(16, '#');
        // Starts at a wrong value so that a failed read has to set it to 0; if 99 were left, the
        // substr below would return the whole '#' buffer and not match.
        uint64_t got = 99;
        EXPECT_EQ(c.succeeds, file.ReadAt(c.position, c.size, buffer.data(), &got));
        EXPECT_EQ(c.bytes, buffer.substr(0, got));
        // This holds for failed reads too: after the refused read at 11 the position is 11.
        EXPECT_EQ(c.position + got, file.Position());
    }

    struct SeekCase
    {
        int64_t offset;
        FileOrigin origin;
        bool succeeds;
        uint64_t position; // afterwards
    };
    // The seeks below form a chain, each starting where the one before left the position, so their
    // order matters. From 2, a step of 3 gives 5, and a step of -5 gives 0.
    ASSERT_TRUE(file.Seek(2, kBeginning));
    // A refused seek keeps the old position. Offsets from the end are subtracted: 10 - 1 gives 9,
    // and 10 - 0 gives the size, which is refused. The two extreme offsets would overflow a signed
    // 64-bit sum or difference and must be refused as well.
    const SeekCase seeks[] = {
        {3, kCurrent, true, 5},
        {-5, kCurrent, true, 0},
        {-1, kCurrent, false, 0},
        {1, kEnd, true, 9},  // back from the end
        {0, kEnd, false, 9}, // the size itself
        {10, kBeginning, false, 9},
        {9, static_cast<FileOrigin>(0), true, 9}, // any other origin counts from the beginning
        {INT64_MAX, kCurrent, false, 9},
        {INT64_MIN, kEnd, false, 9},
    };
    for (const SeekCase& c : seeks)
    {
        SCOPED_TRACE(testing::Message() << "seek " << c.offset << " from " << c.origin);
        EXPECT_EQ(c.succeeds, file.Seek(c.offset, c.origin));
        EXPECT_EQ(c.position, file.Position());
    }

    char byte = 0;
    uint64_t got = 0;
    // The last seek left the position at 9, so this read takes the final byte and moves to 10,
    // where the next one fails.
    ASSERT_TRUE(file.Read(1, &byte, &got));
    EXPECT_EQ('9', byte);
    EXPECT_FALSE(file.Read(1, &byte, &got)); // now at the end
    EXPECT_EQ(0u, got);
}

TEST_F(ArchiveFileSystemTest, ListingShowsOneArchiveAndTheDirectoriesItsPathsImply)
{
    // None of the entries is a directory; "data" and "data/deep" follow from the paths. ".hidden"
    // is written last but listed first, so the listing does not follow the order of the entries.
    Mount("CAB-1/", {{"a.asset", "a"}, {"data/b.bin", "b"}, {"data/deep/c.bin", "c"}, {".hidden", "h"}});
    // "CAB-1" is also the beginning of "CAB-12", so matching by a bare string prefix would let
    // this archive's file slip into the listings of the first.
    Mount("CAB-12/", {{"other.asset", "o"}});

    EXPECT_EQ("archive:/CAB-1/.hidden;archive:/CAB-1/a.asset;archive:/CAB-1/data/;", List("archive:/CAB-1", false));
    EXPECT_EQ("archive:/CAB-1/a.asset;archive:/CAB-1/data/;", List("archive:/CAB-1/", false, kSkipDotNames));
    EXPECT_EQ("archive:/CAB-1/data/b.bin;archive:/CAB-1/data/deep/;archive:/CAB-1/data/deep/c.bin;",
              List("archive:/CAB-1/data", true));
    // At the root, the mount names themselves appear as directories.
    EXPECT_EQ("archive:/CAB-1/;archive:/CAB-12/;", List("archive:/", false));
    EXPECT_EQ("archive:/CAB-12/other.asset;", List("archive:/CAB-12", true));
    EXPECT_EQ("<fails>", List("archive:/CAB-2", false));
    EXPECT_EQ("<fails>", List("archive:/CAB-1/a.asset", false)); // a file, not a directory

    FileSystemEntry directory("archive:/CAB-1/data");
    EXPECT_TRUE(directory.IsDirectoryAndExists());
    ArchiveFileSystem* archives = GetArchiveFileSystemHandler().GetArchiveFileSystem();
    KavriStr parent;
    EXPECT_TRUE(archives->GetParentDirectory("archive:/CAB-1/data/b.bin", parent));
    EXPECT_EQ("archive:/CAB-1/data", parent);
    // Nothing is mounted under "CAB-3", so the path has no parent directory to report.
    EXPECT_FALSE(archives->GetParentDirectory("archive:/CAB-3/x", parent));
}

TEST_F(ArchiveFileSystemTest, OnlyPathsThatBeginWithThePrefixAreClaimed)
{
    Mount("CAB-1/", {{"a.asset", "a"}});
    ArchiveFileSystem* archives = GetArchiveFileSystemHandler().GetArchiveFileSystem();
    struct Case
    {
        const char* path;
        bool claimed;
    };
    // The prefix must stand at the very start and in lower case, while the slash after the colon
    // may be missing.
    const Case cases[] = {
        {"archive:/CAB-1/a.asset", true}, {"archive:CAB-1/a.asset", true}, {"data/archive:/CAB-1/a.asset", false},
        {"/tmp/archive:/x", false},       {"mem:/archive:/x", false},      {"Archive:/CAB-1/a.asset", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.claimed, archives->ClaimsPath(c.path));
        EXPECT_EQ(c.claimed, archives->IsAbsolute(c.path));
    }
    // Paths that merely contain the prefix go to the handler that fits their beginning.
    EXPECT_STREQ("Local", HandlerName("data/archive:/CAB-1/a.asset"));
    EXPECT_STREQ("Memory", HandlerName("mem:/archive:/x"));
    EXPECT_STREQ("Archive", HandlerName("archive:/CAB-1/a.asset"));
    // A bare name gains the "archive:/" prefix, and a path that already has it comes back
    // unchanged.
    EXPECT_EQ("archive:/CAB-1/a.asset", archives->ToAbsolute("CAB-1/a.asset"));
    EXPECT_EQ(KavriStr("archive:/x"), GetFileSystem().ToAbsolute("archive:/x"));
}

TEST_F(ArchiveFileSystemTest, ALaterMountTakesACollidingKeyAndUnmountingTheEarlierKeepsIt)
{
    // Both archives supply the key "archive:/CAB-1/shared", and the one added last answers for it.
    ArchiveStorageReader& early = Mount("CAB-1/", {{"shared", "early"}, {"only-early", "e"}});
    ArchiveStorageReader& late = Mount("CAB-1/", {{"shared", "late"}});
    EXPECT_EQ("late", ReadThroughFileSystem("archive:/CAB-1/shared"));

    // Removal may drop just the keys that still belong to the removed archive: "only-early"
    // disappears, but "shared" now belongs to the later one and has to survive.
    GetArchiveFileSystemHandler().RemoveArchive(&early);
    EXPECT_EQ("late", ReadThroughFileSystem("archive:/CAB-1/shared"));
    EXPECT_FALSE(IsFileCreated("archive:/CAB-1/only-early"));

    GetArchiveFileSystemHandler().RemoveArchive(&late);
    // With its last archive gone, the handler gives up its archive file system, and the getter
    // returns null.
    EXPECT_EQ(nullptr, GetArchiveFileSystemHandler().GetArchiveFileSystem());
}

TEST_F(ArchiveFileSystemTest, RedirectsNameFilesInMemoryOrOnDisk)
{
    ArchiveRedirectFileSystem& front = GetArchiveFileSystemHandler();
    ASSERT_TRUE(WriteThroughFileSystem("mem:/downloads/stream.bytes", "from memory"));
    Write(At("local.bytes"), "from disk");
    EXPECT_TRUE(front.AddRedirect("archive:/CAB-9/level0", "mem:/downloads/stream.bytes"));
    // The backslash counts as a separator, so this key is the one found as "archive:/CAB-9/level1"
    // below.
    EXPECT_TRUE(front.AddRedirect("//CAB-9\\level1", At("local.bytes"))); // the name alone, any slashes before it
    EXPECT_TRUE(front.IsRegistered());

    EXPECT_EQ("from memory", ReadThroughFileSystem("archive:/CAB-9/level0"));
    // The entry is bound to the target's handler, not to the archive handler, so the redirect is
    // resolved when the path is bound.
    EXPECT_STREQ("Memory", HandlerName("archive:/CAB-9/level0"));
    EXPECT_EQ("from disk", ReadThroughFileSystem("archive:/CAB-9/level1"));
    EXPECT_STREQ("Local", HandlerName("archive:/CAB-9/level1"));
    EXPECT_STREQ("Local", HandlerName("archive:/CAB-9/other")); // no archive mounted

    // A later redirect replaces the target; one too long for a path is refused.
    EXPECT_TRUE(front.AddRedirect("archive:/CAB-9/level0", At("local.bytes")));
    EXPECT_EQ("from disk", ReadThroughFileSystem("archive:/CAB-9/level0"));
    EXPECT_FALSE(front.AddRedirect("archive:/CAB-9/level0", std::string(2000, 'x')));
    EXPECT_EQ("from disk", ReadThroughFileSystem("archive:/CAB-9/level0"));

    // Redirects into archives, and a cycle, which binds without recursing forever.
    Mount("CAB-1/", {{"a.asset", "archived"}});
    EXPECT_TRUE(front.AddRedirect("archive:/alias", "archive:/CAB-1/a.asset"));
    EXPECT_EQ("archived", ReadThroughFileSystem("archive:/alias"));
    EXPECT_TRUE(front.AddRedirect("archive:/loop-a", "archive:/loop-b"));
    EXPECT_TRUE(front.AddRedirect("archive:/loop-b", "archive:/loop-a"));
    // Neither name of the cycle leads to a file, so the question has to end with a plain no.
    EXPECT_FALSE(IsFileCreated("archive:/loop-a"));
}

TEST_F(ArchiveFileSystemTest, TheFrontLeavesTheFileSystemWithItsLastArchiveAndRedirect)
{
    ArchiveRedirectFileSystem& front = GetArchiveFileSystemHandler();
    // Counts how often the front is in the mounted list instead of asking whether it is there, so
    // a second registration would show up as 2.
    auto mountedCount = [&] {
        int count = 0;
        for (FileSystemHandler* handler : GetFileSystem().GetMounted())
            count += handler == &front ? 1 : 0;
        return count;
    };
    // Fetching the front does not register it; the first archive or redirect does.
    EXPECT_EQ(0, mountedCount());
    ArchiveStorageReader& reader = Mount("CAB-1/", {{"a.asset", "a"}});
    EXPECT_TRUE(front.AddRedirect("archive:/r", "mem:/r"));
    EXPECT_EQ(1, mountedCount()); // registered once, for both

    // Entries bound, and a file opened, while the archive was mounted outlive its unmounting.
    FileSystemEntry stale("archive:/CAB-1/a.asset");
    FileAccessor open;
    // The accessor is opened before the archive is removed, so the removal happens under an open
    // file.
    ASSERT_TRUE(open.Open(stale, kReadPermission));
    front.RemoveArchive(&reader);
    // The entry was bound earlier, yet it must notice that its archive is gone, while closing the
    // open file still succeeds.
    EXPECT_FALSE(stale.Exists());
    EXPECT_TRUE(open.Close());

    EXPECT_EQ(nullptr, front.GetArchiveFileSystem());
    EXPECT_EQ(1, mountedCount()); // the redirect keeps it
    // The remaining redirect does not cover this path, so it falls through to the local handler.
    EXPECT_STREQ("Local", HandlerName("archive:/CAB-1/a.asset"));

    front.RemoveRedirect("archive:/r");
    EXPECT_EQ(0, mountedCount());
    EXPECT_FALSE(front.IsRegistered());
    EXPECT_TRUE(GetFileSystem().FindHandler("archive:/CAB-1/a.asset") == &GetFileSystem().GetLocal());

    // Mounting again registers again.
    front.AddArchive(&reader);
    EXPECT_EQ(1, mountedCount());
    EXPECT_EQ("a", ReadThroughFileSystem("archive:/CAB-1/a.asset"));
    FileSystemEntry entry("archive:/CAB-1/a.asset");
    EXPECT_TRUE(front.MoveToTrash(entry)); // answers yes and does nothing
    EXPECT_TRUE(entry.Exists());
}

TEST_F(ArchiveFileSystemTest, CopyingAndMovingAcrossArchiveMemoryAndLocalPaths)
{
    Mount("CAB-1/", {{"a.asset", "asset bytes"}, {"data/b.bin", std::string(70000, 'b')}, {"empty", ""}});

    // The cases run in order and build on each other: "a.copy" and "mem:/copies/b.bin", made by
    // earlier rows, are the sources of later ones. Reordering or dropping a row can break another.
    struct Case
    {
        const char* name;
        std::string from, to;
        bool move;
        bool succeeds;
        bool copied;                            // the destination holds the source's bytes afterwards
        // "<unreadable>" is what ReadThroughFileSystem yields when there is no file to read, so
        // the default means that the failed copy left nothing behind.
        std::string otherwise = "<unreadable>"; // else what it holds
    };
    const Case cases[] = {
        {"archive to local", "archive:/CAB-1/a.asset", At("a.copy"), false, true, true},
        {"archive to memory", "archive:/CAB-1/data/b.bin", "mem:/copies/b.bin", false, true, true},
        {"empty archive file to memory", "archive:/CAB-1/empty", "mem:/copies/empty", false, true, true},
        // The copy is made, but the source cannot be deleted: the move fails.
        {"move out of an archive", "archive:/CAB-1/a.asset", "mem:/moved.asset", true, false, true},
        {"local into an archive", At("a.copy"), "archive:/CAB-1/new", false, false, false},
        {"memory onto an archive file", "mem:/copies/b.bin", "archive:/CAB-1/a.asset", false, false, false,
         "asset bytes"},
        {"missing archive file", "archive:/CAB-1/missing", At("missing.copy"), false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read before the operation, because a move may take the source away.
        const std::string source = ReadThroughFileSystem(c.from);
        FileSystemEntry from(c.from), to(c.to);
        EXPECT_EQ(c.succeeds, c.move ? from.MoveTo(to) : from.CopyTo(to));
        if (c.copied)
        {
            EXPECT_EQ(source, ReadThroughFileSystem(c.to));
        }
        else
        {
            EXPECT_EQ(c.otherwise, ReadThroughFileSystem(c.to));
        }
    }
    // The archive is as it was.
    EXPECT_EQ("asset bytes", ReadThroughFileSystem("archive:/CAB-1/a.asset"));

    // A whole archive directory, with the directories its paths imply.
    FileSystemEntry tree("archive:/CAB-1"), copy(At("tree"));
    // The destination directories do not exist beforehand; "tree" and "tree/data" have to be
    // created by the copy, and the file without bytes must arrive too.
    ASSERT_TRUE(tree.CopyTo(copy));
    EXPECT_EQ("asset bytes", Read(At("tree/a.asset")));
    EXPECT_EQ(std::string(70000, 'b'), Read(At("tree/data/b.bin")));
    EXPECT_TRUE(IsFileCreated(At("tree/empty")));
}
} // namespace
