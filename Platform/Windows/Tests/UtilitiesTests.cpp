// Text conversion, the clipboard, the start-up clock, digests, error text, message formatting
// and version information.
#include <gtest/gtest.h>
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Services/Clipboard.h"
#include "Platform/Windows/Crash/Digest.h"
#include "Platform/Windows/Crash/ErrorText.h"
#include "Platform/Windows/Services/FileVersionInfo.h"
#include "Platform/Windows/Services/TextConversion.h"
#include "Runtime/Foundation/Threads/TimeSinceStartup.h"

// Checks small platform services one by one, each test standing alone. Many of them reuse an
// output that already holds something, or fill it with marker values first, so that an empty or
// zero result proves the call wrote it. Failing input is expected to leave a cleared output, not a
// partial or old one.
TEST(TextConversion, ConvertsBetweenUtf8AndUtf16)
{
    KavriStr utf8;
    ConvertWidePathToUtf8(u"C:\\a\\b", utf8);
    EXPECT_EQ(utf8, "C:/a/b");
    // The string still holds the path from above, so a null input has to empty it.
    ConvertWideToUtf8(nullptr, utf8);
    EXPECT_EQ(utf8, "");
    // The last character lies outside the 16-bit range: it takes two UTF-16 units and four UTF-8
    // bytes, which tests surrogate pairs in both directions.
    ConvertWideToUtf8(u"Zoë \U0001F600", utf8);
    EXPECT_EQ(utf8, "Zoë \U0001F600");

    KavriStr16 wide;
    ConvertUtf8ToWide(KavriStr("Zoë \U0001F600"), wide);
    EXPECT_EQ(wide, KavriStr16(u"Zoë \U0001F600"));
    ConvertUtf8ToWide(static_cast<const char*>(nullptr), wide);
    EXPECT_TRUE(wide.empty());

    ConvertWideToNarrow(u"abcé", 3, utf8, kCodePageASCII);
    EXPECT_EQ(utf8, "abc");
    // The fourth character has no ASCII form. The whole result is then empty, not the three
    // letters that would fit.
    ConvertWideToNarrow(u"abcé", 4, utf8, kCodePageASCII);
    EXPECT_EQ(utf8, "");
    ConvertWideToNarrow(u"abcé", 4, utf8, kCodePageUTF8);
    EXPECT_EQ(utf8, "abcé");
    // A length of 0 means no characters, not a search for the terminator.
    ConvertWideToNarrow(u"abc", 0, utf8, kCodePageUTF8);
    EXPECT_EQ(utf8, "");
}

