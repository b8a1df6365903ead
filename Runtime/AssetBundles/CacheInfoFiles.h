#pragma once
// The download cache's "__info" files. A game folder's holds its expiry time, the number 1 and
// the least recently used entry's time ("%llu\n%d\n%llu\n"); an entry folder's holds "-1", the
// entry's last-use time, the number of files and one file name a line. Readers split the text at
// "\n" (dropping empty parts) and read numbers as decimal.
//
// Times are seconds since 1970 and kept in 64 bits throughout: an entry's time is written and
// read as a 64-bit number (a 32-bit one would wrap in 2038 and expire every entry at once).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

// Seconds since 1970.
uint64_t GetCacheTimeNow();

// Writes the entry's "__info"; the bytes written, or 0 when the file could not be written.
size_t WriteEntryInfo(const KavriStr& entryFolder, const std::vector<KavriStr>& fileNames, uint64_t time);
// Reads the entry's "__info": false when it is missing or not of the entry form (its first line
// must be negative), lacks its time or count, or, with names asked for, ends before the names it
// counts. A name that is not one plain path component (see IsPlainStreamFileName) makes the info
// unreadable too, so a damaged or hostile "__info" never names a file outside its folder.
bool ReadEntryInfo(const KavriStr& entryFolder, uint64_t* time, std::vector<KavriStr>* fileNames);
// ReadEntryInfo's reading of the file's text.
bool ParseEntryInfo(const KavriStr& text, uint64_t* time, std::vector<KavriStr>* fileNames);

// The folder's "__info" text for an expiry and the least recently used entry's time.
KavriStr FormatFolderInfo(uint64_t expiry, uint64_t leastRecentlyUsed);
// Reads a game folder's "__info": false without one. With only one line the expiry is read and
// the result true; otherwise the second line must be at least 1 and a third line must follow.
bool ReadFolderInfo(const KavriStr& folder, uint64_t& expiry, uint64_t& leastRecentlyUsed);
// Writes a game folder's "__info"; false when it could not be written.
bool WriteFolderInfoFile(const KavriStr& folder, uint64_t expiry, uint64_t leastRecentlyUsed);
