/*
 * Loads a shader file and replaces its include lines with the text of the named files.
 * ReadExpanded goes through a file line by line, calls itself for each include and passes errors
 * back up with the place of the include in front.
 */
#include "Runtime/Shaders/Language/ShaderSourceFile.h"

#include <filesystem>
#include <fstream>

namespace
{
constexpr int kMaxIncludeDepth = 8;

// The quoted name of an include line, or empty. Inside a shader's program string the quotes
// are escaped: both `#include "Body.glsl"` and `#include \"Body.glsl\"` name "Body.glsl".
std::string IncludedName(const std::string& line)
{
    static const std::string kDirective = "#include";
    const size_t start = line.find_first_not_of(" \t");
    // Only a prefix is compared, but the next non-blank must be a quote, so "#includes" is not
    // taken as a directive.
    if (start == std::string::npos || line.compare(start, kDirective.size(), kDirective) != 0)
        return {};
    const size_t open = line.find_first_not_of(" \t", start + kDirective.size());
    if (open == std::string::npos)
        return {};
    // The opening quote decides the closing one: an escaped quote must be closed by an escaped
    // quote. Text after it is ignored, and an empty name leaves the line as ordinary text.
    const std::string quote = line.compare(open, 2, "\\\"") == 0 ? "\\\"" : "\"";
    if (line.compare(open, quote.size(), quote) != 0)
        return {};
    const size_t close = line.find(quote, open + quote.size());
    if (close == std::string::npos)
        return {};
    return line.substr(open + quote.size(), close - open - quote.size());
}

bool IsSafeIncludeName(const std::filesystem::path& name)
{
    // A Windows name such as "C:file" is not absolute but has a root name, hence the extra test.
    if (name.empty() || name.is_absolute() || name.has_root_name())
        return false;
    // Whole path parts are compared, so "a..b" is accepted.
    for (const std::filesystem::path& part : name)
        if (part == "..")
            return false;
    return true;
}

bool ReadExpanded(const std::filesystem::path& path, int depth, std::string& text, std::string& error)
{
    // Binary mode keeps the bytes unchanged, so the size from tellg can be compared with the count
    // read.
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open())
    {
        error = "cannot read '" + path.string() + "'";
        return false;
    }
    // One read of the whole file: building the text a character at a time through stream
    // iterators made reading the built-in shaders most of a game build's time.
    std::string source;
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (size > 0)
    {
        source.resize(size_t(size));
        stream.read(source.data(), size);
    }
    if (size < 0 || stream.bad() || (size > 0 && stream.gcount() != size))
    {
        error = "cannot read '" + path.string() + "'";
        return false;
    }
    text.clear();
    text.reserve(source.size());
    size_t lineNumber = 0;
    for (size_t begin = 0; begin < source.size();)
    {
        size_t end = source.find('\n', begin);
        end = end == std::string::npos ? source.size() : end + 1;
        const std::string line = source.substr(begin, end - begin);
        begin = end;
        ++lineNumber;
        const std::string name = IncludedName(line);
        if (name.empty())
        {
            text += line;
            continue;
        }
        const std::string place = path.string() + ":" + std::to_string(lineNumber) + ": ";
        if (!IsSafeIncludeName(name))
        {
            error = place + "include '" + name + "' must name a file in the shader's folder or below it";
            return false;
        }
        // The first file has depth 0. Depth 6 may still include a file at depth 7, the eighth;
        // from there another include is refused.
        if (depth + 1 >= kMaxIncludeDepth)
        {
            error = place + "includes nest deeper than " + std::to_string(kMaxIncludeDepth) +
                    " files (does a file include itself?)";
            return false;
        }
        std::string included;
        if (!ReadExpanded(path.parent_path() / name, depth + 1, included, error))
        {
            // Each level adds its place in front, so the outermost file comes first.
            error = place + error;
            return false;
        }
        text += included;
        // Keeps the line after the include from joining the last line of the included text.
        if (!included.empty() && included.back() != '\n' && line.back() == '\n')
            text += '\n';
    }
    return true;
}
} // namespace

bool ReadShaderSourceFile(const std::string& path, std::string& text, std::string& error)
{
    // After a failure the text may be partly filled.
    return ReadExpanded(std::filesystem::path(path), 0, text, error);
}
