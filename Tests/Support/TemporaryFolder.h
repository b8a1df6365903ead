#pragma once
// A fresh folder under the system's temporary folder ($TMPDIR when it is an absolute path, else
// /tmp), removed with everything in it when the object goes away. Each object makes a folder of
// its own, so tests running at the same time never meet in one.
#include <string>

class TemporaryFolder
{
public:
    // Path() stays empty when the folder cannot be made.
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // A path inside the folder.
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // A whole file's bytes; empty when it cannot be read.
    static std::string ReadFile(const std::string& path);
    // Replaces a file's bytes (creating it).
    static void WriteFile(const std::string& path, const std::string& contents);

private:
    std::string m_Path;
};
