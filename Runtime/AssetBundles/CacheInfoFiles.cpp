// Reading and writing the download cache's "__info" files.
#include "Runtime/AssetBundles/CacheInfoFiles.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"

namespace
{
// The flags an "__info" file carries: not indexed, and the cache's own.
const uint32_t kInfoFileFlags = kFileFlagDontIndex | 8;

// The parsers address lines by position, and a blank line moves those after it up by one:
// "-1\n\n5\n" gives just "-1" and "5".
std::vector<KavriStr> SplitInfoLines(const KavriStr& text)
{
    std::vector<KavriStr> lines;
    size_t start = 0;
    // With text ending in a newline, start reaches the size, the empty rest is dropped, and start
    // becomes size + 1, which ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == KavriStr::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ReadInfoLines(const KavriStr& folder, std::vector<KavriStr>& lines)
{
    KavriStr text;
    if (!ReadStringFromFile(text, AppendPathName(folder, "__info")))
        return false;
    lines = SplitInfoLines(text);
    // An empty file counts as unreadable, which lets ReadFolderInfo use its first line unchecked.
    return !lines.empty();
}

// A decimal number; anything unreadable counts as 0, as the text-to-number conversion does.
int64_t ParseNumber(const KavriStr& text)
{
    // strtoll reports overflow through errno but does not clear it on success, so an earlier error
    // left there would turn a good number into 0.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0 ? int64_t(value) : 0;
}

bool WriteInfoFile(const KavriStr& folder, const KavriStr& text)
{
    const KavriStr path = AppendPathName(folder, "__info");
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    SetFileFlags(path, kInfoFileFlags, kInfoFileFlags);
    const bool written = file.Write(text.data(), text.size());
    // Close stands first in the condition so that the file is closed even after a failed write;
    // either failure makes the result false.
    return file.Close() && written;
}
} // namespace

uint64_t GetCacheTimeNow()
{
    const time_t now = std::time(nullptr);
    // std::time returns -1 on failure, which would turn into a huge unsigned time.
    return now > 0 ? uint64_t(now) : 0;
}

size_t WriteEntryInfo(const KavriStr& entryFolder, const std::vector<KavriStr>& fileNames, uint64_t time)
{
    char head[64];
    // At most this takes 3 + 21 + 21 = 45 characters, with two 20-digit numbers and their
    // newlines, so it fits the buffer with its terminator.
    std::snprintf(head, sizeof(head), "-1\n%" PRIu64 "\n%zu\n", time, fileNames.size());
    KavriStr text = head;
    for (const KavriStr& name : fileNames)
        text += name + "\n";
    return WriteInfoFile(entryFolder, text) ? text.size() : 0;
}

bool ParseEntryInfo(const KavriStr& text, uint64_t* time, std::vector<KavriStr>* fileNames)
{
    const std::vector<KavriStr> lines = SplitInfoLines(text);
    // The negative first line tells an entry's info from a game folder's, which starts with an
    // expiry of 0 or more.
    if (lines.empty() || ParseNumber(lines[0]) >= 0)
        return false;
    if (lines.size() < 2)
        return false;
    // The time is stored before the count and names are checked, so it can be set even when the
    // result is false.
    if (time != nullptr)
    {
        const int64_t value = ParseNumber(lines[1]);
        *time = value > 0 ? uint64_t(value) : 0;
    }
    if (lines.size() < 3)
        return false;
    if (fileNames == nullptr)
        return true;
    // The count comes from the file: it is checked against the lines there before anything is
    // sized by it.
    const int64_t count = ParseNumber(lines[2]);
    // Three lines come before the names, so 5 lines allow a count of at most 2. The size is known
    // to be at least 3 here, so the subtraction cannot wrap. Info without a single name line is
    // refused even if its count is 0.
    if (count < 0 || uint64_t(count) > lines.size() - 3 || lines.size() == 3)
        return false;
    fileNames->assign(lines.begin() + 3, lines.begin() + 3 + count);
    for (const KavriStr& name : *fileNames)
    {
        if (!IsPlainStreamFileName(name))
            return false;
    }
    return true;
}

bool ReadEntryInfo(const KavriStr& entryFolder, uint64_t* time, std::vector<KavriStr>* fileNames)
{
    KavriStr text;
    return ReadStringFromFile(text, AppendPathName(entryFolder, "__info")) && ParseEntryInfo(text, time, fileNames);
}

KavriStr FormatFolderInfo(uint64_t expiry, uint64_t leastRecentlyUsed)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%" PRIu64 "\n%d\n%" PRIu64 "\n", expiry, 1, leastRecentlyUsed);
    return text;
}

bool ReadFolderInfo(const KavriStr& folder, uint64_t& expiry, uint64_t& leastRecentlyUsed)
{
    std::vector<KavriStr> lines;
    if (!ReadInfoLines(folder, lines))
        return false;
    const int64_t readExpiry = ParseNumber(lines[0]);
    // The caller's expiry is overwritten before the later lines are checked, so it can change even
    // when the result is false.
    expiry = readExpiry > 0 ? uint64_t(readExpiry) : 0;
    if (lines.size() == 1)
        return true;
    if (ParseNumber(lines[1]) < 1 || lines.size() < 3)
        return false;
    const int64_t value = ParseNumber(lines[2]);
    leastRecentlyUsed = value > 0 ? uint64_t(value) : 0;
    return true;
}

bool WriteFolderInfoFile(const KavriStr& folder, uint64_t expiry, uint64_t leastRecentlyUsed)
{
    return WriteInfoFile(folder, FormatFolderInfo(expiry, leastRecentlyUsed));
}
