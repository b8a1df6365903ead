#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFileSystem.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"

namespace
{
// Error messages logged on any thread while it exists.
class ErrorLog
{
public:
    ErrorLog()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().clear();
        SetLogMessageCallback(&Record, true);
    }
    ~ErrorLog() { SetLogMessageCallback(nullptr, false); }

    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Messages();
    }

private:
    static void Record(const KavriStr& message, const KavriStr&, int logType)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (logType == LogType_Error)
            Messages().emplace_back(message.c_str());
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
};

// How many of this process's descriptors are open on the file (also after it was deleted).
int OpenDescriptors(const std::string& path)
{
    char resolved[PATH_MAX];
    const std::string target = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return -1;
    while (dirent* item = readdir(folder))
    {
        char link[PATH_MAX];
        const std::string name = std::string("/proc/self/fd/") + item->d_name;
        const ssize_t length = readlink(name.c_str(), link, sizeof(link) - 1);
        if (length <= 0)
            continue;
        const std::string text(link, static_cast<size_t>(length));
        if (text == target || text == target + " (deleted)")
            ++count;
    }
    closedir(folder);
    return count;
}

class AsyncReadManagerTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        ReleaseAsyncReadManager();
        FileSystemTest::TearDown();
    }

    // Reads through the manager and waits; the bytes read, or "<status N>" on failure.
    static std::string ReadAsync(const std::string& path, int32_t offset, uint32_t size)
    {
        std::string buffer(size, '\0');
        AsyncReadEvent event;
        AsyncReadCommand command;
        command.filePath = path.c_str();
        command.buffer = buffer.data();
        command.size = size;
        command.offset = offset;
        command.doneEvent = &event;
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
        const int32_t status = command.status.load();
        return status == kReadDone ? buffer : "<status " + std::to_string(status) + ">";
    }

    // Deletes the file and writes a new one under its name: a handle still open on the old
    // file keeps reading the old contents.
    void Replace(const std::string& path, const std::string& contents)
    {
        ASSERT_EQ(0, unlink(path.c_str()));
        Write(path, contents);
    }
};

TEST_F(AsyncReadManagerTest, ReadsAreServedInOrderThroughOneCachedHandle)
{
    Write(At("data.bin"), "0123456789abcdef");
    std::string first(4, '\0'), second(6, '\0');
    AsyncReadCommand a, b;
    a.filePath = At("data.bin").c_str();
    a.buffer = first.data();
    a.size = 4;
    a.offset = 2;
    b.filePath = a.filePath;
    b.buffer = second.data();
    b.size = 6;
    b.offset = 10;
    AsyncReadRequest(&a);
    AsyncReadRequest(&b);
    AsyncReadWaitDone(&b); // without an event of its own
    EXPECT_EQ(kReadDone, b.status.load());
    EXPECT_EQ(kReadDone, a.status.load()); // queued first, served first
    EXPECT_EQ("2345", first);
    EXPECT_EQ("abcdef", second);
    EXPECT_EQ(1, OpenDescriptors(At("data.bin")));

    // A finished command may be queued again.
    a.offset = 0;
    AsyncReadRequest(&a);
    AsyncReadWaitDone(&a);
    EXPECT_EQ("0123", first);
    EXPECT_EQ(1, OpenDescriptors(At("data.bin")));
}

