#pragma once
// The checked reading of JSON values shared by the description's readers: every fault names
// where in the description it lies and ends the reading with a DescriptionFault.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>
#include "Tools/GameBuilder/KeyTable.h"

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

// The edit distance between two names: letters inserted, removed, changed or swapped with their
// neighbour, letter case aside (a changed case costs nothing).
inline size_t NameDistance(const std::string& a, const std::string& b)
{
    auto same = [&](size_t i, size_t j) {
        return std::tolower(static_cast<unsigned char>(a[i])) == std::tolower(static_cast<unsigned char>(b[j]));
    };
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        for (size_t j = 1; j <= b.size(); ++j)
        {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
            if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// " (did you mean 'name'?)" for the candidate closest to a misspelt name, when one is close
// enough to be what was meant (at most a third of its letters differ); otherwise "".
inline std::string DidYouMean(const std::string& given, const std::vector<std::string>& candidates)
{
    const std::string* best = nullptr;
    size_t bestDistance = 0;
    for (const std::string& candidate : candidates)
    {
        const size_t distance = NameDistance(given, candidate);
        if (best == nullptr || distance < bestDistance)
        {
            best = &candidate;
            bestDistance = distance;
        }
    }
    if (best == nullptr || bestDistance * 3 > std::max(given.size(), best->size()))
        return std::string();
    return " (did you mean '" + *best + "'?)";
}

// Refuses keys outside the object kind's key table (a misspelt key would otherwise be ignored),
// naming the closest listed key.
inline void CheckKeys(const json& object, const Place& place, const KeyTable& table)
{
    for (auto it = object.begin(); it != object.end(); ++it)
    {
        bool known = false;
        for (const KeyInfo& key : table)
            known = known || it.key() == key.name;
        if (!known)
        {
            std::vector<std::string> names;
            for (const KeyInfo& key : table)
                names.push_back(key.name);
            place.Fail("unknown field '" + it.key() + "'" + DidYouMean(it.key(), names));
        }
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

// A finite number that a float cannot hold would be written as an infinity: refused, naming the
// field. Call on values already known to be finite numbers.
inline float CheckedFloat(const json& number, const std::string& key, const Place& place)
{
    const double value = number.get<double>();
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
    {
        std::ostringstream rule;
        rule << "holds " << value << ", beyond the range of a float (" << std::numeric_limits<float>::max() << ")";
        place.FailField(key, rule.str());
    }
    return float(value);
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
        out[i] = CheckedFloat(value[i], key, place);
    }
}
// Four whole numbers from 0 to 255 (a colour of bytes) into out.
inline void ReadBytes(const json& value, const std::string& key, const Place& place, uint8_t (&out)[4])
{
    const std::string rule = "must be four whole numbers from 0 to 255";
    if (!value.is_array() || value.size() != 4)
        place.FailField(key, rule);
    for (size_t i = 0; i < 4; ++i)
    {
        const json& channel = value[i];
        if (!channel.is_number_integer() || channel.get<int64_t>() < 0 || channel.get<int64_t>() > 255)
            place.FailField(key, rule);
        out[i] = uint8_t(channel.get<int64_t>());
    }
}

// A name a key may give and the number it stands for ("cube" for 0).
struct NamedChoice
{
    const char* name;
    int32_t value;
};

// A key whose value is one of the named choices (each with a name and a value, from first to
// last); the fallback when it is absent.
inline int32_t ReadNamedChoice(const json& object, const char* key, const Place& place, int32_t fallback,
                               const NamedChoice* first, const NamedChoice* last)
{
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    std::string names;
    std::vector<std::string> candidates;
    for (const NamedChoice* choice = first; choice != last; ++choice)
    {
        names += std::string(names.empty() ? "" : ", ") + "'" + choice->name + "'";
        candidates.emplace_back(choice->name);
    }
    if (!value->is_string())
        place.FailField(key, "must be one of " + names);
    const std::string given = value->get<std::string>();
    for (const NamedChoice* choice = first; choice != last; ++choice)
        if (given == choice->name)
            return choice->value;
    place.FailField(key, "is '" + given + "', which is not one of " + names + DidYouMean(given, candidates));
}

inline int32_t ReadNamedChoice(const json& object, const char* key, const Place& place, int32_t fallback,
                               std::initializer_list<NamedChoice> choices)
{
    return ReadNamedChoice(object, key, place, fallback, choices.begin(), choices.end());
}
} // namespace DescriptionReading
