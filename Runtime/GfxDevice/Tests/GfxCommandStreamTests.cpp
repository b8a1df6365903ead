// The graphics command stream: identifiers, item layout, the wrap to offset 0, the three forms
// of data blocks, presents, fences, synchronous commands, and a writer and a reader thread on a
// ring small enough that both sides wrap and sleep.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/threaded/GfxCommandHandshake.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// Makes repeatable bytes from a size and a seed, so both sides of a test can be compared exactly.
// Seed 1 starts 8, 39, 70. The sequence repeats every 256 bytes, and seeds that differ by less
// than 256 give different bytes at every position.
std::vector<uint8_t> CommandStreamPattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 31 + seed * 7 + 1) & 0xff);
    return bytes;
}

// Turns an address inside the stream's buffer into its byte offset from the start. An address
// before the buffer would become a huge unsigned value.
size_t CommandStreamOffset(const ThreadedStreamBuffer& stream, const void* address)
{
    return static_cast<size_t>(static_cast<const char*>(address) - static_cast<const char*>(stream.GetBuffer()));
}

TEST(GfxCommandStream, OnlyAssignedIdentifiersAreListed)
{
    struct Case
    {
        uint32_t identifier;
        bool listed;
    };
    // The cases sit on both sides of the gaps in the numbering and just outside its two ends,
    // where a wrong range bound would show.
    const Case cases[] = {{0, false},         {10000, false}, {10001, true},  {10002, false}, {10003, true},
                          {10008, false},     {10103, false}, {10119, true},  {10120, false}, {10125, false},
                          {10126, true},      {10127, true},  {10128, false}, {10136, false}, {10137, true},
                          {10156, false},     {10157, false}, {10164, true},  {10165, true},  {10166, false},
                          {0xffffffff, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsGfxCommandListed(c.identifier), c.listed) << c.identifier;

    // The table above only samples the range. This sweep takes both ends in and ties the number of
    // listed identifiers to kGfxCommandCount, so the two cannot drift apart unnoticed.
    int listed = 0;
    for (uint32_t identifier = kGfxCommandFirst; identifier <= kGfxCommandLast; ++identifier)
        listed += IsGfxCommandListed(identifier) ? 1 : 0;
    EXPECT_EQ(listed, kGfxCommandCount);
}

TEST(GfxCommandStream, ItemsAreWholeWordsAndAddressesTakeEightBytes)
{
    // Six bytes are not a whole number of words, so this value shows the rounding up to 8.
    struct SixBytes
    {
        uint16_t values[3];
    };
    int callerVariable = 0;
    ThreadedStreamBuffer written(ThreadedStreamBuffer::kModeGrowable, 0);
    struct Step
    {
        const char* what;
        size_t positionAfter;
    };
    std::vector<Step> steps;
    WriteGfxCommand(written, kGfxCmd_SetMaterial);
    steps.push_back({"identifier", written.GetWritePos()});
    WriteGfxFlag(written, true);
    steps.push_back({"flag", written.GetWritePos()});
    WriteGfxWord(written, 0xffffff12u); // a byte word whose upper bytes hold junk
    steps.push_back({"byte word", written.GetWritePos()});
    WriteGfxPointer(written, &callerVariable);
    steps.push_back({"address", written.GetWritePos()});
    WriteGfxValue(written, SixBytes{{1, 2, 3}});
    steps.push_back({"six bytes", written.GetWritePos()});
    WriteGfxItem(written, nullptr, 0);
    steps.push_back({"empty item", written.GetWritePos()});
    WriteGfxWord(written, 7); // a flag word other than 1
    steps.push_back({"odd flag", written.GetWritePos()});

    // The identifier, flag and byte word take 4 bytes each, which gives 12. The address adds 8 for
    // 20, the six bytes round up to 8 for 28, the empty item adds nothing, and the last word ends
    // at 32. The address starts at offset 12, so a pointer item is not padded to a multiple of 8.
    const size_t expected[] = {4, 8, 12, 20, 28, 28, 32};
    // The loop below indexes expected by step, so the counts must agree before it runs.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].positionAfter, expected[i]) << steps[i].what;

    // The positions above leave no room for type or length headers. A reader must therefore make
    // matching reads in the same order and with the same sizes as the writes.
    ThreadedStreamBuffer read;
    read.CreateReadOnly(written.GetBuffer(), written.GetAllocatedSize());
    EXPECT_EQ(ReadGfxCommand(read, 0), kGfxCmd_SetMaterial);
    EXPECT_TRUE(ReadGfxFlag(read));
    EXPECT_EQ(ReadGfxByteWord(read), 0x12);
    EXPECT_EQ(ReadGfxPointer<int>(read), &callerVariable);
    const SixBytes six = ReadGfxValue<SixBytes>(read);
    EXPECT_EQ(six.values[2], 3);
    // A zero-sized read moves nothing but still returns an address, so null cannot be used to
    // recognise an empty item.
    EXPECT_NE(ReadGfxItem(read, 0), nullptr);
    EXPECT_TRUE(ReadGfxFlag(read));
    EXPECT_EQ(read.GetReadPos(), written.GetWritePos());
}

// An item that does not fit before the end of the ring is placed whole at offset 0 on both sides.
TEST(GfxCommandStream, ItemThatWouldCrossTheEndStartsAtOffsetZero)
{
    const size_t kRing = 256;
    struct Case
    {
        const char* what;
        size_t lead; // bytes already written and read
        size_t size;
        size_t alignment;
        size_t expectedOffset;
    };
    // Sizes round up to whole words before the fit is tested, and ending exactly at 256 still
    // fits. From 228 a 16-aligned item moves to 240 and ends at 256; from 244 it would start at
    // 256, so it goes to 0. Five bytes at 252 need 8 and would end at 260, so they go to 0 too.
    const Case cases[] = {
        {"identifier in the last word", 252, 4, 1, 252},
        {"identifier at the very end", 256, 4, 1, 0},
        {"address with one word left", 252, kGfxPointerItemSize, 1, 0},
        {"matrix exactly filling the end", 192, 64, 1, 192},
        {"matrix one word over", 196, 64, 1, 0},
        {"16-aligned item ending at the end", 228, 16, 16, 240},
        {"16-aligned item over the end", 244, 16, 16, 0},
        {"odd-sized item rounded past the end", 252, 5, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRing);
        // Writing, publishing, reading and releasing the lead leaves an empty ring with both
        // positions at the offset under test. The whole ring is then free, so only the distance to
        // the end decides where the item goes.
        const std::vector<uint8_t> lead = CommandStreamPattern(c.lead, 1);
        WriteGfxItem(stream, lead.data(), lead.size());
        stream.WriteSubmitData();
        ReadGfxItem(stream, lead.size());
        stream.ReadReleaseData();

        const std::vector<uint8_t> item = CommandStreamPattern(c.size, 2);
        // This form reserves space and returns its address for the caller to fill. The bytes must
        // be in place before WriteSubmitData, because from then on a reader may use them.
        void* destination = WriteGfxItem(stream, c.size, c.alignment);
        ASSERT_NE(destination, nullptr);
        memcpy(destination, item.data(), item.size());
        stream.WriteSubmitData();
        EXPECT_EQ(CommandStreamOffset(stream, destination), c.expectedOffset);

        const void* source = ReadGfxItem(stream, c.size, c.alignment);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(CommandStreamOffset(stream, source), c.expectedOffset);
        EXPECT_EQ(memcmp(source, item.data(), item.size()), 0);
        // Equal positions show that both sides skipped the same unused tail. If only one of them
        // skipped it, every later item would be read from the wrong place.
        EXPECT_EQ(stream.GetReadPos(), stream.GetWritePos());
    }
}

TEST(GfxCommandStream, DataBlockFormFollowsSizeFlagsAndRecording)
{
    const size_t kCapacity = 4096;
    struct Case
    {
        const char* what;
        size_t size;
        GfxDataBlockRule rule;
        GfxDataBlockForm form;
    };
    // The cases fix the order of precedence. A requested pointer wins over size and recording, and
    // an always-streamed command streams even while recording. Otherwise recording keeps a block
    // inline, and only then does the size decide, with exactly half the capacity (2048 of 4096)
    // still inline.
    const Case cases[] = {
        {"empty", 0, {}, kGfxDataBlockInline},
        {"exactly half the capacity", 2048, {}, kGfxDataBlockInline},
        {"one byte over half", 2049, {}, kGfxDataBlockStreamed},
        {"over half while recording or playing back", 2049, {false, false, true}, kGfxDataBlockInline},
        {"pointer requested", 100000, {true, false, true}, kGfxDataBlockPointer},
        {"small block of an always-streamed command", 8, {false, true, false}, kGfxDataBlockStreamed},
        {"always-streamed command while recording", 8, {false, true, true}, kGfxDataBlockStreamed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectGfxDataBlockForm(c.size, kCapacity, c.rule), c.form) << c.what;
}

TEST(GfxCommandStream, DataBlocksRoundTripInEveryForm)
{
    struct Case
    {
        const char* what;
        size_t size;
        GfxDataBlockForm form;
    };
    const Case cases[] = {
        {"empty inline", 0, kGfxDataBlockInline},
        {"empty streamed", 0, kGfxDataBlockStreamed},
        {"empty pointer", 0, kGfxDataBlockPointer},
        {"one byte inline", 1, kGfxDataBlockInline},
        {"half the ring inline", 4096, kGfxDataBlockInline},
        {"one byte over, streamed", 4097, kGfxDataBlockStreamed},
        {"pointer", 333, kGfxDataBlockPointer},
    };
    // Half of this ring is 4096 bytes, which puts the inline and streamed cases one byte apart.
    // The stream is shared by all cases, so each starts where the last one ended rather than at
    // offset 0.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 8192);
    dynamic_array<uint8_t> temporary;
    uint32_t seed = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new seed for each case keeps bytes left in the ring by an earlier case from passing
        // the comparison.
        const std::vector<uint8_t> block = CommandStreamPattern(c.size, ++seed);
        WriteGfxCommand(stream, kGfxCmd_UploadTexture2D);
        WriteGfxWord(stream, static_cast<uint32_t>(c.size));
        // One thread writes the whole block before reading any of it, so it must fit in the ring
        // or the writer would wait for good. The 4097-byte case needs a length word, 4096 bytes, a
        // marker, one byte rounded to 4 and another marker: 4112 bytes.
        WriteGfxDataBlock(stream, block.data(), block.size(), c.form);
        stream.WriteSubmitData();

        EXPECT_EQ(ReadGfxCommand(stream, 0), kGfxCmd_UploadTexture2D);
        const size_t size = ReadGfxWord(stream);
        ASSERT_EQ(size, c.size);
        const void* data = ReadGfxDataBlock(stream, size, c.form, temporary);
        if (c.form == kGfxDataBlockPointer)
        {
            // The pointer form carries only the address, so the reader gets the caller's own
            // memory and that memory must outlive the read.
            EXPECT_EQ(data, block.data());
        }
        // The data pointer of an empty block may be null, which memcmp must not be given even for
        // zero bytes.
        if (size != 0)
        {
            EXPECT_EQ(memcmp(data, block.data(), size), 0);
        }
        if (c.form == kGfxDataBlockStreamed)
        {
            // A streamed block arrives in pieces and is put together in the temporary array, which
            // ends up exactly as long as the block.
            EXPECT_EQ(temporary.size(), size);
        }
        // Inline data is read in place, so its space is handed back only after the comparisons.
        stream.ReadReleaseData();
        EXPECT_EQ(stream.GetReadPos(), stream.GetWritePos());
    }
}

TEST(GfxCommandStream, StreamedBlockTravelsInChunksOf4096EachFollowedByTheMarker)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 16384);
    const std::vector<uint8_t> block = CommandStreamPattern(10000, 9);
    ASSERT_EQ(SelectGfxDataBlockForm(block.size(), stream.GetBufferSize(), {}), kGfxDataBlockStreamed);
    // The test makes no submit call of its own. The reads below rely on the streamed write
    // publishing its data, including the last marker.
    WriteGfxDataBlock(stream, block.data(), block.size(), kGfxDataBlockStreamed);

    // A streamed block begins with its own length, apart from any size word the command writes.
    EXPECT_EQ(ReadGfxWord(stream), 10000u);
    size_t offset = 0;
    for (size_t chunk : {4096, 4096, 1808})
    {
        const void* bytes = ReadGfxItem(stream, chunk);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(memcmp(bytes, block.data() + offset, chunk), 0) << chunk;
        // The last, shorter chunk is followed by a marker as well, so a reader treats every chunk
        // alike.
        EXPECT_EQ(ReadGfxWord(stream), uint32_t(kGfxStreamedChunkMarker));
        offset += chunk;
    }
    EXPECT_EQ(stream.GetReadPos(), stream.GetWritePos());
}

