/*
 * Finds marked blocks in a guide page by plain string search and writes a game's folder from them.
 * LayOutGuideGame first carries out the copy lines of the assets block, then takes the marked
 * names from GuideFileNames and each one's text from GuideBlock, so a marked file replaces a
 * copied one of the same name. A failure returns at once and leaves what was already written in
 * place.
 */
#include "Tests/EndToEnd/GuidePage.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string GuideBlock(const std::string& page, const std::string& kind, const std::string& label)
{
    const std::string marker = "<!-- " + kind + ": " + label + " -->\n";
    const size_t at = page.find(marker);
    if (at == std::string::npos)
        return std::string();
    const size_t fence = at + marker.size();
    if (page.compare(fence, 3, "```") != 0)
        return std::string();
    // The block starts after the whole fence line, so a language name behind the backquotes is not
    // part of it.
    const size_t begin = page.find('\n', fence) + 1;
    const size_t end = page.find("\n```", begin);
    // The end + 1 keeps the last line's newline: "a\nb\n```" gives "a\nb\n".
    return end == std::string::npos ? std::string() : page.substr(begin, end + 1 - begin);
}

std::vector<std::string> GuideFileNames(const std::string& page, const std::string& kind)
{
    std::vector<std::string> names;
    const std::string marker = "<!-- " + kind + ": file ";
    for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1))
    {
        const size_t begin = at + marker.size();
        names.push_back(page.substr(begin, page.find(" -->", begin) - begin));
    }
    return names;
}

int LayOutGuideGame(const std::string& page, const std::string& kind, const fs::path& clone, const fs::path& game,
                    std::string& error)
{
    const std::string assets = GuideBlock(page, kind, "assets");
    if (assets.empty())
    {
        error = "no '" + kind + ": assets' block";
        return -1;
    }
    std::istringstream lines(assets);
    int copies = 0;
    // With a game folder named Demo, the line cp "$KAVRI/Art/A.png" ../Demo/Art/A.png copies
    // Art/A.png of the clone to Art/A.png of the game.
    const std::string from = "cp \"$KAVRI/", to = "\" ../" + game.filename().string() + "/";
    for (std::string line; std::getline(lines, line);)
    {
        const size_t middle = line.find(to);
        // Lines of any other form are passed over and don't count as copies.
        if (line.rfind(from, 0) != 0 || middle == std::string::npos)
            continue;
        const fs::path source = clone / line.substr(from.size(), middle - from.size());
        const fs::path target = game / line.substr(middle + to.size());
        fs::create_directories(target.parent_path());
        std::error_code failure;
        if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, failure))
        {
            error = "cannot copy '" + source.string() + "': " + failure.message();
            return -1;
        }
        ++copies;
    }
    for (const std::string& name : GuideFileNames(page, kind))
    {
        const std::string text = GuideBlock(page, kind, "file " + name);
        if (text.empty())
        {
            error = "no block after the marker of '" + name + "'";
            return -1;
        }
        fs::create_directories((game / name).parent_path());
        std::ofstream(game / name, std::ios::binary) << text;
    }
    return copies;
}
