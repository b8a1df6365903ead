#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"

namespace
{
// Reads the stored value as Stored and stores it as Expected: a bool is true for any non-zero
// value; integers keep their bits, lose their high bits or widen by Stored's signedness.
template<class Stored, class Expected> bool ConvertValue(void* data, SafeBinaryRead& transfer)
{
    Stored stored;
    transfer.ReadStoredValue(stored);
    Expected value;
    if constexpr (std::is_same_v<Expected, bool>)
        value = stored != 0;
    else
        value = static_cast<Expected>(stored);
    memcpy(data, &value, sizeof(value));
    return true;
}

// The stored integer types with the C++ type they are read as ("bool" as its byte).
template<class Stored> void RegisterFromStored(const char* storedType)
{
    RegisterConverter(storedType, "UInt64", &ConvertValue<Stored, uint64_t>);
    RegisterConverter(storedType, "SInt64", &ConvertValue<Stored, int64_t>);
    RegisterConverter(storedType, "int", &ConvertValue<Stored, int32_t>);
    RegisterConverter(storedType, "unsigned int", &ConvertValue<Stored, uint32_t>);
    RegisterConverter(storedType, "UInt16", &ConvertValue<Stored, uint16_t>);
    RegisterConverter(storedType, "SInt16", &ConvertValue<Stored, int16_t>);
    RegisterConverter(storedType, "UInt8", &ConvertValue<Stored, uint8_t>);
    RegisterConverter(storedType, "SInt8", &ConvertValue<Stored, int8_t>);
    RegisterConverter(storedType, "bool", &ConvertValue<Stored, bool>);
}
} // namespace

void RegisterStandardConverters()
{
    RegisterFromStored<uint64_t>("UInt64");
    RegisterFromStored<int32_t>("int");
    RegisterFromStored<uint32_t>("unsigned int");
    RegisterFromStored<uint16_t>("UInt16");
    RegisterFromStored<int16_t>("SInt16");
    RegisterFromStored<uint8_t>("UInt8");
    RegisterFromStored<int8_t>("SInt8");
    RegisterFromStored<uint8_t>("bool");
    RegisterConverter("float", "double", &ConvertValue<float, double>);
    RegisterConverter("double", "float", &ConvertValue<double, float>);
    RegisterConverter("int", "float", &ConvertValue<int32_t, float>);
}
