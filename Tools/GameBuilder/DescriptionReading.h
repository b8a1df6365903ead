#pragma once
// The checked reading of JSON values shared by the description's readers: every fault names
// where in the description it lies and ends the reading with a DescriptionFault.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <nlohmann/json.hpp>

namespace DescriptionReading
{
using json = nlohmann::ordered_json;

// A fault found while reading; caught by ReadGameDescription, never leaves the reader.
struct DescriptionFault
{
    std::string message;
};

// Where in the description a value lies: "scene 'Menu', object 'Player', component Transform".
class Place
{
public:
    explicit Place(std::string text = std::string()) : m_Text(std::move(text)) {}
    Place Inside(const std::string& part) const { return Place(m_Text.empty() ? part : m_Text + ", " + part); }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw DescriptionFault{m_Text.empty() ? what : m_Text + ": " + what};
    }
    [[noreturn]] void FailField(const std::string& field, const std::string& rule) const
    {
        Fail("field '" + field + "' " + rule);
    }

private:
    std::string m_Text;
};

inline const json* Find(const json& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

inline void RequireObject(const json& value, const Place& place, const std::string& what)
{
    if (!value.is_object())
        place.Fail(what + " must be an object");
}

// Refuses keys outside the allowed list (a misspelt key would otherwise be ignored).
inline void CheckKeys(const json& object, const Place& place, std::initializer_list<const char*> allowed)
{
    for (auto it = object.begin(); it != object.end(); ++it)
    {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known)
            place.Fail("unknown field '" + it.key() + "'");
    }
}

inline std::string ReadString(const json& object, const char* key, const Place& place, bool required,
                              const std::string& fallback = std::string())
{
    const json* value = Find(object, key);
    if (value == nullptr)
    {
        if (required)
            place.Fail(std::string("field '") + key + "' is missing");
        return fallback;
    }
    if (!value->is_string())
        place.FailField(key, "must be a string");
    return value->get<std::string>();
}

inline bool ReadBool(const json& object, const char* key, const Place& place, bool fallback)
{
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_boolean())
        place.FailField(key, "must be true or false");
    return value->get<bool>();
}

inline int64_t ReadInteger(const json& object, const char* key, const Place& place, int64_t fallback, int64_t minimum,
                           int64_t maximum)
{
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    const std::string range = "must be an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum);
    if (!value->is_number_integer())
        place.FailField(key, range);
    const int64_t number =
        value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : value->get<int64_t>();
    if (number < minimum || number > maximum)
        place.FailField(key, range);
    return number;
}

inline float ReadFloat(const json& object, const char* key, const Place& place, float fallback, double minimum,
                       double maximum)
{
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    std::ostringstream range;
    range << "must be a number from " << minimum << " to " << maximum;
    if (!value->is_number())
        place.FailField(key, range.str());
    const double number = value->get<double>();
    if (!(number >= minimum && number <= maximum))
        place.FailField(key, range.str());
    return float(number);
}

// A fixed-length array of finite numbers into out.
inline void ReadNumbers(const json& value, const std::string& key, const Place& place, float* out, size_t count)
{
    const std::string rule = "must be an array of " + std::to_string(count) + " numbers";
    if (!value.is_array() || value.size() != count)
        place.FailField(key, rule);
    for (size_t i = 0; i < count; ++i)
    {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>()))
            place.FailField(key, rule);
        out[i] = value[i].get<float>();
    }
}
} // namespace DescriptionReading