TEST_F(AsyncReadManagerTest, ReadsThatCannotBeServedFail)
{
    Write(At("ten.bin"), "0123456789");
    GetFileSystem().MountMemoryFileSystem();
    ASSERT_TRUE(WriteThroughFileSystem("mem:/held.bin", "in memory"));
    struct Case
    {
        std::string path;
        int32_t offset;
        uint32_t size;
        std::string result;
    };
    const Case cases[] = {
        {At("ten.bin"), 6, 4, "6789"},        // up to the last byte
        {"mem:/held.bin", 3, 6, "memory"},    // any path of the file system
        {At("ten.bin"), 8, 4, "<status 2>"},  // reaches past the end
        {At("ten.bin"), 10, 1, "<status 2>"}, // at the end
        {At("ten.bin"), -1, 2, "<status 2>"}, // before the start
        {At("missing.bin"), 0, 1, "<status 2>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.offset));
        EXPECT_EQ(c.result, ReadAsync(c.path, c.offset, c.size));
    }

    // A file that cannot be opened is reported on every attempt; a short read is not.
    ErrorLog log;
    EXPECT_EQ("<status 2>", ReadAsync(At("missing.bin"), 0, 1));
    EXPECT_EQ("<status 2>", ReadAsync(At("missing.bin"), 0, 1));
    EXPECT_EQ("<status 2>", ReadAsync(At("ten.bin"), 5, 50));
    const std::vector<std::string> errors = log.Get();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("Could not open file " + At("missing.bin") + " for read", errors[0]);
}

TEST_F(AsyncReadManagerTest, FiveFilesStayOpenAndANewOneTakesTheSlotUsedLongestAgo)
{
    for (int i = 0; i < 6; ++i)
        Write(At("f" + std::to_string(i)), "old" + std::to_string(i));
    auto read = [&](int i) { return ReadAsync(At("f" + std::to_string(i)), 0, 4); };

    // Six files in turn: the sixth takes the first one's slot, so the seventh read reopens it.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ("old" + std::to_string(i), read(i));
    EXPECT_EQ(0, OpenDescriptors(At("f0")));
    Replace(At("f0"), "new0");
    EXPECT_EQ("new0", read(0));              // reopened: sees the new file
    EXPECT_EQ(0, OpenDescriptors(At("f1"))); // and took the slot of f1, now the oldest

    // A file read recently stays open: replacing it does not show through the cached handle.
    Replace(At("f5"), "new5");
    EXPECT_EQ("old5", read(5));
    int open = 0;
    for (int i = 0; i < 6; ++i)
        open += OpenDescriptors(At("f" + std::to_string(i)));
    EXPECT_EQ(5, open);
}

TEST_F(AsyncReadManagerTest, ForceCloseLetsTheFileBeDeletedOrRewritten)
{
    Write(At("save.dat"), "first");
    Write(At("other.dat"), "other");
    EXPECT_EQ("first", ReadAsync(At("save.dat"), 0, 5));
    EXPECT_EQ("other", ReadAsync(At("other.dat"), 0, 5));
    EXPECT_EQ(1, OpenDescriptors(At("save.dat")));

    AsyncReadForceCloseFile(At("save.dat"));
    EXPECT_EQ(0, OpenDescriptors(At("save.dat")));
    EXPECT_EQ(1, OpenDescriptors(At("other.dat"))); // other files stay cached
    ASSERT_EQ(0, unlink(At("save.dat").c_str()));
    Write(At("save.dat"), "again");
    EXPECT_EQ("again", ReadAsync(At("save.dat"), 0, 5));

    GetAsyncReadManagerPtr()->ForceCloseAllFiles();
    EXPECT_EQ(0, OpenDescriptors(At("save.dat")));
    EXPECT_EQ(0, OpenDescriptors(At("other.dat")));
    AsyncReadForceCloseFile(At("never-read.dat")); // nothing to close
}

TEST_F(AsyncReadManagerTest, CommandsFromManyThreadsAreAllServed)
{
    // Each thread queues all its commands before waiting, so far more than the 256 wake-ups the
    // semaphore can count are pending at once.
    std::string contents;
    for (int i = 0; i < 4096; ++i)
        contents += static_cast<char>('a' + i % 26);
    Write(At("shared.bin"), contents);

    const int kThreads = 4, kCommands = 300;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<AsyncReadCommand>> commands;
            std::vector<std::string> buffers(kCommands, std::string(16, '\0'));
            for (int i = 0; i < kCommands; ++i)
            {
                commands.emplace_back(new AsyncReadCommand());
                AsyncReadCommand& command = *commands.back();
                command.filePath = At("shared.bin").c_str();
                command.buffer = buffers[i].data();
                command.size = 16;
                command.offset = (t * kCommands + i) % 4080;
                AsyncReadRequest(&command);
            }
            for (int i = 0; i < kCommands; ++i)
            {
                AsyncReadCommand& command = *commands[i];
                if (i % 2 == 0)
                {
                    AsyncReadWaitDone(&command);
                }
                else
                {
                    while (command.status.load() == kReadInProgress)
                        std::this_thread::yield();
                }
                if (command.status.load() != kReadDone || buffers[i] != contents.substr(command.offset, 16))
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, wrong[t]) << "thread " << t;
}

TEST_F(AsyncReadManagerTest, ShutdownLeavesNoCommandInProgress)
{
    Write(At("data.bin"), std::string(1024, 'x'));
    std::unique_ptr<AsyncReadManager> manager(new AsyncReadManager());
    std::vector<std::unique_ptr<AsyncReadCommand>> commands;
    std::vector<std::string> buffers(500, std::string(8, '\0'));
    for (int i = 0; i < 500; ++i)
    {
        commands.emplace_back(new AsyncReadCommand());
        commands.back()->filePath = At("data.bin").c_str();
        commands.back()->buffer = buffers[i].data();
        commands.back()->size = 8;
        commands.back()->offset = i;
        manager->Request(*commands.back());
    }
    manager.reset();

    for (int i = 0; i < 500; ++i)
    {
        const int32_t status = commands[i]->status.load();
        EXPECT_TRUE(status == kReadDone || status == kReadFailed) << i;
        if (status == kReadDone)
        {
            EXPECT_EQ(std::string(8, 'x'), buffers[i]);
        }
    }
}
} // namespace
