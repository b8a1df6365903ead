#include "Tools/GameBuilder/DescriptionParser.h"

#include <vector>

namespace
{
using json = nlohmann::ordered_json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<json>;

// Builds the document like json::parse does and keeps the path to the value being read, so a
// number overflow can say where it stands.
class PathTrackingBuilder
{
public:
    explicit PathTrackingBuilder(json& root) : m_Builder(root, false) {}

    bool null() { return Value() && m_Builder.null(); }
    bool boolean(bool value) { return Value() && m_Builder.boolean(value); }
    bool number_integer(json::number_integer_t value) { return Value() && m_Builder.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Value() && m_Builder.number_unsigned(value); }
    bool number_float(json::number_float_t value, const std::string& text)
    {
        return Value() && m_Builder.number_float(value, text);
    }
    bool string(std::string& value) { return Value() && m_Builder.string(value); }
    bool binary(json::binary_t& value) { return Value() && m_Builder.binary(value); }
    bool start_object(std::size_t count)
    {
        Value();
        m_Open.push_back(Level{false, 0, std::string()});
        return m_Builder.start_object(count);
    }
    bool key(std::string& name)
    {
        m_Open.back().key = name;
        return m_Builder.key(name);
    }
    bool end_object()
    {
        m_Open.pop_back();
        return m_Builder.end_object();
    }
    bool start_array(std::size_t count)
    {
        Value();
        m_Open.push_back(Level{true, 0, std::string()});
        return m_Builder.start_array(count);
    }
    bool end_array()
    {
        m_Open.pop_back();
        return m_Builder.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& fault)
    {
        const int kNumberOverflow = 406;
        if (fault.id == kNumberOverflow)
            m_Error = "field '" + Path() + "' is " + token + ", beyond the range of a number";
        else
            m_Error = std::string("not valid JSON: ") + fault.what();
        return m_Builder.parse_error(position, token, fault);
    }

    const std::string& Error() const { return m_Error; }

private:
    struct Level
    {
        bool isArray;
        size_t nextIndex; // arrays: how many elements have started
        std::string key;  // objects: the key last read
    };

    // Called as each value starts: moves an array's index on, so the path names the element.
    bool Value()
    {
        if (!m_Open.empty() && m_Open.back().isArray)
            ++m_Open.back().nextIndex;
        return true;
    }

    // The path to the number that failed: it has not been counted in its array yet, while each
    // container on the way has been counted in its parent's.
    std::string Path() const
    {
        std::string path;
        for (size_t i = 0; i < m_Open.size(); ++i)
        {
            const Level& level = m_Open[i];
            const bool innermost = i + 1 == m_Open.size();
            if (level.isArray)
                path += "[" + std::to_string(innermost ? level.nextIndex : level.nextIndex - 1) + "]";
            else
                path += (path.empty() ? "" : ".") + level.key;
        }
        return path;
    }

    DomBuilder m_Builder;
    std::vector<Level> m_Open;
    std::string m_Error;
};
} // namespace

bool ParseDescriptionText(const std::string& text, nlohmann::ordered_json& root, std::string& error)
{
    PathTrackingBuilder builder(root);
    if (json::sax_parse(text, &builder, json::input_format_t::json, true, false) && builder.Error().empty())
        return true;
    error = builder.Error().empty() ? std::string("not valid JSON") : builder.Error();
    return false;
}