TEST(GfxCommandStream, FenceAheadComparisonSurvivesWrapAround)
{
    struct Case
    {
        uint32_t fence;
        uint32_t count;
        bool ahead;
    };
    // The results match taking fence minus count modulo 2^32 and reading it as a signed number
    // that must be above zero. Fence 0 against 0xffffffff gives 1, so it is ahead, while
    // 0x80000001 against 0 comes out negative and reads as passed.
    const Case cases[] = {
        {1, 0, true},
        {0, 0, false},
        {5, 6, false},
        {0, 0xffffffffu, true},  // the count is about to wrap
        {0xffffffffu, 0, false}, // an old fence from before the wrap
        {0x7fffffffu, 0, true},  // the farthest a fence can be ahead
        {0x80000001u, 0, false}, // 2^31 + 1 ahead reads as passed
        {0x80000001u, 0x80000000u, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGfxFenceAhead(c.fence, c.count), c.ahead) << c.fence << " vs " << c.count;

    GfxCommandHandshake handshake;
    // Starting at the highest count makes the next PassFence wrap to 0, so the checks below cover
    // both sides of the wrap.
    handshake.SetFenceCount(0xffffffffu);
    EXPECT_FALSE(handshake.HasPassedFence(0));
    handshake.PassFence();
    EXPECT_EQ(handshake.GetFenceCount(), 0u);
    EXPECT_TRUE(handshake.HasPassedFence(0));
    // 0xfffffff0 is numerically larger than the count of 0 but lies 16 fences behind it, so it has
    // passed.
    EXPECT_TRUE(handshake.HasPassedFence(0xfffffff0u));
    EXPECT_FALSE(handshake.HasPassedFence(1));
    handshake.WaitForFence(0); // passed: returns at once
}

TEST(GfxCommandStream, PresentSignalsOncePerSignalledPresent)
{
    struct Case
    {
        bool signal;
        uint32_t count;
        bool withArgument;
    };
    // The four presents cover every pairing of signal and argument, which shows that neither
    // depends on the other.
    const Case presents[] = {{false, 1, false}, {true, 2, true}, {true, 3, false}, {false, 4, true}};
    const std::vector<uint8_t> argument = CommandStreamPattern(kGfxPresentArgumentSize, 5);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    GfxCommandHandshake handshake;
    for (const Case& present : presents)
    {
        GfxCommandHandshake::WritePresent(stream, present.signal, present.count,
                                          present.withArgument ? argument.data() : nullptr);
        EXPECT_EQ(ReadGfxCommand(stream, 0), kGfxCmd_PresentFrame);
        const void* readArgument = nullptr;
        const GfxPresentRecord record = GfxCommandHandshake::ReadPresent(stream, readArgument);
        EXPECT_EQ(record.presentCount, present.count);
        // The reader's pointer must be null exactly when the writer passed null. That is how a
        // present without an argument is told apart.
        ASSERT_EQ(readArgument != nullptr, present.withArgument);
        if (readArgument != nullptr)
        {
            EXPECT_EQ(memcmp(readArgument, argument.data(), argument.size()), 0);
        }
        handshake.FinishPresent(stream, record);
        EXPECT_EQ(handshake.GetLastPresentedFrame(), present.count);
        // The first try takes the signal if there is one. The second must then fail, which proves
        // that a present signals at most once and that nothing carries over to the next.
        EXPECT_EQ(handshake.TryWaitForPresent(), present.signal) << present.count;
        EXPECT_FALSE(handshake.TryWaitForPresent()) << present.count;
    }
    EXPECT_EQ(stream.GetReadPos(), stream.GetWritePos());
}

// A writer and a reader thread on a 12 KiB ring (the smallest that carries 4,096-byte chunks
// has room for two and a word). Blocks of every size (inline, streamed, by
// pointer), synchronous commands, fences and presents pass through; both sides wrap and, at
// points the test arranges, sleep on their semaphores.
struct CommandStreamPair
{
    ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, 12288};
    GfxCommandHandshake handshake;
    Thread reader;
    // Holds the reader back until the writer has slept once, so the ring is certain to fill up.
    Semaphore readerGate;
    // Must equal the starting value of writerHash in the test, or the two sums would differ even
    // for the same bytes.
    uint64_t readerHash = 1469598103934665603ull;
    // Like readerHash, this is changed only by the reader thread and read by the test after that
    // thread has exited, so it needs no atomic.
    uint32_t fencesRead = 0;
};

