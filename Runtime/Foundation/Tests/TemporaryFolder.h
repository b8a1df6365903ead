/*
 * Gives tests a private place on disk and a temporary change to the environment, both undone by
 * destructors. The two combine when a variable is pointed at a folder's path; the folder should
 * then be declared first, so that it outlives the variable naming it.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <string>
#include <unistd.h>

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // Only an absolute TMPDIR is accepted: "/var/tmp" is used as it is, while an unset, empty
        // or relative one such as "build" falls back to /tmp.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/kavri-test-XXXXXX";
        // mkdtemp replaces the six X characters in place, so pattern holds the real name
        // afterwards. On failure m_Path stays empty, which the destructor takes as nothing to
        // remove.
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~TemporaryFolder()
    {
        // FTW_DEPTH visits contents before their folder, as rmdir needs an empty one. FTW_PHYS
        // does not follow symbolic links, so a link is removed and its target is left alone.
        if (!m_Path.empty())
            nftw(m_Path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    // A copy would delete the same folder a second time, or while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // Reads the bytes unchanged; a file that cannot be opened gives an empty string, the same as
    // an empty file.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const std::string& path, const std::string& contents)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << contents;
    }

private:
    static int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
    {
        // With FTW_DEPTH a folder is reported as FTW_DP, after its contents; other entries are
        // unlinked.
        if (type == FTW_DP)
            rmdir(path);
        else
            unlink(path);
        return 0; // keep removing what can be removed
    }
    std::string m_Path;
};

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnvironmentVariable
{
public:
    // A null value unsets the variable for the object's lifetime.
    ScopedEnvironmentVariable(const char* name, const char* value) : m_Name(name)
    {
        const char* previous = std::getenv(name);
        // Kept apart from the text, because a variable set to an empty string must come back as
        // empty and not as unset.
        m_HadValue = previous != nullptr;
        // Copied, since the pointer from getenv may become invalid once setenv changes the
        // variable.
        if (m_HadValue)
            m_Previous = previous;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironmentVariable()
    {
        if (m_HadValue)
            setenv(m_Name.c_str(), m_Previous.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_Name;
    std::string m_Previous;
    bool m_HadValue = false;
};
