#include "Tests/Support/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <unistd.h>

namespace
{
int RemoveTemporaryEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0; // keep removing what can be removed
}
} // namespace

TemporaryFolder::TemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/kavri-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        m_Path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // Depth first, so that every folder is empty when its turn comes; links are removed, never
    // followed.
    if (!m_Path.empty())
        nftw(m_Path.c_str(), RemoveTemporaryEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TemporaryFolder::ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void TemporaryFolder::WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}