// The wait callbacks receive nothing but a bool, so the counters and semaphores they use have to
// be globals.
std::atomic<int> g_CommandStreamWriterSleeps{0};
std::atomic<int> g_CommandStreamReaderSleeps{0};
Semaphore* g_CommandStreamWriterSlept = nullptr;
Semaphore* g_CommandStreamReaderSlept = nullptr;

void CommandStreamWriterWaits(bool sleeping)
{
    // fetch_add returns the old value, so only the first sleep signals. Later sleeps are counted
    // but leave no extra signals on the semaphore.
    if (sleeping && g_CommandStreamWriterSleeps.fetch_add(1) == 0)
        g_CommandStreamWriterSlept->Signal();
}
void CommandStreamReaderWaits(bool sleeping)
{
    if (sleeping && g_CommandStreamReaderSleeps.fetch_add(1) == 0)
        g_CommandStreamReaderSlept->Signal();
}

// Folds bytes into a running sum in which their order matters. How the data is split between calls
// makes no difference, and a block of size 0 leaves the sum as it was, so both threads need only
// hash the same bytes in the same order.
void CommandStreamHash(uint64_t& hash, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// Reads commands until kGfxCmd_Quit, hashing their payloads and answering through the handshake.
// Each case must read exactly what the test writes for that command, or the next identifier would
// be taken from the middle of a payload.
void* CommandStreamReaderLoop(void* data)
{
    CommandStreamPair& pair = *static_cast<CommandStreamPair*>(data);
    ThreadedStreamBuffer& stream = pair.stream;
    dynamic_array<uint8_t> temporary;
    pair.readerGate.WaitForSignal();
    // The previous command is kept only to be passed to ReadGfxCommand, which names it when it
    // reports a word it cannot decode.
    uint32_t last = 0;
    for (;;)
    {
        const GfxCommand command = ReadGfxCommand(stream, last);
        switch (command)
        {
            // Nothing is released here. The matrix's space goes back with the next command that
            // releases.
            case kGfxCmd_SetWorldMatrix: CommandStreamHash(pair.readerHash, ReadGfxItem(stream, 64), 64); break;
            case kGfxCmd_UploadTexture2D:
            {
                const uint32_t size = ReadGfxWord(stream);
                const GfxDataBlockForm form = static_cast<GfxDataBlockForm>(ReadGfxWord(stream));
                // The hash is taken before the release because inline data still lies in the ring,
                // where the writer could overwrite it afterwards.
                CommandStreamHash(pair.readerHash, ReadGfxDataBlock(stream, size, form, temporary), size);
                stream.ReadReleaseData();
                break;
            }
            case kGfxCmd_InsertCPUFence:
                // The space is released and the fence counted before PassFence, so a writer woken
                // by the fence finds both done.
                stream.ReadReleaseData();
                ++pair.fencesRead;
                pair.handshake.PassFence();
                break;
            case kGfxCmd_PresentFrame:
            {
                const void* argument = nullptr;
                const GfxPresentRecord record = GfxCommandHandshake::ReadPresent(stream, argument);
                if (argument != nullptr)
                    CommandStreamHash(pair.readerHash, argument, kGfxPresentArgumentSize);
                pair.handshake.FinishPresent(stream, record);
                break;
            }
            case kGfxCmd_CreateSparseTexture:
            {
                uint32_t sum = 0;
                for (int i = 0; i < 6; ++i)
                    sum += ReadGfxWord(stream);
                // The address points at a local variable of the writer, which stays valid because
                // the writer waits for completion. Both results must be stored before
                // SignalCompletion lets it go on.
                uint32_t* result = ReadGfxPointer<uint32_t>(stream);
                result[0] = sum;
                result[1] = ~sum;
                stream.ReadReleaseData();
                pair.handshake.SignalCompletion();
                break;
            }
            case kGfxCmd_Quit: pair.handshake.SignalCompletion(); return nullptr;
            default: ADD_FAILURE() << "unexpected command " << command; return nullptr;
        }
        last = command;
    }
}

TEST(GfxCommandStream, WriterAndReaderThreadsWrapAndSleepOnATinyRing)
{
    CommandStreamPair pair;
    Semaphore readerSlept;
    // The writer's first sleep lets the reader start.
    g_CommandStreamWriterSlept = &pair.readerGate;
    g_CommandStreamReaderSlept = &readerSlept;
    // The counters outlive a test run. Without the reset a repeated run would never see an old
    // value of 0, and neither first-sleep signal would be given.
    g_CommandStreamWriterSleeps = 0;
    g_CommandStreamReaderSleeps = 0;
    // Both callbacks are set before the reader thread starts, so no sleep goes unnoticed and the
    // stream is not changed while the reader uses it.
    pair.stream.SetWriteWaitCallback(CommandStreamWriterWaits);
    pair.stream.SetReadWaitCallback(CommandStreamReaderWaits);
    ThreadedStreamBuffer& stream = pair.stream;
    ASSERT_TRUE(pair.reader.Run(CommandStreamReaderLoop, &pair));

    // The reader has not started: published fences fill the ring until the writer sleeps.
    uint32_t fencesWritten = 0;
    // The writer sleeps inside WriteGfxCommand once the ring is full. Its callback opens the
    // reader's gate, the reader frees space, the write completes and the loop sees the count and
    // ends.
    while (g_CommandStreamWriterSleeps.load() == 0)
    {
        WriteGfxCommand(stream, kGfxCmd_InsertCPUFence);
        // Each fence is published at once. If the writer slept with unpublished fences only, the
        // reader would find nothing to read and free nothing.
        stream.WriteSubmitData();
        ++fencesWritten;
    }
    // 12288 bytes divided by 4 is 3072 fences before the ring is full.
    EXPECT_GE(fencesWritten, 3072u); // a full ring of 4-byte commands

    uint64_t writerHash = 1469598103934665603ull;
    // Half the ring is 6144 bytes, so 6143 and 6144 go inline and 6145 is streamed. The 20000-byte
    // block is larger than the whole ring and gets through only while the reader drains it.
    const size_t blockSizes[] = {0, 1, 7, 6143, 6144, 6145, 9000, 20000};
    const std::vector<uint8_t> argument = CommandStreamPattern(kGfxPresentArgumentSize, 77);
    for (uint32_t frame = 1; frame <= 40; ++frame)
    {
        // Frame 1 has no earlier present to wait for. Frames 2 to 40 take 39 signals and the wait
        // after the loop takes the last one.
        if (frame > 1)
            pair.handshake.WaitForPresent(); // at most one frame ahead
        const std::vector<uint8_t> matrix = CommandStreamPattern(64, frame);
        WriteGfxCommand(stream, kGfxCmd_SetWorldMatrix);
        WriteGfxItem(stream, matrix.data(), matrix.size());
        CommandStreamHash(writerHash, matrix.data(), matrix.size());

        // Forty frames use each of the eight sizes five times.
        const size_t size = blockSizes[frame % std::size(blockSizes)];
        const std::vector<uint8_t> block = CommandStreamPattern(size, frame + 100);
        GfxDataBlockRule rule;
        // Frames 5, 10 and so on to 40 fall on eight different remainders of 8, so each block size
        // is sent by pointer exactly once.
        rule.pointerRequested = frame % 5 == 0;
        const GfxDataBlockForm form = SelectGfxDataBlockForm(size, stream.GetBufferSize(), rule);
        WriteGfxCommand(stream, kGfxCmd_UploadTexture2D);
        WriteGfxWord(stream, static_cast<uint32_t>(size));
        // The form travels with the command because the reader cannot work it out from the size
        // alone: frame % 5 also plays a part.
        WriteGfxWord(stream, form);
        WriteGfxDataBlock(stream, block.data(), size, form);
        CommandStreamHash(writerHash, block.data(), size);
        if (form == kGfxDataBlockPointer)
        {
            // The caller keeps pointer-form data alive until the reader is done with it.
            const uint32_t fence = fencesWritten + 1;
            WriteGfxCommand(stream, kGfxCmd_InsertCPUFence);
            // The fence must be published before the wait, or the reader would never reach it and
            // both threads would sleep.
            stream.WriteSubmitData();
            ++fencesWritten;
            pair.handshake.WaitForFence(fence);
        }

        uint32_t result[2] = {0, 0};
        WriteGfxCommand(stream, kGfxCmd_CreateSparseTexture);
        for (uint32_t i = 0; i < 6; ++i)
            WriteGfxWord(stream, frame * 10 + i);
        WriteGfxPointer(stream, result);
        pair.handshake.SubmitAndWaitForCompletion(stream);
        // The six words are frame * 10 plus 0 to 5, so they add up to frame * 60 + 15. Frame 1
        // gives 75.
        EXPECT_EQ(result[0], frame * 60 + 15);
        EXPECT_EQ(result[1], ~result[0]);

        if (frame == 1)
        {
            // Nothing is published: the reader runs out of commands and sleeps.
            readerSlept.WaitForSignal();
        }
        GfxCommandHandshake::WritePresent(stream, true, frame, frame % 2 == 0 ? argument.data() : nullptr);
        // The argument is hashed only on even frames, in step with the reader, which skips it when
        // the present carries none.
        if (frame % 2 == 0)
            CommandStreamHash(writerHash, argument.data(), argument.size());
    }
    pair.handshake.WaitForPresent();

    WriteGfxCommand(stream, kGfxCmd_Quit);
    pair.handshake.SubmitAndWaitForCompletion(stream);
    // The reader's hash and fence count are plain fields, so they may be read only once the thread
    // has ended.
    pair.reader.WaitForExit();

    EXPECT_EQ(pair.readerHash, writerHash);
    EXPECT_EQ(pair.fencesRead, fencesWritten);
    EXPECT_EQ(pair.handshake.GetFenceCount(), fencesWritten);
    EXPECT_EQ(pair.handshake.GetLastPresentedFrame(), 40u);
    // Forty signalled presents met forty waits, so no signal may be left over.
    EXPECT_FALSE(pair.handshake.TryWaitForPresent());
    EXPECT_GE(g_CommandStreamWriterSleeps.load(), 1);
    EXPECT_GE(g_CommandStreamReaderSleeps.load(), 1);
    // The semaphores are locals of this test, so the globals must not go on pointing at them.
    g_CommandStreamWriterSlept = nullptr;
    g_CommandStreamReaderSlept = nullptr;
}

// An identifier that is not listed is reported once, naming it and the command before it, and
// the reader goes on at the next listed word; a bounded stream that ends first gives no command.
TEST(GfxCommandStream, AnUndecodableCommandIsReportedOnceAndTheReaderResynchronises)
{
    struct Case
    {
        const char* what;
        // The first word must be unlisted and is the one the report names. The words after it must
        // be unlisted too, or the reader would take one of them for the next command.
        std::vector<uint32_t> junk;
        bool followedByACommand;
        const char* report;
    };
    const Case cases[] = {
        {"a gap in the range", {10002}, true, "Gfx command not handled: 10002 (Last command: 10079)"},
        {"the last gap", {10157}, true, "Gfx command not handled: 10157 (Last command: 10079)"},
        {"past the last identifier", {10166}, true, "Gfx command not handled: 10166 (Last command: 10079)"},
        {"a run of junk words",
         {7, 10120, 0xffffffffu, 10103},
         true,
         "Gfx command not handled: 7 (Last command: 10079)"},
        {"junk up to the end of a recorded stream",
         {10008, 3},
         false,
         "Gfx command not handled: 10008 (Last command: 10079)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ThreadedStreamBuffer written(ThreadedStreamBuffer::kModeGrowable, 0);
        // Read first, this becomes the last command in every expected report, where it appears as
        // 10079.
        WriteGfxCommand(written, kGfxCmd_BeginFrame);
        for (const uint32_t word : c.junk)
            WriteGfxWord(written, word);
        if (c.followedByACommand)
            WriteGfxCommand(written, kGfxCmd_DisableScissor);
        ThreadedStreamBuffer read;
        // A read-only stream has a fixed end, so running out of words yields kGfxCmdStreamEnded
        // instead of a wait for more data.
        read.CreateReadOnly(written.GetBuffer(), written.GetAllocatedSize());
        ConsoleCapture console;
        const GfxCommand first = ReadGfxCommand(read, 0);
        EXPECT_EQ(ReadGfxCommand(read, first), c.followedByACommand ? kGfxCmd_DisableScissor : kGfxCmdStreamEnded);
        // One message is expected even for the run of four junk words. The words skipped on the
        // way to the next command are not reported separately.
        EXPECT_EQ(console.Count("Gfx command not handled"), 1);
        EXPECT_TRUE(console.Contains(c.report)) << console.Text();
    }
}

// On a ring the reader hands back every word it skips: a writer with more junk behind an
// undecodable word than the ring holds still gets through to the next command.
TEST(GfxCommandStream, ResynchronisingOnARingFreesTheSpaceItSkips)
{
    const size_t ringSize = 12 * 1024;
    // Three times 12288 bytes in 4-byte words is 9216 words, so the junk fills the ring three
    // times over.
    const uint32_t junkWords = 3 * ringSize / sizeof(uint32_t);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, ringSize);
    // The writer needs its own thread because it has to wait for space. If the reader kept the
    // skipped words until it found a command, the writer would stay blocked on a full ring and
    // that command would never be written.
    std::thread writer([&] {
        WriteGfxWord(stream, 10002);
        for (uint32_t i = 0; i < junkWords; ++i)
        {
            // The values stay below 1000, far under the first identifier, so none of them can pass
            // for a command.
            WriteGfxWord(stream, i % 1000);
            // Publishing every 256 words lets the reader start skipping while the writer is still
            // producing. The submit after the loop sends the remaining words together with the
            // command.
            if (i % 256 == 0)
                stream.WriteSubmitData();
        }
        WriteGfxCommand(stream, kGfxCmd_DisableScissor);
        stream.WriteSubmitData();
    });
    ConsoleCapture console;
    EXPECT_EQ(ReadGfxCommand(stream, kGfxCmd_BeginFrame), kGfxCmd_DisableScissor);
    // The reader has returned the last item written, so the writer has nothing left to wait for
    // and the join cannot hang.
    writer.join();
    EXPECT_EQ(console.Count("Gfx command not handled"), 1);
    EXPECT_TRUE(console.Contains("Gfx command not handled: 10002 (Last command: 10079)"));
}
} // namespace
