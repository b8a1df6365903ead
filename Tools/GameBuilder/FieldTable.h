#pragma once
// Typed field tables: one row per key of a kind of JSON object, declared once with its name, the
// type and meaning the key reference prints, the range its value must lie in and the record
// member it is read into. The same table checks an object's keys, reads their values and gives
// the key reference its KeyTable (Keys()), so a key cannot be read without being listed, nor
// listed with another name than the one read.
//
// Rows are read in the table's order. A row with a member is read only when given (the member keeps
// the record's default otherwise), with the faults of DescriptionReading; a whole number or a
// number takes its range from the row. A row without a member (a key whose value needs more than
// its own range, such as a name looked up in the game or a check against another key) is read by
// the kind's reader when ReadFields reaches it, so faults keep the table's order; the "type" key
// is listed only (whoever chose the kind has read it).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/KeyTable.h"

using FieldChoice = DescriptionReading::NamedChoice;

template<class Record> struct Field
{
    // Where a value goes: a boolean, a whole number in [minimum, maximum] (or a choice among names
    // when choices are given), a number in [minimum, maximum], a fixed array of finite numbers,
    // four whole numbers from 0 to 255 (a colour of bytes) or a string; std::monostate for keys the
    // kind's reader reads itself.
    using Member = std::variant<std::monostate, bool Record::*, uint8_t Record::*, int16_t Record::*, int32_t Record::*,
                                uint32_t Record::*, float Record::*, float (Record::*)[2], float (Record::*)[3],
                                float (Record::*)[4], uint8_t (Record::*)[4], std::string Record::*>;

    KeyInfo key;
    Member member = std::monostate();
    double minimum = 0;
    double maximum = 0;
    const FieldChoice* choices = nullptr; // an integer member given by name; choiceCount names
    size_t choiceCount = 0;
};

// A key read by the kind's reader itself.
template<class Record> constexpr Field<Record> OwnField(const char* name, const char* type, const char* meaning)
{
    return {{name, type, meaning}};
}

template<class Record, class Member>
constexpr Field<Record> MemberField(const char* name, const char* type, const char* meaning, Member Record::*member,
                                    double minimum = 0, double maximum = 0)
{
    return {{name, type, meaning}, member, minimum, maximum};
}

template<class Record, class Member, size_t N>
constexpr Field<Record> ChoiceField(const char* name, const char* type, const char* meaning, Member Record::*member,
                                    const FieldChoice (&choices)[N])
{
    return {{name, type, meaning}, member, 0, 0, choices, N};
}

template<class Record, size_t N> struct FieldTable
{
    const char* kind;
    const char* where;
    std::array<Field<Record>, N> fields;
    std::array<KeyInfo, N> keys;

    constexpr FieldTable(const char* kindName, const char* whereText, const Field<Record> (&rows)[N])
        : kind(kindName), where(whereText), fields(), keys()
    {
        for (size_t i = 0; i < N; ++i)
        {
            fields[i] = rows[i];
            keys[i] = rows[i].key;
        }
    }

    // The table as the key reference and DescriptionReading::CheckKeys see it.
    constexpr KeyTable Keys() const { return {kind, where, keys.data(), N}; }
};
template<class Record, size_t N>
FieldTable(const char*, const char*, const Field<Record> (&)[N]) -> FieldTable<Record, N>;

namespace DescriptionReading
{
// One row's value from the object into the record, when the object gives it.
template<class Record>
void ReadField(const json& object, const Place& place, const Field<Record>& field, Record& record)
{
    const char* key = field.key.name;
    const json* given = Find(object, key);
    if (given == nullptr)
        return;
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>)
            {
                auto& value = record.*member;
                using Value = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, bool>)
                    value = ReadBool(object, key, place, value);
                else if constexpr (std::is_integral_v<Value>)
                    value = Value(field.choices != nullptr
                                      ? ReadNamedChoice(object, key, place, int32_t(value), field.choices,
                                                        field.choices + field.choiceCount)
                                      : ReadInteger(object, key, place, int64_t(value), int64_t(field.minimum),
                                                    int64_t(field.maximum)));
                else if constexpr (std::is_same_v<Value, float>)
                    value = ReadFloat(object, key, place, value, field.minimum, field.maximum);
                else if constexpr (std::is_same_v<Value, uint8_t[4]>)
                    ReadBytes(*given, key, place, value);
                else if constexpr (std::is_same_v<Value, std::string>)
                    value = ReadString(object, key, place, false, value);
                else
                    ReadNumbers(*given, key, place, value, std::extent_v<Value>);
            }
        },
        field.member);
}

// Checks the object's keys against the table and reads its rows in the table's order: a row with
// a member into the record, one without by own(key) (the kind's reader: "type" is read by whoever
// chose the kind, so own is not called for it).
template<class Record, size_t N, class Own>
void ReadFields(const json& object, const Place& place, const FieldTable<Record, N>& table, Record& record, Own&& own)
{
    CheckKeys(object, place, table.Keys());
    for (const Field<Record>& field : table.fields)
    {
        if (field.member.index() != 0)
            ReadField(object, place, field, record);
        else if (std::string_view(field.key.name) != "type")
            own(field.key.name);
    }
}

template<class Record, size_t N>
void ReadFields(const json& object, const Place& place, const FieldTable<Record, N>& table, Record& record)
{
    ReadFields(object, place, table, record, [](const char*) {});
}
} // namespace DescriptionReading
