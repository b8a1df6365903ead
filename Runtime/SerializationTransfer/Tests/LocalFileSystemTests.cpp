/*
 * Checks the handler for on-disk files against the real file system, setting up state with plain
 * POSIX calls such as mkdir, symlink and chmod. Most tests build a FileSystemEntry from a path,
 * pass it to Local(), and compare the boolean answer, the errno value left in the entry's
 * lastError and the contents on disk. The entry carries the open state between calls, and its data
 * pointer is expected to be null while nothing is open. Sharing rules are tested through several
 * FileAccessor objects and flock, folder lookup through overridden environment variables, and the
 * retry loop alone with scripted results.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Runtime/Foundation/Utility/FileTime.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"

namespace
{
// Gives the tests the local handler itself, so they can call operations directly and read the
// errors it leaves behind.
class LocalFileSystemTest : public FileSystemTest
{
protected:
    LocalFileSystemHandler& Local() { return GetFileSystem().GetLocal(); }
};

// An exclusive advisory lock held by "another program" (another open file description).
class HeldLock
{
public:
    // flock locks belong to the open file description, so this separate open conflicts with other
    // opens even inside the same process. A read-only descriptor is enough for an exclusive flock,
    // and LOCK_NB turns a conflict into a test failure instead of a hang. The checks are EXPECT
    // because ASSERT returns from the function, which a constructor does not allow.
    HeldLock(const std::string& path, int operation) : m_Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(m_Descriptor, 0);
        EXPECT_EQ(flock(m_Descriptor, operation | LOCK_NB), 0);
    }
    // Closing the only descriptor of this description drops the lock, so the scope of the object
    // is the lifetime of the lock.
    ~HeldLock() { close(m_Descriptor); }

private:
    int m_Descriptor;
};

}

// --- Opening, reading and writing ----------------------------------------------------------

TEST_F(LocalFileSystemTest, PermissionsDecideWhatAnOpenDoesToTheFile)
{
    struct Case
    {
        FilePermission permission;
        bool writes;
        // Two bytes are written right after opening. Write permission empties the file first and
        // leaves "XY", read-write keeps the contents and overwrites from position 0 to give
        // "XYllo", and append adds at the end to give "helloXY".
        const char* afterWritingXY; // starting from "hello"
        bool createsMissingFile;
    };
    const Case cases[] = {
        {kReadPermission, false, "hello", false},
        {kWritePermission, true, "XY", true},
        {kReadWritePermission, true, "XYllo", true},
        {kAppendPermission, true, "helloXY", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "permission " << c.permission);
        // Rewritten on each pass, because the previous permission may have changed the file.
        Write(At("file"), "hello");
        FileSystemEntry entry(At("file"));
        ASSERT_TRUE(Local().Open(entry, c.permission, 0));
        EXPECT_EQ(Local().Open(entry, c.permission, 0), true); // already open: not reopened
        uint64_t written = 0;
        EXPECT_EQ(Local().Write(entry, 2, "XY", &written), c.writes);
        // A refused write must also report zero bytes, not just return false.
        EXPECT_EQ(written, c.writes ? 2u : 0u);
        EXPECT_TRUE(Local().Close(entry));
        EXPECT_EQ(entry.data, nullptr);
        EXPECT_EQ(Read(At("file")), c.afterWritingXY);

        // An earlier pass with a writing permission has created this file, so it must go before
        // the next one. On the first pass there is nothing to remove and the failure does not
        // matter.
        unlink(At("missing").c_str());
        FileSystemEntry missing(At("missing"));
        EXPECT_EQ(Local().Open(missing, c.permission, 0), c.createsMissingFile);
        EXPECT_EQ(missing.lastError, c.createsMissingFile ? 0 : ENOENT);
        Local().Close(missing);
    }

    // A permission that is none of the four opens nothing and says so.
    FileSystemEntry entry(At("file"));
    EXPECT_FALSE(Local().Open(entry, static_cast<FilePermission>(7), 0));
    EXPECT_EQ(entry.data, nullptr);
    EXPECT_TRUE(Local().Close(entry)); // closing what is not open
    // A directory is not a file.
    FileSystemEntry directory(m_Folder.Path());
    EXPECT_FALSE(Local().Open(directory, kReadPermission, 0));
    // A plain read-only open() of a directory succeeds on POSIX systems, so this error depends on
    // an explicit check for the file type.
    EXPECT_EQ(directory.lastError, EISDIR);
}

// Readers share the file, while a writer needs it alone. The conflict shows up at open time as
// EWOULDBLOCK, not as a wait.
TEST_F(LocalFileSystemTest, WritersAreExclusiveAndARefusedWriterDestroysNothing)
{
    Write(At("shared"), "contents");
    FileAccessor firstReader, secondReader, writer;
    ASSERT_TRUE(firstReader.Open(FileSystemEntry(At("shared")), kReadPermission));
    EXPECT_TRUE(secondReader.Open(FileSystemEntry(At("shared")), kReadPermission));
    EXPECT_TRUE(IsFileLocked(At("shared")));

    // Write permission is used because it empties the file on success. The lock must be won before
    // anything is truncated, otherwise this refused open would still wipe "contents".
    EXPECT_FALSE(writer.Open(FileSystemEntry(At("shared")), kWritePermission));
    EXPECT_EQ(writer.GetEntry().lastError, EWOULDBLOCK);
    EXPECT_EQ(Read(At("shared")), "contents");

    // Both readers have to close before the file counts as unlocked, since each holds its own
    // share of the lock.
    firstReader.Close();
    secondReader.Close();
    EXPECT_FALSE(IsFileLocked(At("shared")));
    ASSERT_TRUE(writer.Open(FileSystemEntry(At("shared")), kReadWritePermission));
    FileAccessor reader;
    EXPECT_FALSE(reader.Open(FileSystemEntry(At("shared")), kReadPermission));
    EXPECT_TRUE(IsFileLocked(At("shared")));
    writer.Close();

    // A lock held elsewhere counts the same; inside a directory it locks the directory.
    mkdir(At("dir").c_str(), 0700);
    Write(At("dir/inner"), "");
    EXPECT_FALSE(IsFileLocked(At("dir")));
    {
        HeldLock lock(At("dir/inner"), LOCK_EX);
        EXPECT_TRUE(IsFileLocked(At("dir/inner")));
        EXPECT_TRUE(IsFileLocked(At("dir")));
    }
    EXPECT_FALSE(IsFileLocked(At("dir")));
    // A path that does not exist is reported as unlocked, not as an error.
    EXPECT_FALSE(IsFileLocked(At("missing")));
}

TEST_F(LocalFileSystemTest, ReadsAtAndPastTheEnd)
{
    Write(At("ten"), "0123456789");
    FileSystemEntry entry(At("ten"));
    ASSERT_TRUE(Local().Open(entry, kReadPermission, 0));

    struct Case
    {
        uint64_t position;
        uint64_t size;
        bool result;
        const char* bytes;
    };
    // The result is true only when at least one byte arrives. Reading 4 bytes at position 8 of 10
    // gives "89" and true, while reading at 10, at 100 or with size 0 gives nothing and false.
    const Case cases[] = {
        {0, 4, true, "0123"}, {8, 4, true, "89"}, // a short read reports what it read
        {10, 4, false, ""},                       // at the end: nothing read, no error
        {100, 4, false, ""},  {3, 0, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << "+" << c.size);
        char buffer[8] = {};
        // Starts at a count that no case expects, so a read that returns false must still set it
        // to 0.
        uint64_t got = 99;
        EXPECT_EQ(Local().ReadAt(entry, c.position, c.size, buffer, &got), c.result);
        EXPECT_EQ(std::string(buffer, got), c.bytes);
        // End of file and failure both return false, so a caller can tell them apart only by
        // lastError staying 0.
        EXPECT_EQ(entry.lastError, 0);
    }

    // Sequential reads continue after the last one and stop at the end.
    ASSERT_TRUE(Local().Seek(entry, 6, kBeginning));
    char buffer[8] = {};
    uint64_t got = 0;
    EXPECT_TRUE(Local().Read(entry, 8, buffer, &got));
    EXPECT_EQ(std::string(buffer, got), "6789");
    EXPECT_FALSE(Local().Read(entry, 8, buffer, &got));
    EXPECT_EQ(got, 0u);
    Local().Close(entry);

    // Reading does not open the file on demand. An entry that was never opened gives EBADF, unlike
    // SetLength, which opens a closed entry by itself.
    FileSystemEntry closed(At("ten"));
    EXPECT_FALSE(Local().Read(closed, 4, buffer, &got));
    EXPECT_EQ(closed.lastError, EBADF);
}

TEST_F(LocalFileSystemTest, SeeksWithTheFull64BitOffset)
{
    FileSystemEntry entry(At("sparse"));
    ASSERT_TRUE(Local().Open(entry, kReadWritePermission, 0));
    // 5 GiB does not fit in 32 bits: cut to 32 bits it would become 1 GiB, and the position check
    // below would notice.
    const uint64_t beyond4GB = (uint64_t(5) << 30);
    ASSERT_TRUE(Local().Seek(entry, static_cast<int64_t>(beyond4GB), kBeginning));
    EXPECT_EQ(Local().Position(entry), beyond4GB);
    // Going back 1 GiB from 5 GiB lands on 4 GiB. The single byte written there makes the size 4
    // GiB + 1, and the file stays sparse where the file system supports holes.
    ASSERT_TRUE(Local().Seek(entry, -(int64_t(1) << 30), kCurrent));
    EXPECT_EQ(Local().Position(entry), uint64_t(4) << 30);
    uint64_t written = 0;
    ASSERT_TRUE(Local().Write(entry, 1, "x", &written));
    EXPECT_EQ(Local().Size(entry), (uint64_t(4) << 30) + 1);
    // Offsets from the end are added to the size, so -1 is the position of the last byte.
    ASSERT_TRUE(Local().Seek(entry, -1, kEnd));
    EXPECT_EQ(Local().Position(entry), uint64_t(4) << 30);
    EXPECT_FALSE(Local().Seek(entry, -1, kBeginning));
    EXPECT_EQ(entry.lastError, EINVAL);
    Local().Close(entry);
    unlink(At("sparse").c_str());
}

TEST_F(LocalFileSystemTest, SetLengthKeepsTheContentsBelowTheNewLength)
{
    Write(At("data"), "abcdef");
    FileSystemEntry closed(At("data"));
    ASSERT_TRUE(Local().SetLength(closed, 3));
    EXPECT_EQ(Read(At("data")), "abc");
    ASSERT_TRUE(Local().SetLength(closed, 5));
    // The length is given explicitly because a string built from the literal alone would stop at
    // the first zero byte. The cut "de" must not return when the file grows from 3 back to 5
    // bytes.
    EXPECT_EQ(Read(At("data")), std::string("abc\0\0", 5));
    EXPECT_EQ(closed.data, nullptr); // opened for the change only

    FileSystemEntry open(At("data"));
    ASSERT_TRUE(Local().Open(open, kReadWritePermission, 0));
    ASSERT_TRUE(Local().Seek(open, 4, kBeginning));
    ASSERT_TRUE(Local().SetLength(open, 2));
    // On an open file the position goes back to 0. It was 4, beyond the new length of 2, and it is
    // not merely clamped to the new end.
    EXPECT_EQ(Local().Position(open), 0u);
    Local().Close(open);
    EXPECT_EQ(Read(At("data")), "ab");

    // A missing file is created by the call and filled with zeros up to the requested length.
    FileSystemEntry missing(At("new"));
    ASSERT_TRUE(Local().SetLength(missing, 4));
    EXPECT_EQ(Read(At("new")), std::string(4, '\0'));
}

// --- Attributes ----------------------------------------------------------------------------

TEST_F(LocalFileSystemTest, AttributesOfFilesDirectoriesAndLinks)
{
    Write(At("file"), "12345");
    Write(At(".hidden"), "");
    mkdir(At("dir").c_str(), 0700);
    ASSERT_EQ(symlink(At("file").c_str(), At("link").c_str()), 0);
    // The target is never created, so following this link fails while looking at the link itself
    // succeeds.
    ASSERT_EQ(symlink(At("gone").c_str(), At("dangling").c_str()), 0);

    struct Case
    {
        const char* name;
        bool exists, isDirectory, isHidden, isLink;
        uint64_t size;
    };
    // A dangling link still exists and is a link, but it has size 0 because there is no target to
    // measure. Directories also report 0 here, not the size the file system keeps for them.
    const Case cases[] = {
        {"file", true, false, false, false, 5},    {".hidden", true, false, true, false, 0},
        {"dir", true, true, false, false, 0},      {"link", true, false, false, true, 5}, // the size of what it names
        {"dangling", true, false, false, true, 0}, {"missing", false, false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileSystemEntry entry(At(c.name));
        EXPECT_EQ(Local().Exists(entry), c.exists);
        EXPECT_EQ(Local().IsDirectory(entry), c.isDirectory);
        EXPECT_EQ(Local().IsHidden(entry), c.isHidden);
        EXPECT_EQ(Local().IsSymbolicLink(entry), c.isLink);
        EXPECT_EQ(Local().Size(entry), c.size);
        // A non-zero second argument makes the answer false even for files that exist. With 0 the
        // call agrees with Exists.
        EXPECT_EQ(Local().ExistsUnlessFlagged(entry, 1), false);
        EXPECT_EQ(Local().ExistsUnlessFlagged(entry, 0), c.exists);
    }

    // Modification times as engine time stamps; Touch makes them current.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, At("file").c_str(), times, 0), 0);
    FileSystemEntry file(At("file"));
    // Whole seconds sit in the upper 32 bits of the time stamp. The time set above has no
    // nanoseconds, so the lower half is expected to be zero.
    EXPECT_EQ(Local().LastModified(file), uint64_t(1000000000) << 32);
    ASSERT_TRUE(Local().Touch(file));
    EXPECT_GT(Local().LastModified(file) >> 32, uint64_t(1000000000));
    FileSystemEntry missing(At("missing"));
    // A missing file has the time stamp 0, so callers cannot take 0 for a real modification time.
    EXPECT_EQ(Local().LastModified(missing), 0u);
    EXPECT_FALSE(Local().Touch(missing));

    // Temporary and not-indexed have no counterpart here; hidden is part of the name.
    EXPECT_TRUE(
        Local().SetFlags(file, kFileFlagTemporary | kFileFlagDontIndex, kFileFlagTemporary | kFileFlagDontIndex));
    EXPECT_TRUE(Local().SetFlags(file, kFileFlagHidden, 0));
    // Hidden follows from a leading dot in the name, so asking for it is refused for "file" and
    // succeeds for ".hidden", which already has it.
    EXPECT_FALSE(Local().SetFlags(file, kFileFlagHidden, kFileFlagHidden));
    FileSystemEntry hidden(At(".hidden"));
    EXPECT_TRUE(Local().SetFlags(hidden, kFileFlagHidden, kFileFlagHidden));
    // Even flags without a counterpart need an existing entry, so the success above is not
    // unconditional.
    EXPECT_FALSE(Local().SetFlags(missing, kFileFlagTemporary, kFileFlagTemporary));
}

TEST_F(LocalFileSystemTest, PathsAndParents)
{
    EXPECT_TRUE(Local().IsAbsolute("/a"));
    EXPECT_FALSE(Local().IsAbsolute("a"));
    EXPECT_FALSE(Local().IsAbsolute("C:/a"));

    struct Case
    {
        const char* path;
        bool hasParent;
        const char* parent;
    };
    // Both slash kinds separate names and a trailing one is ignored, so "a\b\" has the parent "a".
    // The parent of "/a" is the root, while "a" and "/" have none.
    const Case cases[] = {
        {"/a/b/c", true, "/a/b"}, {"a\\b\\", true, "a"}, {"/a", true, "/"}, {"a", false, ""}, {"/", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Filled beforehand to show that a failed lookup clears the output instead of leaving the
        // old text.
        KavriStr parent("unchanged");
        EXPECT_EQ(Local().GetParentDirectory(c.path, parent), c.hasParent);
        EXPECT_EQ(parent, c.parent);
    }
    // When the path contains a forward slash, the split happens there and the later backslash
    // stays in the name. In the second path, which has no forward slash, the backslash splits.
    EXPECT_STREQ(Local().LastPathComponent("a/b\\c"), "b\\c");
    EXPECT_STREQ(Local().LastPathComponent("a\\b"), "b");
    EXPECT_EQ(Local().NormalizeSlashes("a\\b/c"), "a/b/c");
    EXPECT_STREQ(Local().Name(), "Local");

    // Relative paths resolve against the current directory, and may not grow too long there.
    Write(At("relative"), "r");
    SetCurrentDirectoryPath(m_Folder.Path());
    EXPECT_TRUE(IsFileCreated("relative"));
    // The directory alone has kFileSystemMaxPathLength - 1 characters. Adding "/relative" brings
    // the joined path to 8 over the limit, which must give an error and not a shortened path.
    SetCurrentDirectoryPath("/" + std::string(kFileSystemMaxPathLength - 2, 'd'));
    FileSystemEntry tooLong("relative");
    EXPECT_FALSE(Local().Exists(tooLong));
    EXPECT_EQ(tooLong.lastError, ENAMETOOLONG);
}

TEST_F(LocalFileSystemTest, CanonicalFormsResolveLinksAndMissingNames)
{
    mkdir(At("real").c_str(), 0700);
    ASSERT_EQ(symlink(At("real").c_str(), At("alias").c_str()), 0);
    // The test folder may itself lie behind a link, so the expected paths start from its resolved
    // form. realpath allocates the buffer when given null, and the caller has to free it.
    char* resolved = realpath(m_Folder.Path().c_str(), nullptr);
    const std::string folder(resolved);
    free(resolved);

    // The link is followed before ".." is applied: alias leads to real, its parent is the folder,
    // and real is entered again. The dot and the trailing slash disappear.
    FileSystemEntry viaLink(At("alias/../real/./")), canonical;
    ASSERT_TRUE(Local().Canonicalize(viaLink, canonical));
    EXPECT_EQ(std::string(canonical.path), folder + "/real");
    // A name that does not exist yet is kept as written after the resolved part, so alias/new
    // becomes real/new. The next case does the same with two missing levels.
    FileSystemEntry notYet(At("alias/new")), canonicalNew;
    ASSERT_TRUE(Local().Canonicalize(notYet, canonicalNew));
    EXPECT_EQ(std::string(canonicalNew.path), folder + "/real/new");
    FileSystemEntry deeper(At("alias/none/new")), canonicalDeeper;
    ASSERT_TRUE(Local().Canonicalize(deeper, canonicalDeeper));
    EXPECT_EQ(std::string(canonicalDeeper.path), folder + "/real/none/new");
    // A relative path whose first name is already missing is refused instead of being given an
    // absolute form.
    FileSystemEntry relative("nowhere/at/all"), unused;
    EXPECT_FALSE(Local().Canonicalize(relative, unused));
}

// --- Creating, deleting, copying and moving ------------------------------------------------

TEST_F(LocalFileSystemTest, CreatesFilesAndDirectories)
{
    FileSystemEntry file(At("file")), directory(At("dir")), nested(At("no/dir"));
    EXPECT_TRUE(Local().CreateAsFile(file));
    // Creation is exclusive: an existing file is an error, and the entry carries EEXIST.
    EXPECT_FALSE(Local().CreateAsFile(file));
    EXPECT_EQ(file.lastError, EEXIST);
    EXPECT_TRUE(Local().CreateDirectory(directory));
    // An existing directory counts as success, but an existing file of that name does not.
    EXPECT_TRUE(Local().CreateDirectory(directory)); // exists already
    EXPECT_FALSE(Local().CreateDirectory(file));
    // Only the last level is created. The parent "no" is missing, so this fails with ENOENT.
    EXPECT_FALSE(Local().CreateDirectory(nested));
    EXPECT_EQ(nested.lastError, ENOENT);
}

TEST_F(LocalFileSystemTest, DeletesTreesWithoutFollowingLinks)
{
    mkdir(At("outside").c_str(), 0700);
    Write(At("outside/precious"), "keep");
    mkdir(At("tree").c_str(), 0700);
    mkdir(At("tree/sub").c_str(), 0700);
    Write(At("tree/sub/file"), "x");
    // Removing a file needs write access to its directory and not to the file, so a read-only file
    // must not stop the recursive delete.
    ASSERT_EQ(chmod(At("tree/sub/file").c_str(), 0400), 0);
    // The link itself has to be removed without entering it. Following it would delete
    // outside/precious, which is read back afterwards.
    ASSERT_EQ(symlink(At("outside").c_str(), At("tree/link").c_str()), 0);

    FileSystemEntry tree(At("tree"));
    // Tried first, while the tree is still whole: without the recursive flag a directory with
    // contents is left alone.
    EXPECT_FALSE(Local().Delete(tree, false));
    EXPECT_EQ(tree.lastError, ENOTEMPTY);
    ASSERT_TRUE(Local().Delete(tree, true));
    EXPECT_FALSE(IsDirectoryCreated(At("tree")));
    EXPECT_EQ(Read(At("outside/precious")), "keep");

    FileSystemEntry missing(At("missing"));
    EXPECT_FALSE(Local().Delete(missing, true));
    EXPECT_EQ(missing.lastError, ENOENT);
}

// The busy, locked and permission errors below are tried again, up to five attempts in all. Other
// errors end the loop at once, even after an earlier retry.
TEST(LocalFileSystemRetries, RetriesOnlyErrorsThatMayClear)
{
    struct Case
    {
        const char* what;
        // Entries after the expected end show a loop that runs on: for {ENOENT, 0} a needless
        // second attempt would return 0 instead of ENOENT.
        std::vector<int> results; // what each attempt returns, in turn
        int expectedResult;
        int expectedAttempts;
    };
    const Case cases[] = {
        {"success", {0}, 0, 1},
        {"missing", {ENOENT, 0}, ENOENT, 1},
        {"not empty", {ENOTEMPTY, 0}, ENOTEMPTY, 1},
        {"busy, then free", {EBUSY, EBUSY, 0}, 0, 3},
        {"access denied, then allowed", {EACCES, 0}, 0, 2},
        {"locked, then another error", {EWOULDBLOCK, ENOENT, 0}, ENOENT, 2},
        {"never clears", {EPERM, EPERM, EPERM, EPERM, EPERM, EPERM, 0}, EPERM, 5},
        {"clears on the last attempt", {ETXTBSY, ETXTBSY, ETXTBSY, ETXTBSY, 0}, 0, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int attempts = 0, preparations = 0;
        const int result =
            LocalFileSystemHandler::RunWithRetries([&]() { return c.results[attempts++]; }, [&]() { ++preparations; });
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_EQ(attempts, c.expectedAttempts);
        EXPECT_EQ(preparations, c.expectedAttempts - 1);
    }
}

TEST_F(LocalFileSystemTest, CopyRefusesAnExistingDestinationAndMoveReplacesIt)
{
    Write(At("source"), "source");
    ASSERT_EQ(chmod(At("source").c_str(), 0640), 0);
    Write(At("existing"), "existing");
    FileSystemEntry source(At("source")), existing(At("existing")), copy(At("copy"));

    EXPECT_FALSE(Local().Copy(source, existing));
    // The refusal is recorded in the destination entry, whereas the failed Move at the end records
    // its error in the source entry.
    EXPECT_EQ(existing.lastError, EEXIST);
    EXPECT_EQ(Read(At("existing")), "existing");
    ASSERT_TRUE(Local().Copy(source, copy));
    EXPECT_EQ(Read(At("copy")), "source");
    // A file larger than one kernel copy step arrives whole.
    std::string large(3 << 20, '\0');
    // The term i * 7 repeats every 256 bytes, so i / 4096 is added to make neighbouring pages
    // differ. Page 0 starts with 0 and page 1 with 1, so a block copied to the wrong neighbouring
    // place is noticed.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 4096);
    Write(At("large"), large);
    FileSystemEntry largeSource(At("large")), largeCopy(At("large copy"));
    ASSERT_TRUE(Local().Copy(largeSource, largeCopy));
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
    EXPECT_TRUE(Read(At("large copy")) == large);
    struct stat status;
    ASSERT_EQ(stat(At("copy").c_str(), &status), 0);
    // The copy takes over the permission bits of the source. The mask removes the file type bits
    // from st_mode.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    FileSystemEntry directory(m_Folder.Path()), target(At("dircopy"));
    EXPECT_FALSE(Local().Copy(directory, target));

    // The same destination that Copy refused is replaced here. The source name is gone afterwards,
    // so repeating the move fails with ENOENT.
    ASSERT_TRUE(Local().Move(source, existing));
    EXPECT_EQ(Read(At("existing")), "source");
    EXPECT_FALSE(Local().Exists(source));
    EXPECT_FALSE(Local().Move(source, existing));
    EXPECT_EQ(source.lastError, ENOENT);
}

TEST_F(LocalFileSystemTest, MoveToTrashUsesThePerUserTrashWhenItExists)
{
    const std::string dataHome = At("xdg");
    ScopedEnvironmentVariable variable("XDG_DATA_HOME", dataHome.c_str());
    mkdir(dataHome.c_str(), 0700);
    // Only the Trash folder itself is made here. The files and info folders below it have to come
    // from MoveToTrash.
    mkdir((dataHome + "/Trash").c_str(), 0700);
    Write(At("doomed file"), "first");

    FileSystemEntry doomed(At("doomed file"));
    ASSERT_TRUE(Local().MoveToTrash(doomed));
    EXPECT_FALSE(IsFileCreated(At("doomed file")));
    EXPECT_EQ(Read(dataHome + "/Trash/files/doomed file"), "first");
    const std::string info = Read(dataHome + "/Trash/info/doomed file.trashinfo");
    // Finding the text at 0 means the info starts with it, and the date after it is left open
    // because it varies. The space in the name is stored as %20, while the trashed file keeps its
    // plain name.
    EXPECT_EQ(info.find("[Trash Info]\nPath=" + m_Folder.Path() + "/doomed%20file\nDeletionDate="), 0u) << info;

    // The same name again goes beside the first.
    Write(At("doomed file"), "second");
    ASSERT_TRUE(Local().MoveToTrash(doomed));
    EXPECT_EQ(Read(dataHome + "/Trash/files/doomed file.2"), "second");

    // Without a trash folder nothing is deleted for good behind the caller's back: the entry
    // stays and the answer is false. A missing entry cannot be moved either.
    ScopedEnvironmentVariable noTrash("XDG_DATA_HOME", At("nowhere").c_str());
    mkdir(At("folder").c_str(), 0700);
    Write(At("folder/inside"), "kept");
    FileSystemEntry folder(At("folder"));
    EXPECT_FALSE(Local().MoveToTrash(folder));
    EXPECT_EQ(folder.lastError, ENOENT);
    EXPECT_EQ(Read(At("folder/inside")), "kept");
    FileSystemEntry missing(At("missing"));
    EXPECT_FALSE(Local().MoveToTrash(missing));
}

// --- Folders and errors --------------------------------------------------------------------

TEST_F(LocalFileSystemTest, FoldersFollowTheUserDirectories)
{
    ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", At("data").c_str());
    ScopedEnvironmentVariable temp("TMPDIR", At("temp").c_str());
    EXPECT_EQ(Str(Local().LocalDataFolder()), At("data"));
    EXPECT_EQ(Str(Local().TempFolder()), At("temp"));
    EXPECT_EQ(Str(Local().UserFolder()), At("data/Kavri"));
    EXPECT_EQ(Str(Local().CachesFolder()), At("data/Kavri/Caches"));
    // The whole chain of folders exists by now, although the test itself created none of it.
    EXPECT_TRUE(IsDirectoryCreated(At("data/Kavri/Caches")));

    {
        // Without XDG_DATA_HOME the data folder is derived from HOME, and without TMPDIR the
        // temporary folder is /tmp.
        ScopedEnvironmentVariable noDataHome("XDG_DATA_HOME", nullptr);
        ScopedEnvironmentVariable home("HOME", At("home").c_str());
        ScopedEnvironmentVariable noTemp("TMPDIR", nullptr);
        EXPECT_EQ(Str(Local().LocalDataFolder()), At("home/.local/share"));
        EXPECT_EQ(Local().TempFolder(), "/tmp");
        // Declared after the checks that need a usable HOME. A relative value gives an empty
        // folder instead of one that depends on the current directory, and the user folder is then
        // empty too.
        ScopedEnvironmentVariable noHome("HOME", "relative/home");
        EXPECT_EQ(Local().LocalDataFolder(), "");
        EXPECT_EQ(Local().UserFolder(), "");
    }

    const KavriStr application = Local().ApplicationPath();
    // The searched text has 27 characters, so finding it at size - 27 means the path ends with it.
    // Renaming the test executable requires changing both the name and the number.
    EXPECT_EQ(std::string(application.c_str()).find("/SerializationTransferTests"), application.size() - 27)
        << application.c_str();
    EXPECT_EQ(Local().DataFolder(), Local().ApplicationFolder() + "/Data");
    EXPECT_EQ(Local().ManagedFolder(), Local().ApplicationFolder() + "/Data/Managed");
    EXPECT_EQ(FileSystem::GetApplicationPath(), application);
    EXPECT_EQ(Local().EmptyPath(), "");

    FileSystemEntry missing(At("missing"));
    EXPECT_FALSE(Local().Exists(missing));
    // The handler keeps the error apart from the entry as well, and the file system's error text
    // is made from the same code.
    EXPECT_EQ(Local().LastError(), ENOENT);
    EXPECT_EQ(FileSystem::GetLastErrorText(), strerror(ENOENT));
}
