/*
 * Checks the log from both ends: what a message turns into, and where the text finally goes. The
 * first group of tests installs a capture hook in place of the console output and compares the
 * records, the managed callback's arguments and the clean entries produced by one logging call.
 * The second group leaves the hook off and lets the real output redirect descriptors 1 and 2 into
 * files in a temporary folder. Log state is process-wide, so both fixtures put it back after each
 * test, and the capture must be removed before the recorder it points to is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Logging/PrintedOnceMessages.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
struct CapturedRecord
{
    // The type handed to the writer, which can differ from the type the managed callback is told
    // for the same message.
    LogType printer;
    std::string text;
};

// Everything the console writer is handed while a test runs, from any thread.
struct ConsoleRecorder
{
    std::mutex mutex;
    std::vector<CapturedRecord> records;

    // Static because the hook is a plain function pointer; the recorder comes back through
    // userData. The text is copied into a string under the lock, so a record stays valid after the
    // call and several threads can log at once.
    static void Capture(LogType type, const char* text, void* userData)
    {
        ConsoleRecorder* self = static_cast<ConsoleRecorder*>(userData);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->records.push_back(CapturedRecord{type, text});
    }
    // Returns copies made under the lock, in the order the records arrived, which lets a test
    // compare the whole output with one expected vector.
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> texts;
        for (const CapturedRecord& record : records)
            texts.push_back(record.text);
        return texts;
    }
};

// What the managed log callback saw.
struct ManagedCall
{
    std::string message;
    std::string stackTrace;
    int logType;
};
// Held while a call is recorded. The tests read the vector without it, which works because they
// join their worker threads first.
std::mutex g_ManagedCallsMutex;
std::vector<ManagedCall> g_ManagedCalls;

void RecordManagedCall(const KavriStr& message, const KavriStr& stackTrace, int logType)
{
    std::lock_guard<std::mutex> lock(g_ManagedCallsMutex);
    g_ManagedCalls.push_back(ManagedCall{message.c_str(), stackTrace.c_str(), logType});
}

// A managed callback that logs from inside itself, as script code reacting to a log can.
void ManagedCallbackThatLogs(const KavriStr& message, const KavriStr& stackTrace, int logType)
{
    RecordManagedCall(message, stackTrace, logType);
    DebugStringToFile("raised inside the callback", 0, "inner.cpp", 1, kError);
}

// Has no mutex: the tests that register this handler log from the test's own thread.
std::vector<std::pair<LogType, std::string>> g_CleanEntries;

void RecordCleanEntry(LogType type, const char* format, va_list arguments)
{
    // Text beyond 511 characters would be cut by vsnprintf, so messages checked through this
    // handler have to stay short.
    char text[512];
    std::vsnprintf(text, sizeof(text), format, arguments);
    g_CleanEntries.emplace_back(type, text);
}

// Gives each test an empty recorder and empty global vectors. The hook, callback and clean handler
// are process-wide, so one left installed would leak into the next test.
class Logging : public testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleCapture(&ConsoleRecorder::Capture, &m_Console);
        g_ManagedCalls.clear();
        g_CleanEntries.clear();
    }
    void TearDown() override
    {
        // Must happen while m_Console still exists, since the hook holds its address; members are
        // destroyed after TearDown.
        SetConsoleCapture(nullptr, nullptr);
        SetLogMessageCallback(nullptr, false);
        RemoveCleanLogEntryHandler(RecordCleanEntry);
    }

    ConsoleRecorder m_Console;
};
}

TEST_F(Logging, WritesOneRecordWithFileAndLineAndGivesCleanHandlersTheBareMessage)
{
    struct Case
    {
        int errorNum;
        const char* record;
        const char* cleanEntry;
    };
    // An error number of 0 is left out of both texts. With 5, the record gains "Error: 5 " in
    // front of the file name, while the clean entry appends " (Error: 5)" to the message and names
    // no file.
    const Case cases[] = {
        {0, "abc\n \n(Filename: f.cpp Line: 12)\n\n", "abc\n\n"},
        {5, "abc\n \n(Error: 5 Filename: f.cpp Line: 12)\n\n", "abc (Error: 5)\n\n"},
    };
    AddCleanLogEntryHandler(RecordCleanEntry);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.errorNum);
        m_Console.records.clear();
        g_CleanEntries.clear();

        DebugStringToFile("abc", c.errorNum, "f.cpp", 12, kError);

        ASSERT_EQ(m_Console.records.size(), 1u);
        EXPECT_EQ(m_Console.records[0].text, c.record);
        EXPECT_EQ(m_Console.records[0].printer, LogType_Error);
        ASSERT_EQ(g_CleanEntries.size(), 1u);
        EXPECT_EQ(g_CleanEntries[0].first, LogType_Error);
        EXPECT_EQ(g_CleanEntries[0].second, c.cleanEntry);
    }
}

// One mode yields two answers: the type told to the callback and the printer that writes the
// record. Mode 0 shows them apart, being a log for the callback but written by the error printer.
// LogTypeFromMode must agree with the callback's type, not with the printer.
TEST_F(Logging, DerivesLogTypeAndPrinterFromTheModeIndependently)
{
    struct Case
    {
        int mode;
        int logType;     // what the managed callback is told
        LogType printer; // which printer writes the record
    };
    const Case cases[] = {
        {0x804, LogType_Error, LogType_Log},      // script-cache messages: errors printed as logs
        {0x1000, LogType_Warning, LogType_Error}, // a warning by type, written by the error printer
        {kError, LogType_Error, LogType_Error},
        {kAssert, LogType_Assert, LogType_Assert},
        {kLog, LogType_Log, LogType_Log},
        {0x4400, LogType_Log, LogType_Log},         // managed debug log, level 0
        {0x4200, LogType_Warning, LogType_Warning}, // managed debug log, level 1
        {0x4100, LogType_Error, LogType_Error},     // managed debug log, other levels
        {kScriptingException | kError, LogType_Exception, LogType_Error},
        {kError | kFatal | kReportFailure, LogType_Error, LogType_Error}, // out of memory
        {0, LogType_Log, LogType_Error},
    };
    SetLogMessageCallback(RecordManagedCall, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        m_Console.records.clear();
        g_ManagedCalls.clear();

        DebugStringToFile("m", 0, "f.cpp", 1, c.mode);

        ASSERT_EQ(g_ManagedCalls.size(), 1u);
        EXPECT_EQ(g_ManagedCalls[0].logType, c.logType);
        EXPECT_EQ(LogTypeFromMode(c.mode), c.logType);
        ASSERT_EQ(m_Console.records.size(), 1u);
        EXPECT_EQ(m_Console.records[0].printer, c.printer);
    }
}

TEST_F(Logging, NamesTheSourceFileByItsPathInTheSourceTree)
{
    ErrorString("where from");
    ASSERT_EQ(m_Console.records.size(), 1u);
    // The search text stops before the line number, so moving this test within the file does not
    // break it. It starts at "Runtime/", so an absolute build path would fail.
    EXPECT_NE(m_Console.records[0].text.find("(Filename: Runtime/Foundation/Tests/LoggingTests.cpp Line: "),
              std::string::npos)
        << m_Console.records[0].text;
}

TEST_F(Logging, DropsAMessageRaisedWhileTheSameThreadIsFormatting)
{
    // The callback logs again while "outer" is still being handled. If that inner message were let
    // through, it would call the callback again, and so on without end. It is expected to vanish
    // entirely: one managed call and one console record, both for "outer".
    SetLogMessageCallback(ManagedCallbackThatLogs, true);

    DebugStringToFile("outer", 0, "outer.cpp", 7, kError);

    ASSERT_EQ(g_ManagedCalls.size(), 1u);
    EXPECT_EQ(g_ManagedCalls[0].message, "outer");
    EXPECT_EQ(m_Console.Texts(), std::vector<std::string>{"outer\n \n(Filename: outer.cpp Line: 7)\n\n"});

    // The guard is released afterwards: the next message is printed normally.
    SetLogMessageCallback(nullptr, false);
    DebugStringToFile("next", 0, "n.cpp", 1, kLog);
    EXPECT_EQ(m_Console.records.size(), 2u);
}

TEST_F(Logging, CallsTheManagedCallbackOffTheMainThreadOnlyWhenThreaded)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        g_ManagedCalls.clear();
        m_Console.records.clear();
        SetLogMessageCallback(RecordManagedCall, threaded);

        std::thread worker([] { DebugStringToFile("from a worker", 0, "w.cpp", 3, kLog); });
        // Joining first makes the unlocked reads below valid and ensures the worker's message has
        // been handled before the counts are checked.
        worker.join();

        EXPECT_EQ(g_ManagedCalls.size(), threaded ? 1u : 0u);
        EXPECT_EQ(m_Console.records.size(), 1u); // printed either way
    }
}

TEST_F(Logging, KeepsTheCallersStackTracesApartFromTheMessage)
{
    SetLogMessageCallback(RecordManagedCall, false);
    AddCleanLogEntryHandler(RecordCleanEntry);

    // The first trace goes to the managed callback and the second to the console record, here with
    // the absolute path shortened; the clean entry gets neither. The combined mode also splits the
    // types: the callback is told exception, but the kLog bit sends the record to the log printer.
    DebugStringToFileWithStackTrace("boom", "A:B() (at /abs/a.cs:3)\n", "A:B() (at a.cs:3)\n", 0, "a.cs", 3,
                                    kScriptingException | kScriptingError | kLog);

    ASSERT_EQ(g_ManagedCalls.size(), 1u);
    EXPECT_EQ(g_ManagedCalls[0].message, "boom");
    EXPECT_EQ(g_ManagedCalls[0].stackTrace, "A:B() (at /abs/a.cs:3)\n");
    EXPECT_EQ(g_ManagedCalls[0].logType, LogType_Exception);
    ASSERT_EQ(m_Console.records.size(), 1u);
    EXPECT_EQ(m_Console.records[0].text, "boom\nA:B() (at a.cs:3)\n \n(Filename: a.cs Line: 3)\n\n");
    EXPECT_EQ(m_Console.records[0].printer, LogType_Log);
    ASSERT_EQ(g_CleanEntries.size(), 1u);
    EXPECT_EQ(g_CleanEntries[0].second, "boom\n\n");
}

TEST_F(Logging, PrintfConsoleAndItsSiblingsWriteTheirTextAtTheirLogTypes)
{
    // These calls add no file and line: each text must arrive exactly as formatted, one record per
    // call.
    printf_console("plain %d\n", 1);
    printf_console_log("log %s\n", "x");
    printf_console_warning("warning\n");
    printf_console_assert("assert\n");
    printf_console_error("error\n");

    ASSERT_EQ(m_Console.records.size(), 5u);
    const std::pair<LogType, const char*> expected[] = {{LogType_Plain, "plain 1\n"},
                                                        {LogType_Log, "log x\n"},
                                                        {LogType_Warning, "warning\n"},
                                                        {LogType_Assert, "assert\n"},
                                                        {LogType_Error, "error\n"}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_Console.records[i].printer, expected[i].first);
        EXPECT_EQ(m_Console.records[i].text, expected[i].second);
    }
}

TEST_F(Logging, CapturesRecordsLongerThanAnyFixedBuffer)
{
    // Long enough to expose truncation or splitting: the 20000 characters and the source suffix
    // must arrive in a single record.
    std::string longMessage(20000, 'q');
    DebugStringToFile(longMessage.c_str(), 0, "f.cpp", 1, kLog);
    ASSERT_EQ(m_Console.records.size(), 1u);
    EXPECT_EQ(m_Console.records[0].text, longMessage + "\n \n(Filename: f.cpp Line: 1)\n\n");
}

TEST_F(Logging, PrintConsoleLinesSplitsAtLineBreaksAndAtTheMaximumLength)
{
    struct Case
    {
        std::string text;
        int maximum;
        std::vector<std::string> lines;
    };
    const std::string longLine(3000, 'x');
    // Each piece comes out with one line feed added, and empty lines are dropped. The maximum
    // counts characters before that line feed: by default 3000 characters become 1023 + 1023 +
    // 954. A length that divides evenly, such as 8 with a maximum of 4, leaves no empty piece at
    // the end.
    const Case cases[] = {
        {"a\r\n\r\nb", -1, {"a\n", "b\n"}},
        {"\r\n\nfirst\nsecond\r\n", -1, {"first\n", "second\n"}},
        {longLine, -1, {std::string(1023, 'x') + "\n", std::string(1023, 'x') + "\n", std::string(954, 'x') + "\n"}},
        {"abcdefghij\nkl", 4, {"abcd\n", "efgh\n", "ij\n", "kl\n"}},
        {"abcdefgh", 4, {"abcd\n", "efgh\n"}},
        {"abc", 0, {"abc\n"}}, // no usable maximum: the default applies
        {"\r\n", -1, {}},
        {"", -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 20));
        m_Console.records.clear();
        PrintConsoleLines(c.text.c_str(), c.maximum);
        EXPECT_EQ(m_Console.Texts(), c.lines);
    }
}

TEST_F(Logging, PrintsOnceMessagesOncePerMessageModeAndObject)
{
    InitializePrintedOnceMessages();
    // The set outlives a single test, so entries left by an earlier one would suppress messages
    // here and lower the counts.
    ClearPrintedOnceMessages();

    DebugStringToFileOnce("once", kLog, 10);
    DebugStringToFileOnce("once", kLog, 10);
    DebugStringToFileOnce("once", kLog, 11);   // another object
    DebugStringToFileOnce("once", kError, 10); // another mode
    DebugStringToFileOnce("Once", kLog, 10);   // another text
    // Five calls, four records: just the second repeats text, mode and object together. The text
    // comparison is case-sensitive, so "Once" counts as new.
    EXPECT_EQ(m_Console.records.size(), 4u);
    EXPECT_EQ(m_Console.records[0].text, "once\n \n(Filename:  Line: 0)\n\n");

    // Emptying the set makes a known message new again, which brings the count from 4 to 5.
    ClearPrintedOnceMessages();
    DebugStringToFileOnce("once", kLog, 10);
    EXPECT_EQ(m_Console.records.size(), 5u);
}

TEST_F(Logging, PrintsOnceMessagesEveryTimeWhileTheSetDoesNotExist)
{
    // Without a set there is nothing to remember a message in, so the repeat is printed too
    // instead of being lost.
    CleanupPrintedOnceMessages();
    DebugStringToFileOnce("again", kLog, 0);
    DebugStringToFileOnce("again", kLog, 0);
    EXPECT_EQ(m_Console.records.size(), 2u);
    // Creates the set again for whatever runs later in the same process.
    InitializePrintedOnceMessages();
}

TEST_F(Logging, PrintsAOnceMessageExactlyOnceWhenManyThreadsRaiseIt)
{
    InitializePrintedOnceMessages();
    ClearPrintedOnceMessages();

    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&start] {
            // Threads spin here until all eight have been created, so their first calls compete
            // for the same new messages.
            while (!start.load())
            {
            }
            // The parity of i fixes the text and i % 4 the object, so i = 0, 1, 2, 3 gives every
            // pair that can occur. The 1600 calls in total must therefore print four records.
            for (int i = 0; i < 200; ++i)
                DebugStringToFileOnce(i % 2 ? "odd" : "even", kLog, i % 4);
        });
    }
    start.store(true);
    for (std::thread& thread : threads)
        thread.join();

    // (even, 0), (even, 2), (odd, 1), (odd, 3)
    EXPECT_EQ(m_Console.records.size(), 4u);
}

TEST_F(Logging, CleanedLogFileReceivesEveryMessageWithoutItsSource)
{
    FILE* cleaned = std::tmpfile();
    ASSERT_NE(cleaned, nullptr);
    SetCleanedLogFile(cleaned);
    SetCleanedLogFile(cleaned); // setting it again must not print each entry twice

    DebugStringToFile("first", 0, "a.cpp", 1, kLog);
    DebugStringToFile("second", 7, "b.cpp", 2, kError);
    // Detaches the stream before it is read and closed, so the log no longer writes to it; the
    // message that follows proves this by not appearing in the contents.
    SetCleanedLogFile(nullptr);
    DebugStringToFile("not written", 0, "c.cpp", 3, kLog);

    // Besides going back to the start, this is the repositioning that C requires between writing a
    // stream and reading it.
    std::rewind(cleaned);
    char contents[256] = {};
    size_t length = std::fread(contents, 1, sizeof(contents) - 1, cleaned);
    std::fclose(cleaned);
    EXPECT_EQ(std::string(contents, length), "first\n\nsecond (Error: 7)\n\n");
}

namespace
{

// Identity of the file behind a descriptor.
std::pair<dev_t, ino_t> DescriptorIdentity(int descriptor)
{
    // Device and inode together identify the open file. Comparing descriptor numbers would show
    // nothing, because 1 and 2 keep their numbers when they are redirected.
    struct stat info = {};
    fstat(descriptor, &info);
    return {info.st_dev, info.st_ino};
}

bool FileExists(const std::string& path)
{
    // The result is discarded; only whether stat succeeds matters, so a folder at the path would
    // count as existing too.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Tests of the real output path: standard output and standard error are redirected for a
// moment, and must be back where they were afterwards.
class LogFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before any test output, while both descriptors still point to where the test run
        // started; TearDown compares against these.
        m_Stdout = DescriptorIdentity(1);
        m_Stderr = DescriptorIdentity(2);
        SetPlayerLogOption(kPlayerSettingsAbsent);
    }
    void TearDown() override
    {
        // Closing comes first because it is what puts the descriptors back; the comparisons below
        // would otherwise see the log file.
        CloseLogFile();
        SetPlayerLogOption(kPlayerSettingsAbsent);
        EXPECT_EQ(DescriptorIdentity(1), m_Stdout);
        EXPECT_EQ(DescriptorIdentity(2), m_Stderr);
    }

    TemporaryFolder m_Folder;
    std::pair<dev_t, ino_t> m_Stdout;
    std::pair<dev_t, ino_t> m_Stderr;
};
}

TEST_F(LogFile, EnvironmentVariableReplacesOnlyANonEmptyConfiguredPath)
{
    struct Case
    {
        const char* environment; // null: unset
        const char* configured;
        const char* effective;
    };
    // The variable takes effect when both it and the configured path are non-empty. An empty
    // configured path stays empty whatever the variable says, and an empty variable acts like an
    // unset one.
    const Case cases[] = {
        {nullptr, "/data/output_log.txt", "/data/output_log.txt"},
        {"/elsewhere/log.txt", "/data/output_log.txt", "/elsewhere/log.txt"},
        {"/elsewhere/log.txt", "", ""},
        {"", "/data/output_log.txt", "/data/output_log.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.configured);
        // Has to be in place before SetLogFilePath, whose return value already includes the
        // override.
        ScopedEnvironmentVariable variable("KAVRI_LOG_FILE", c.environment);
        EXPECT_EQ(SetLogFilePath(c.configured), c.effective);
        EXPECT_EQ(GetLogFilePath(), c.effective);
    }
}

TEST_F(LogFile, RedirectsStandardOutputAndErrorIntoTheLogUntilClosed)
{
    const std::string path = m_Folder / "output_log.txt";
    // Existing content must survive: the log is appended to, not truncated, so this line has to
    // come first in the final file.
    TemporaryFolder::WriteFile(path, "earlier run\n");
    SetLogFilePath(path.c_str());
    SetPlayerLogOption(kPlayerLogToFile);

    printf_console("first %d\n", 1);
    // Bypasses the logging functions on purpose: it reaches the file only if descriptor 2 itself
    // was redirected. Its place between the other lines also shows that output from both streams
    // keeps its order.
    std::fprintf(stderr, "from stderr\n");
    DebugStringToFile("an error", 3, "e.cpp", 5, kError);
    CloseLogFile();
    printf_console("after closing\n");

    // The text printed after closing is absent, so closing ended the redirection. It also forgot
    // the path, as the next check shows.
    EXPECT_EQ(TemporaryFolder::ReadFile(path),
              "earlier run\nfirst 1\nfrom stderr\nan error\n \n(Error: 3 Filename: e.cpp Line: 5)\n\n");
    EXPECT_EQ(GetLogFilePath(), "");
}

TEST_F(LogFile, StaysOnStandardOutputWhenTheLogCannotBeOpened)
{
    // The parent folder does not exist and is not created, so opening fails with the "No such file
    // or directory" reason expected in the warning.
    const std::string path = m_Folder / "missing-folder/output_log.txt";
    SetLogFilePath(path.c_str());
    SetPlayerLogOption(kPlayerLogToFile);

    // The capture redirects descriptor 2 itself, so it has to end before the descriptor's identity
    // is compared below.
    testing::internal::CaptureStderr();
    printf_console("still on standard output\n");
    const std::string warning = testing::internal::GetCapturedStderr();

    EXPECT_NE(warning.find("The log file " + path +
                           " cannot be written (No such file or directory): the log goes "
                           "to the terminal instead."),
              std::string::npos)
        << warning;
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(DescriptorIdentity(1), m_Stdout);
    EXPECT_EQ(DescriptorIdentity(2), m_Stderr);
    // After the failure no path is reported, so callers are not pointed to a log that was never
    // written.
    EXPECT_EQ(GetLogFilePath(), "");
}

TEST_F(LogFile, UsesNoFileWhenTheConfiguredPathIsEmptyEvenWithTheEnvironmentVariable)
{
    const std::string environmentPath = m_Folder / "from-environment.txt";
    // Names a writable place, so a file would appear there if the variable were able to turn file
    // logging on by itself.
    ScopedEnvironmentVariable variable("KAVRI_LOG_FILE", environmentPath.c_str());
    SetLogFilePath("");
    SetPlayerLogOption(kPlayerLogToFile);

    printf_console("no log file\n");

    EXPECT_FALSE(FileExists(environmentPath));
    EXPECT_EQ(DescriptorIdentity(1), m_Stdout);
}

TEST_F(LogFile, DecidesOnlyOnceThePlayerSettingsExist)
{
    const std::string path = m_Folder / "output_log.txt";
    SetLogFilePath(path.c_str());

    printf_console("before the settings\n"); // settings absent: standard output, no choice kept
    EXPECT_FALSE(FileExists(path));

    // The first output after the settings exist fixes the destination. Changing the option to
    // kPlayerLogToFile afterwards has no effect until CloseLogFile drops that choice.
    SetPlayerLogOption(kPlayerLogDisabled);
    printf_console("log disabled\n"); // standard output, for good
    SetPlayerLogOption(kPlayerLogToFile);
    printf_console("still disabled\n");
    EXPECT_FALSE(FileExists(path));

    CloseLogFile(); // forgets the choice
    // Needed again because CloseLogFile also clears the path. The option is still
    // kPlayerLogToFile, so the next line opens the file, and it ends up holding that line alone.
    SetLogFilePath(path.c_str());
    printf_console("now into the file\n");
    CloseLogFile();
    EXPECT_EQ(TemporaryFolder::ReadFile(path), "now into the file\n");
}

TEST_F(LogFile, OpensTheLogWithTheDesktopOpenerPassingThePathAsOneArgument)
{
    EXPECT_FALSE(OpenConsoleFile()); // no log file

    // A stand-in opener that records how it was called.
    const std::string record = m_Folder / "opener-arguments.txt";
    const std::string opener = m_Folder / "xdg-open";
    // The script writes its argument count and first argument to a temporary file, then renames
    // it. The polling loop below therefore never finds a half-written record.
    TemporaryFolder::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"" +
                                           record + "\"\n");
    chmod(opener.c_str(), 0755);
    // Putting the folder first makes a search for xdg-open find this script before an installed
    // one, while the rest of PATH still provides mv.
    ScopedEnvironmentVariable path("PATH", (m_Folder.Path() + ":" + std::getenv("PATH")).c_str());

    // Characters a shell would act on must reach the opener untouched.
    const std::string logPath = m_Folder / "my log; touch injected $(touch injected2).txt";
    // If a shell parsed this path, the semicolon would end the command and run touch, and the
    // $(...) part would run a second one, leaving the files checked for at the end.
    SetLogFilePath(logPath.c_str());
    ASSERT_TRUE(OpenConsoleFile());

    // The opener may still be running when OpenConsoleFile returns, so its record is awaited for
    // up to 500 × 20 ms, about ten seconds. On a timeout the comparison below fails.
    for (int i = 0; i < 500 && !FileExists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The leading 1 is the argument count: a path split at its spaces would give a higher number
    // and only "my"-like fragments as the first argument.
    EXPECT_EQ(TemporaryFolder::ReadFile(record), "1\n" + logPath + "\n");
    EXPECT_FALSE(FileExists("injected"));
    EXPECT_FALSE(FileExists(m_Folder / "injected"));
    EXPECT_FALSE(FileExists("injected2"));
}
