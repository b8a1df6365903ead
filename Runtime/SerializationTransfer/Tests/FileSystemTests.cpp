/*
 * Exercises path binding, handler mounting, directories, copying, moving and accessors, on the
 * local disk and in memory. An entry is bound to a handler when it is built from a path, and its
 * operations then go through that handler, so tests mount what they need before they build
 * entries. Files are prepared and checked partly by direct disk access and partly through the file
 * system itself. Handlers defined here live on a test's stack while the file system holds pointers
 * to them, so the tests remove them before they end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFileSystem.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"

namespace
{
// A handler that claims paths beginning with its prefix and does nothing else.
class PrefixHandler : public FileSystemHandler
{
public:
    explicit PrefixHandler(const char* prefix) : m_Prefix(prefix) {}
    // Compares just the first m_Prefix.size() characters, so "x:/" claims "x:/a" and also "x:/"
    // itself, but not "y:/a".
    bool ClaimsPath(const char* path) const override
    {
        return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
    }
    // Claimed paths count as absolute, so they need no current directory in front of them.
    bool IsAbsolute(const char* path) const override { return ClaimsPath(path); }
    const char* Name() const override { return "Prefix"; }

private:
    std::string m_Prefix;
};

// Redirects names under "redirect:/" to other paths, the way mounted archives expose files:
// the entry ends up bound to whichever handler serves the target.
class RedirectHandler : public FileSystemHandler
{
public:
    // The one path that stands behind every name under the prefix; whatever follows "redirect:/"
    // is ignored. It must lie outside "redirect:/", or Bind would find this handler again and call
    // itself without end.
    std::string target;
    bool ClaimsPath(const char* path) const override { return std::strncmp(path, "redirect:/", 10) == 0; }
    const char* Name() const override { return "Redirect"; }
    void Bind(FileSystemEntry& entry) override
    {
        // The path is replaced before the lookup because FindHandler has to see the target. With
        // the old name it would return this handler again.
        std::snprintf(entry.path, sizeof(entry.path), "%s", target.c_str());
        GetFileSystem().FindHandler(entry.path)->Bind(entry);
    }
};

// Compares addresses and never looks into the handler, so it can also be asked about one that has
// been unmounted.
bool HandlerIsMounted(const FileSystemHandler* handler)
{
    for (FileSystemHandler* mounted : GetFileSystem().GetMounted())
    {
        if (mounted == handler)
            return true;
    }
    return false;
}

// Gives the listing as one comparable line: names relative to path, sorted, separated by spaces,
// with a slash after directories. The path must come without a trailing slash, because size() + 1
// also cuts off the separator: for "/t/tree", the entry "/t/tree/sub/inner" becomes "sub/inner".
std::string ListNames(const std::string& path, bool recursive, uint32_t flags)
{
    FileEntryInfoList listing;
    if (!GetFileSystem().Enumerate(path, listing, recursive, flags))
        return "<failed>";
    // The set puts names in byte order, so the result does not depend on the order in which the
    // handler lists them.
    std::set<std::string> names;
    for (const FileEntryInfo& info : listing)
        names.insert(std::string(info.path).substr(path.size() + 1) + (info.isDirectory ? "/" : ""));
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}
}

// --- Binding and handlers ------------------------------------------------------------------

TEST_F(FileSystemTest, BindingStoresForwardSlashesAndRefusesOverlongPaths)
{
    FileSystemEntry entry("a\\b\\c.txt");
    EXPECT_STREQ(entry.path, "a/b/c.txt");
    EXPECT_EQ(entry.handler, static_cast<FileSystemHandler*>(&GetFileSystem().GetLocal()));

    // The limit counts characters without the terminating zero: a path of exactly this length
    // still binds, and one more character is refused.
    const std::string longest(kFileSystemMaxPathLength, 'x');
    FileSystemEntry fits(longest);
    EXPECT_TRUE(fits.IsBound());
    EXPECT_EQ(std::strlen(fits.path), longest.size());

    // Cutting a long path would name another file: it is refused instead.
    FileSystemEntry tooLong(longest + "y");
    EXPECT_FALSE(tooLong.IsBound());
    EXPECT_STREQ(tooLong.path, "");
    EXPECT_EQ(tooLong.lastError, ENAMETOOLONG);
    // An unbound entry can still be queried: it answers as a missing file would, with false and a
    // size of zero.
    EXPECT_FALSE(tooLong.Exists());
    EXPECT_EQ(tooLong.Size(), 0u);
}

TEST_F(FileSystemTest, LaterMountedHandlersTakePrecedenceAndRemovingThemRestoresTheEarlier)
{
    FileSystem& fileSystem = GetFileSystem();
    PrefixHandler first("x:/"), second("x:/");
    FileSystemHandler* local = &fileSystem.GetLocal();
    // With nothing mounted, the local handler answers for any path, even one with an unknown
    // prefix.
    EXPECT_EQ(fileSystem.FindHandler("x:/a"), local);

    fileSystem.AddHandler(&first);
    fileSystem.AddHandler(nullptr); // ignored
    EXPECT_EQ(fileSystem.GetMounted().size(), 1u);
    fileSystem.AddHandler(&second);
    // Both handlers claim "x:/", so the order of mounting alone decides. A path neither claims
    // still falls through to the local handler.
    EXPECT_EQ(fileSystem.FindHandler("x:/a"), &second);
    EXPECT_EQ(FileSystemEntry("x:/a").handler, &second);
    EXPECT_EQ(fileSystem.FindHandler("y:/a"), local);

    // A handler added twice is removed with every occurrence.
    fileSystem.AddHandler(&second);
    // If one of the two adds of second survived this call, the next lookup would still return it
    // instead of first.
    fileSystem.RemoveHandler(&second);
    EXPECT_EQ(fileSystem.FindHandler("x:/a"), &first);
    fileSystem.RemoveHandler(&first);
    EXPECT_EQ(fileSystem.FindHandler("x:/a"), local);
    EXPECT_TRUE(fileSystem.GetMounted().empty());
}

TEST_F(FileSystemTest, RedirectedNamesBindToTheHandlerOfTheirTarget)
{
    FileSystem& fileSystem = GetFileSystem();
    fileSystem.MountMemoryFileSystem();
    // No folder "mem:/data" was created before this: the memory handler accepts the file anyway,
    // unlike the local one, which needs the parent folder to exist.
    ASSERT_TRUE(WriteThroughFileSystem("mem:/data/level0", "in memory"));
    Write(At("disk.txt"), "on disk");

    RedirectHandler redirect;
    fileSystem.AddHandler(&redirect);
    // Set before the entry below is built, since Bind reads the target at that moment.
    redirect.target = "mem:/data/level0";
    FileSystemEntry toMemory("redirect:/level0");
    EXPECT_EQ(toMemory.handler, static_cast<FileSystemHandler*>(&fileSystem.GetMemory()));
    EXPECT_EQ(ReadThroughFileSystem("redirect:/level0"), "in memory");

    // The same name now leads to the disk: reading by path binds the name anew, so the changed
    // target takes effect at once.
    redirect.target = At("disk.txt");
    EXPECT_EQ(FileSystemEntry("redirect:/level0").handler, static_cast<FileSystemHandler*>(&fileSystem.GetLocal()));
    EXPECT_EQ(ReadThroughFileSystem("redirect:/level0"), "on disk");

    // A redirect mounted later overrides the memory handler for the paths both claim.
    redirect.target = At("disk.txt");
    PrefixHandler shadow("mem:/");
    // Mounted last, shadow is asked before the memory handler. It cannot serve files, so only the
    // binding is compared here; the contents are read after its removal, which shows that the
    // memory file was hidden and not lost.
    fileSystem.AddHandler(&shadow);
    EXPECT_EQ(FileSystemEntry("mem:/data/level0").handler, &shadow);
    fileSystem.RemoveHandler(&shadow);
    fileSystem.RemoveHandler(&redirect);
    EXPECT_EQ(ReadThroughFileSystem("mem:/data/level0"), "in memory");
}

TEST_F(FileSystemTest, AbsolutePathsDependOnTheMountedHandlers)
{
    FileSystem& fileSystem = GetFileSystem();
    // The test creates no such folder: the current directory is used here as text to put in front
    // of relative paths.
    FileSystem::SetCurrentDirectory("/data/folder");
    EXPECT_TRUE(fileSystem.IsAbsolute("/a/b"));
    EXPECT_FALSE(fileSystem.IsAbsolute("a/b"));
    EXPECT_EQ(fileSystem.ToAbsolute("a/b"), "/data/folder/a/b");
    EXPECT_EQ(fileSystem.ToAbsolute("/a/b"), "/a/b");

    // Until the memory handler is mounted, a memory path is a relative local path.
    EXPECT_FALSE(fileSystem.IsAbsolute("mem:/x"));
    EXPECT_EQ(fileSystem.ToAbsolute("mem:/x"), "/data/folder/mem:/x");
    fileSystem.MountMemoryFileSystem();
    EXPECT_TRUE(fileSystem.IsAbsolute("mem:/x"));
    // The same text that was joined to the current directory a moment ago now comes back
    // unchanged, because a mounted handler claims it as absolute.
    EXPECT_EQ(fileSystem.ToAbsolute("mem:/x"), "mem:/x");
}

TEST_F(FileSystemTest, CurrentDirectoryKeepsItsValueWhenGivenAnOverlongPath)
{
    // The call returns the directory that was set before it: empty here, which relies on nothing
    // being left over from an earlier test, and "/first" on the next call.
    EXPECT_EQ(FileSystem::SetCurrentDirectory("/first"), "");
    // One character over the limit. The value is neither cut nor stored, so the directory stays
    // "/first".
    EXPECT_EQ(FileSystem::SetCurrentDirectory(std::string(kFileSystemMaxPathLength + 1, 'a')), "/first");
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), "/first");
    ClearCurrentDirectory();
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), "");
}

// --- Directories and deletion --------------------------------------------------------------

TEST_F(FileSystemTest, CreateDirectoryRecursiveCreatesEveryMissingLevel)
{
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_TRUE(fileSystem.CreateDirectoryRecursive(At("a/b/c")));
    EXPECT_TRUE(IsDirectoryCreated(At("a/b/c")));
    EXPECT_TRUE(fileSystem.CreateDirectoryRecursive(At("a/b/c"))); // exists already

    // Relative to the current directory.
    SetCurrentDirectoryPath(m_Folder.Path());
    // Backslashes separate levels as well, so this makes three nested folders and not one whose
    // name contains a backslash.
    EXPECT_TRUE(fileSystem.CreateDirectoryRecursive("r1\\r2/r3"));
    EXPECT_TRUE(IsDirectoryCreated(At("r1/r2/r3")));

    fileSystem.MountMemoryFileSystem();
    // Memory paths take the same route once the handler is mounted, without regard to the current
    // directory set above.
    EXPECT_TRUE(fileSystem.CreateDirectoryRecursive("mem:/m1/m2"));
    EXPECT_TRUE(IsDirectoryCreated("mem:/m1/m2"));
}

TEST_F(FileSystemTest, CreateDirectoryRecursiveReportsFailure)
{
    Write(At("file"), "x");
    // A file in the middle of the path cannot hold a folder.
    EXPECT_FALSE(GetFileSystem().CreateDirectoryRecursive(At("file/below")));
    // A path that exists counts as success only if it is a directory. A file at the last level is
    // a failure, and its contents must survive both attempts.
    EXPECT_FALSE(GetFileSystem().CreateDirectoryRecursive(At("file")));
    EXPECT_EQ(Read(At("file")), "x");
}

TEST_F(FileSystemTest, DeletingTheLastMemoryFileUnmountsTheMemoryHandler)
{
    FileSystem& fileSystem = GetFileSystem();
    MemoryFileSystem* memory = fileSystem.MountMemoryFileSystem();
    // Mounting again returns the same handler and adds no second entry to the list, so a single
    // removal is enough to unmount it.
    EXPECT_EQ(fileSystem.MountMemoryFileSystem(), memory);
    EXPECT_EQ(fileSystem.GetMounted().size(), 1u);
    ASSERT_TRUE(WriteThroughFileSystem("mem:/one", "1"));
    ASSERT_TRUE(WriteThroughFileSystem("mem:/two", "2"));

    // One file is deleted by path and the other through an entry. After the first, "mem:/two"
    // still exists and keeps the handler mounted; the second leaves no file and unmounts it.
    EXPECT_TRUE(DeleteFileOrDirectory("mem:/one"));
    EXPECT_TRUE(HandlerIsMounted(memory));
    FileSystemEntry two("mem:/two");
    EXPECT_TRUE(two.Delete(false));
    // The pointer is only compared here, since the handler is no longer mounted.
    EXPECT_FALSE(HandlerIsMounted(memory));

    // Mounted again, its root directory is still there.
    fileSystem.MountMemoryFileSystem();
    EXPECT_TRUE(IsDirectoryCreated("mem:/"));
    EXPECT_FALSE(IsFileCreated("mem:/two"));
}

TEST_F(FileSystemTest, ListingAppliesTheFlagsAndRecursion)
{
    // Made with plain system calls, so the listing is tested against a tree the file system had no
    // part in building.
    mkdir(At("tree").c_str(), 0700);
    mkdir(At("tree/sub").c_str(), 0700);
    mkdir(At("tree/.hiddendir").c_str(), 0700);
    Write(At("tree/file"), "");
    Write(At("tree/.hidden"), "");
    Write(At("tree/sub/inner"), "");
    const std::string tree = At("tree");

    struct Case
    {
        uint32_t flags;
        bool recursive;
        const char* expected;
    };
    // Expected names follow the byte order of ListNames, which puts the dot names first. Files and
    // folders are filtered separately: with kSkipVisibleFiles, "file" and "sub/inner" go, yet
    // "sub/" stays although nothing in it is listed.
    const Case cases[] = {
        {0, false, ".hidden .hiddendir/ file sub/"},
        {0, true, ".hidden .hiddendir/ file sub/ sub/inner"},
        {kSkipHiddenFiles, false, ".hiddendir/ file sub/"},
        {kSkipHiddenFolders, false, ".hidden file sub/"},
        {kSkipVisibleFiles, true, ".hidden .hiddendir/ sub/"},
        {kSkipVisibleFolders, true, ".hidden .hiddendir/ file"}, // no descent into a dropped folder
        {kSkipDotNames, false, "file sub/"},
        {0x01, false, ".hidden .hiddendir/ file sub/"}, // no meaning
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.recursive ? " recursive" : ""));
        EXPECT_EQ(ListNames(tree, c.recursive, c.flags), c.expected);
    }
    // A folder that cannot be listed is a failure, not an empty listing.
    EXPECT_EQ(ListNames(At("missing"), false, 0), "<failed>");
}

// --- Copying and moving --------------------------------------------------------------------

TEST_F(FileSystemTest, CopiesFilesAndDirectoryTreesAcrossLocalAndMemoryPaths)
{
    // Has to come before the entries are built: an unmounted "mem:/copy" would bind to the local
    // handler as a relative path.
    GetFileSystem().MountMemoryFileSystem();
    mkdir(At("tree").c_str(), 0700);
    mkdir(At("tree/sub").c_str(), 0700);
    // An empty folder and the empty file below have no bytes to transfer, so a copy that only
    // followed data would lose them.
    mkdir(At("tree/empty").c_str(), 0700);
    Write(At("tree/a.txt"), "alpha");
    // 200000 bytes are three full steps of 65536 and a rest of 3392, so both full and partial
    // steps are covered.
    Write(At("tree/sub/b.bin"), std::string(200000, 'b')); // several 64 KiB steps
    Write(At("tree/zero"), "");

    // Local -> memory -> local again, through every kind of step.
    FileSystemEntry local(At("tree")), memory("mem:/copy"), back(At("back"));
    ASSERT_TRUE(local.CopyTo(memory));
    EXPECT_EQ(ReadThroughFileSystem("mem:/copy/a.txt"), "alpha");
    EXPECT_EQ(GetFileLength("mem:/copy/sub/b.bin"), 200000u);
    EXPECT_TRUE(IsFileCreated("mem:/copy/zero"));
    EXPECT_TRUE(IsDirectoryCreated("mem:/copy/empty"));

    ASSERT_TRUE(memory.CopyTo(back));
    EXPECT_EQ(Read(At("back/a.txt")), "alpha");
    // Compares the whole contents and not just the length, so steps written twice or in the wrong
    // order would show.
    EXPECT_EQ(Read(At("back/sub/b.bin")), std::string(200000, 'b'));
    EXPECT_TRUE(IsFileCreated(At("back/zero")));
    EXPECT_EQ(GetFileLength(At("back/zero")), 0u);
    EXPECT_TRUE(IsDirectoryCreated(At("back/empty")));

    // Within one handler, through its own copy.
    FileSystemEntry file(At("tree/a.txt")), copy(At("copy.txt"));
    ASSERT_TRUE(file.CopyTo(copy));
    EXPECT_EQ(Read(At("copy.txt")), "alpha");
    FileSystemEntry memoryFile("mem:/copy/a.txt"), memoryCopy("mem:/a2.txt");
    ASSERT_TRUE(memoryFile.CopyTo(memoryCopy));
    EXPECT_EQ(ReadThroughFileSystem("mem:/a2.txt"), "alpha");
}

TEST_F(FileSystemTest, CopyReplacesAnExistingDestination)
{
    GetFileSystem().MountMemoryFileSystem();
    Write(At("source"), "new");
    // Longer than the new text on purpose: overwriting "old contents" without shortening the file
    // would leave "new contents".
    Write(At("target"), "old contents");
    mkdir(At("folder").c_str(), 0700);
    Write(At("folder/stale"), "stale");
    ASSERT_TRUE(WriteThroughFileSystem("mem:/target", "old memory contents"));

    struct Case
    {
        std::string destination;
    };
    // A file replaces a file, a folder that is not empty, and a file on another handler.
    const Case cases[] = {{At("target")}, {At("folder")}, {"mem:/target"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination);
        FileSystemEntry source(At("source")), destination(c.destination);
        ASSERT_TRUE(source.CopyTo(destination));
        EXPECT_EQ(ReadThroughFileSystem(c.destination), "new");
    }

    // A directory copied over an existing one replaces it entirely.
    mkdir(At("dirA").c_str(), 0700);
    Write(At("dirA/one"), "1");
    mkdir(At("dirB").c_str(), 0700);
    Write(At("dirB/two"), "2");
    FileSystemEntry dirA(At("dirA")), dirB(At("dirB"));
    ASSERT_TRUE(dirA.CopyTo(dirB));
    EXPECT_EQ(Read(At("dirB/one")), "1");
    // The old file must be gone; a copy that merged the two folders would have kept it.
    EXPECT_FALSE(IsFileCreated(At("dirB/two")));

    // No temporary files are left behind.
    FolderContents contents;
    // The local destinations above all lie directly in this folder, so a leftover temporary beside
    // them would be found here.
    ASSERT_TRUE(GetFolderContents(m_Folder.Path(), contents));
    for (const KavriStr& path : contents)
        EXPECT_EQ(std::string(path.c_str()).find(".kavri-copy"), std::string::npos) << path.c_str();
}

TEST_F(FileSystemTest, EachPermissionReadsAndWritesAsDocumentedOnEveryHandler)
{
    GetFileSystem().MountMemoryFileSystem();
    struct Case
    {
        FilePermission permission;
        bool reads;
        const char* afterWritingXY; // starting from "hello"; what a read from the start gives
    };
    // Writing "XY" over "hello" tells the permissions apart. Reading alone refuses the write.
    // Writing alone starts from an empty file. Read-write keeps the contents and starts at 0, so
    // "XY" covers "he" and "llo" remains. Appending puts it after the "o".
    const Case cases[] = {
        {kReadPermission, true, "hello"},
        {kWritePermission, false, "XY"},
        {kReadWritePermission, true, "XYllo"},
        {kAppendPermission, true, "helloXY"},
    };
    for (const std::string& path : {At("file"), std::string("mem:/file")})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(path + ", permission " + std::to_string(c.permission));
            // Restores "hello" before each permission, because the case before may have changed
            // the file.
            ASSERT_TRUE(WriteThroughFileSystem(path, "hello"));
            FileAccessor file;
            ASSERT_TRUE(file.Open(FileSystemEntry(path.c_str()), c.permission));
            uint64_t moved = 0;
            // The result is not checked because it differs by permission; the contents read
            // afterwards show what was written.
            file.Write(2, "XY", &moved);
            char buffer[16] = {};
            // Asks for 16 bytes where at most 7 exist. A read that stops at the end of the file
            // still succeeds, and moved holds the real count.
            EXPECT_EQ(file.ReadAt(0, sizeof(buffer), buffer, &moved), c.reads);
            EXPECT_EQ(std::string(buffer, c.reads ? moved : 0), c.reads ? c.afterWritingXY : "");
            // Closed before the path is opened again: a memory file cannot be opened for reading
            // while a writer holds it.
            file.Close();
            EXPECT_EQ(ReadThroughFileSystem(path), c.afterWritingXY);
        }
    }
}

TEST_F(FileSystemTest, FailedCopiesLeaveTheDestinationAsItWas)
{
    GetFileSystem().MountMemoryFileSystem();
    Write(At("target"), "keep me");
    mkdir(At("dir").c_str(), 0700);
    Write(At("dir/inside"), "inside");
    ASSERT_TRUE(WriteThroughFileSystem("mem:/busy", "being written"));

    struct Case
    {
        const char* what;
        std::string source;
        std::string destination;
    };
    // Replacing a destination removes what was there, so these cases must be refused before
    // anything is touched. Comparing path text is not enough: "dir/../target" is a different
    // spelling of the same file. Copying "dir/inside" over "dir" would remove the folder that
    // holds the source.
    const Case cases[] = {
        {"missing source", At("missing"), At("target")},
        {"same path", At("target"), At("target")},
        {"same file spelled otherwise", At("dir/../target"), At("target")},
        {"directory into itself", At("dir"), At("dir/copy")},
        {"over a parent of the source", At("dir/inside"), At("dir")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileSystemEntry source(c.source), destination(c.destination);
        EXPECT_FALSE(source.CopyTo(destination));
        // The same three checks follow each case, whichever paths it names, so damage to a file
        // outside the copy would show as well.
        EXPECT_EQ(Read(At("target")), "keep me");
        EXPECT_EQ(Read(At("dir/inside")), "inside");
        EXPECT_FALSE(IsDirectoryCreated(At("dir/copy")));
    }

    // A source that cannot be opened for reading (a writer holds it) leaves the destination.
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(FileSystemEntry("mem:/busy"), kAppendPermission));
    FileSystemEntry busy("mem:/busy"), target(At("target"));
    EXPECT_FALSE(busy.CopyTo(target));
    EXPECT_EQ(Read(At("target")), "keep me");

    // An entry without a path is refused both as source and as destination.
    FileSystemEntry unbound, bound(At("target"));
    EXPECT_FALSE(unbound.CopyTo(bound));
    EXPECT_FALSE(bound.CopyTo(unbound));
}

TEST_F(FileSystemTest, MovesWithinAndAcrossHandlers)
{
    GetFileSystem().MountMemoryFileSystem();
    Write(At("a"), "payload");
    Write(At("existing"), "replaced");

    // Within the local handler: a rename that replaces the destination.
    FileSystemEntry a(At("a")), existing(At("existing"));
    // The destination already exists and holds other text; the move replaces it and does not fail.
    ASSERT_TRUE(a.MoveTo(existing));
    EXPECT_FALSE(IsFileCreated(At("a")));
    EXPECT_EQ(Read(At("existing")), "payload");

    // Local -> memory and back: copied, then the source is deleted.
    mkdir(At("dir").c_str(), 0700);
    Write(At("dir/f"), "f");
    FileSystemEntry dir(At("dir")), memoryDir("mem:/dir");
    ASSERT_TRUE(dir.MoveTo(memoryDir));
    EXPECT_FALSE(IsDirectoryCreated(At("dir")));
    EXPECT_EQ(ReadThroughFileSystem("mem:/dir/f"), "f");

    FileSystemEntry memoryFile("mem:/dir/f"), renamed("mem:/g");
    // Source and destination are both in memory here, so the move stays within that handler.
    ASSERT_TRUE(memoryFile.MoveTo(renamed));
    EXPECT_FALSE(IsFileCreated("mem:/dir/f"));
    FileSystemEntry memorySource("mem:/g"), local(At("g"));
    ASSERT_TRUE(memorySource.MoveTo(local));
    EXPECT_EQ(Read(At("g")), "f");
    EXPECT_FALSE(IsFileCreated("mem:/g"));

    // A failed move leaves the source where it was.
    FileSystemEntry missing(At("missing")), target(At("target"));
    EXPECT_FALSE(missing.MoveTo(target));
    // The failed move must not leave an empty destination behind either.
    EXPECT_FALSE(IsFileCreated(At("target")));
    mkdir(At("outer").c_str(), 0700);
    Write(At("outer/kept"), "kept");
    FileSystemEntry outer(At("outer")), inner(At("outer/inner"));
    // A folder cannot move into itself: the destination would lie inside the source that has to
    // disappear.
    EXPECT_FALSE(outer.MoveTo(inner));
    EXPECT_EQ(Read(At("outer/kept")), "kept");
}

// --- Accessors -----------------------------------------------------------------------------

TEST_F(FileSystemTest, AccessorsReadWriteAndCloseThroughTheBoundHandler)
{
    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close()); // nothing open
    EXPECT_FALSE(accessor.Open(FileSystemEntry(), kReadPermission));
    // Starts at a value the read could not produce, so the zero below proves that a failed read
    // sets the count.
    uint64_t moved = 99;
    // Nothing is open, so the call fails without needing a buffer.
    EXPECT_FALSE(accessor.Read(4, nullptr, &moved));
    EXPECT_EQ(moved, 0u);

    // The file does not exist yet: opening for reading and writing creates it.
    ASSERT_TRUE(accessor.Open(FileSystemEntry(At("f")), kReadWritePermission));
    EXPECT_TRUE(accessor.Write(6, "abcdef", &moved));
    EXPECT_EQ(moved, 6u);
    // Writing left the position at 6. From 2, a read of 8 bytes finds four, "cdef", and still
    // succeeds.
    EXPECT_TRUE(accessor.Seek(2, kBeginning));
    EXPECT_EQ(accessor.Position(), 2u);
    char buffer[8] = {};
    EXPECT_TRUE(accessor.Read(8, buffer, &moved));
    EXPECT_EQ(std::string(buffer, moved), "cdef");
    EXPECT_EQ(accessor.Size(), 6u);
    EXPECT_TRUE(accessor.Close());

    // A failed open leaves the accessor closable.
    EXPECT_FALSE(accessor.Open(FileSystemEntry(At("missing")), kReadPermission));
    EXPECT_TRUE(accessor.Close());
}
