/*
 * Answers version queries from zero-initialised members; the three text getters share CopyField,
 * which copies text only while m_Valid is set.
 */
#include "Platform/Windows/Services/FileVersionInfo.h"

#include <cstring>

FileVersionInfo::FileVersionInfo(const char16_t* path)
{
    // The last index written is 1038, so element 1039 keeps its initial 0 and ends even a cut
    // path.
    for (size_t i = 0; path != nullptr && path[i] != 0 && i + 1 < kFieldSize; ++i)
        m_FileName[i] = path[i];
    // No version block exists in an ELF file: the information stays invalid.
}

FileVersionInfo::~FileVersionInfo() { Destroy(); }

// The size comes from the member array, 8 bytes; out is only a pointer.
void FileVersionInfo::GetFileVersion(uint16_t out[4]) const { std::memcpy(out, m_FileVersion, sizeof(m_FileVersion)); }

void FileVersionInfo::GetProductVersion(uint16_t out[4]) const
{
    std::memcpy(out, m_ProductVersion, sizeof(m_ProductVersion));
}

int FileVersionInfo::CopyField(const char* field, char* buffer, size_t size) const
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::memset(buffer, 0, size);
    if (!m_Valid)
        return 0;
    // The zeroed last byte ends a cut text: with size 4, "abcde" becomes "abc".
    std::strncpy(buffer, field, size - 1);
    return 1;
}

int FileVersionInfo::GetCompanyName(char* buffer, size_t size) const { return CopyField(m_CompanyName, buffer, size); }

int FileVersionInfo::GetProductName(char* buffer, size_t size) const { return CopyField(m_ProductName, buffer, size); }

int FileVersionInfo::GetFileDescription(char* buffer, size_t size) const
{
    return CopyField(m_FileDescription, buffer, size);
}

void FileVersionInfo::Destroy() { m_Valid = false; }
