#pragma once
// The version information of an executable file. The executables of this platform (ELF) carry
// no version resource, so every file reads as one without: not valid, zero versions and empty
// texts. The type keeps the shape its callers (crash reports, statistics) expect.
#include <cstddef>
#include <cstdint>

class FileVersionInfo
{
public:
    explicit FileVersionInfo(const char16_t* path);
    ~FileVersionInfo();
    FileVersionInfo(const FileVersionInfo&) = delete;
    FileVersionInfo& operator=(const FileVersionInfo&) = delete;

    bool IsValid() const { return m_Valid; }
    // major, minor, build, revision
    void GetFileVersion(uint16_t out[4]) const;
    void GetProductVersion(uint16_t out[4]) const;
    // Zero the buffer, then copy at most size - 1 bytes of the field and answer 1; answer 0
    // (the buffer zeroed) when the buffer is null or the information is not valid.
    int GetCompanyName(char* buffer, size_t size) const;
    int GetProductName(char* buffer, size_t size) const;
    int GetFileDescription(char* buffer, size_t size) const;
    void Destroy();

private:
    int CopyField(const char* field, char* buffer, size_t size) const;

    enum
    {
        kFieldSize = 1040
    };
    uint16_t m_FileVersion[4] = {};
    uint16_t m_ProductVersion[4] = {};
    bool m_Valid = false;
    char16_t m_FileName[kFieldSize] = {};
    char m_CompanyName[kFieldSize] = {};
    char m_ProductName[kFieldSize] = {};
    char m_FileDescription[kFieldSize] = {};
};
