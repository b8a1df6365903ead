#include "Tests/EndToEnd/GameDataCache.h"

#include "Tests/EndToEnd/PlayerProcess.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct ContentHash
{
    uint64_t value = 14695981039346656037ull; // FNV-1a
    void Add(const void* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            value ^= static_cast<const unsigned char*>(bytes)[i];
            value *= 1099511628211ull;
        }
    }
    void Add(const std::string& text) { Add(text.data(), text.size() + 1); }
};

// Every regular file at or under path, in a fixed order: names and contents. A process builds
// many games from the same folders, which do not change while it runs, so each folder's hash is
// worked out once.
uint64_t FilesHash(const fs::path& path)
{
    static std::map<std::string, uint64_t> known;
    const auto found = known.find(path.string());
    if (found != known.end())
        return found->second;
    std::error_code failure;
    std::vector<fs::path> files;
    if (fs::is_regular_file(path, failure))
        files.push_back(path);
    for (fs::recursive_directory_iterator it(path, failure), end; !failure && it != end; it.increment(failure))
        if (it->is_regular_file())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    ContentHash hash;
    std::string bytes;
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(static_cast<size_t>(fs::file_size(file, failure)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        hash.Add(file.string());
        hash.Add(bytes);
    }
    known.emplace(path.string(), hash.value);
    return hash.value;
}

std::string ContentKey(const std::string& gameBuilder, const fs::path& description,
                       const std::vector<std::string>& inputs)
{
    ContentHash hash;
    std::error_code failure;
    // The builder itself by its size and time: hashing a sanitized program's bytes costs more
    // than the build it would save.
    hash.Add(gameBuilder);
    hash.Add(std::to_string(fs::file_size(gameBuilder, failure)));
    hash.Add(std::to_string(fs::last_write_time(gameBuilder, failure).time_since_epoch().count()));
    hash.Add(description.string());
    hash.Add(std::to_string(FilesHash(description.parent_path())));
    for (const std::string& input : inputs)
        hash.Add(std::to_string(FilesHash(input)));
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash.value));
    return description.stem().string() + "-" + hex;
}
} // namespace

bool BuildGameDataOnce(const std::string& gameBuilder, const std::string& description,
                       const std::vector<std::string>& inputs, const std::string& cacheFolder,
                       const std::string& dataFolder, std::string& output)
{
    const fs::path descriptionPath(description);
    const fs::path kept = fs::path(cacheFolder) / ContentKey(gameBuilder, descriptionPath, inputs);
    std::error_code failure;
    if (!fs::is_directory(kept))
    {
        // Built beside its final name and renamed into place, so that a process running the same
        // game meanwhile sees either nothing or the whole folder; the loser of a race drops its own.
        const fs::path building = kept.string() + ".building-" + std::to_string(getpid());
        fs::create_directories(cacheFolder, failure);
        fs::remove_all(building, failure);
        if (!BuildGameData(gameBuilder, description, building.string(), output))
        {
            fs::remove_all(building, failure);
            return false;
        }
        fs::rename(building, kept, failure);
        if (failure)
            fs::remove_all(building, failure);
        // Earlier builds of the same game (an older builder or older files) will not serve again.
        const std::string prefix = descriptionPath.stem().string() + "-";
        for (const fs::directory_entry& entry : fs::directory_iterator(cacheFolder, failure))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.find(".building-") == std::string::npos && entry.path() != kept &&
                name.size() == kept.filename().string().size())
                fs::remove_all(entry.path(), failure);
        }
    }
    fs::remove_all(dataFolder, failure);
    fs::copy(kept, dataFolder, fs::copy_options::recursive, failure);
    if (failure)
        output = "could not copy " + kept.string() + " to " + dataFolder + ": " + failure.message();
    return !failure;
}