TEST(TextConversion, BufferConversionsFailWholeWhenTheBufferIsTooSmall)
{
    char16_t buffer[8];
    // The result counts the terminator: seven letters and the zero fill all 8 units. One letter
    // more needs 9, so the next call returns 0 and leaves an empty string.
    EXPECT_EQ(ConvertUtf8ToWideBuffer("abcdefg", buffer, 8), 8u);
    EXPECT_EQ(KavriStr16(buffer), KavriStr16(u"abcdefg"));
    EXPECT_EQ(ConvertUtf8ToWideBuffer("abcdefgh", buffer, 8), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    // Five characters and the terminator make 6, and the slashes become backslashes.
    EXPECT_EQ(ConvertUtf8PathToWideBuffer("a/b/c", buffer, 8), 6u);
    EXPECT_EQ(KavriStr16(buffer), KavriStr16(u"a\\b\\c"));
}

TEST(Clipboard, HoldsTextInTheProcessWithoutAWindowSystem)
{
    // The expectations below are for the store inside the process, so the test stops if a window
    // system is present.
    ASSERT_FALSE(IsWindowSystemAvailable());
    SetClipboardText("Grüße ✓");
    EXPECT_EQ(GetClipboardText(), "Grüße ✓");
    SetClipboardText("");
    EXPECT_EQ(GetClipboardText(), "");
    // Text is put back first, so that the empty result below comes from the non-text content.
    SetClipboardText("again");
    SetClipboardNonText(); // as an image would
    EXPECT_EQ(GetClipboardText(), "");
}

TEST(TimeSinceStartup, NeverDecreases)
{
    double previous = GetTimeSinceStartup();
    EXPECT_GE(previous, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        const double now = GetTimeSinceStartup();
        // Equal readings are allowed, since two calls may fall within one step of the clock.
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(Digest, GivesTheStandardMd5AndSha1)
{
    auto hex = [](const uint8_t* bytes, size_t size) {
        std::string text;
        // Two hex digits and the terminator that snprintf writes.
        char digit[3];
        for (size_t i = 0; i < size; ++i)
        {
            std::snprintf(digit, sizeof(digit), "%02x", bytes[i]);
            text += digit;
        }
        return text;
    };
    uint8_t md5[kMD5DigestSize];
    // A null pointer is valid with size 0 and gives the digest of the empty message. With size 5,
    // further down, it is an error.
    ASSERT_TRUE(ComputeMD5(nullptr, 0, md5));
    EXPECT_EQ(hex(md5, sizeof(md5)), "d41d8cd98f00b204e9800998ecf8427e");
    // The extra byte holds a marker that shows a write past the end of the digest.
    uint8_t sha1[kSHA1DigestSize + 1];
    sha1[kSHA1DigestSize] = 0xAB;
    ASSERT_TRUE(ComputeDigest("abc", 3, false, sha1));
    EXPECT_EQ(hex(sha1, kSHA1DigestSize), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1[kSHA1DigestSize], 0xAB); // exactly 20 bytes written
    // The flag true selects MD5, false SHA-1. The array still holds the digest from above, so the
    // 32 zero digits show that a failure clears all 16 bytes.
    EXPECT_FALSE(ComputeDigest(nullptr, 5, true, md5));
    EXPECT_EQ(hex(md5, sizeof(md5)), std::string(32, '0'));
}

TEST(ErrorText, KnownCodesHaveTheSystemsTextAndOthersAFallback)
{
    EXPECT_EQ(GetSystemErrorMessage(2), "No such file or directory");
    EXPECT_EQ(GetSystemErrorMessage(2147483647), "Unknown error [2147483647]");
    EXPECT_EQ(GetSystemErrorMessage(-1), "Unknown error [-1]");
}

TEST(FormatMessageString, InsertsArgumentsInTheMessageSyntax)
{
    struct Case
    {
        const char16_t* format;
        const char16_t* expected;
    };
    // Inserts count from 1 and may come in any order. The conversion between exclamation marks
    // follows printf, and a bare %1 is text. In the first row the empty second argument leaves two
    // spaces. An insert that cannot be carried out stays in the result as written.
    const Case cases[] = {
        {u"%1!s! %2!s! (%3!u!.%4!u!.%5!u!)%6!s!", u"Linux  (6.1.0)"},
        {u"%3!u! then %1", u"6 then Linux"},
        {u"%3!04x!|%3!X!|%3!d!", u"0006|6|6"},
        {u"100%% sure%. yes%!%n", u"100% sure. yes!\n"},
        {u"cut%0here", u"cut"},
        {u"%9 and %1!q!", u"%9 and %1!q!"}, // no ninth argument, no conversion q
        {u"%1!u!", u"%1!u!"},               // a text cannot be a number
        {u"trailing %", u"trailing %"},
    };
    for (const Case& c : cases)
    {
        const KavriStr16 result = FormatMessageString(c.format, {u"Linux", u"", 6u, 1u, 0u, u""});
        EXPECT_EQ(result, KavriStr16(c.expected));
    }
    EXPECT_EQ(FormatMessageString(u"%1!d!", {-5}), KavriStr16(u"-5"));
}

TEST(FileVersionInfo, AnElfFileReadsAsOneWithoutVersionInformation)
{
    // This path is the running test program itself, so the file is there and can be read.
    FileVersionInfo info(u"/proc/self/exe");
    EXPECT_FALSE(info.IsValid());
    char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(info.GetCompanyName(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(info.GetProductName(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(info.GetFileDescription(buffer, sizeof(buffer)), 0);
    // All eight bytes must be zero, not just the first.
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), '\0'));
    EXPECT_EQ(info.GetCompanyName(nullptr, 8), 0);
    uint16_t version[4] = {1, 1, 1, 1};
    info.GetFileVersion(version);
    // The four values are unsigned and added as int, so the sum is 0 only if each one is 0.
    EXPECT_EQ(version[0] + version[1] + version[2] + version[3], 0);
}
