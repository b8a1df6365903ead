#pragma once
// The table of converters SafeBinaryRead uses when a field's stored type name differs from the
// one its Transfer body asks for: (stored type name, expected type name), compared as strings,
// to one ConversionFunction.
//
// The table itself exists from start-up (the start-up registry, order 0). The standard
// converters between the integer types, bool, float and double (StandardConverters.h) are
// entered when the persistent manager is created, and the table is emptied by
// CleanupConverterTable when it is destroyed.
#include <cstddef>
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConversionFunction.h"

// Sets the converter of a pair, replacing an earlier one.
void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction* converter);
// The converter of a pair, or null.
ConversionFunction* FindConverter(const char* storedType, const char* expectedType);
// Empties the table.
void CleanupConverterTable();
// The number of registered converters.
size_t GetConverterCount();

// The (initialise, clean-up) pair of the start-up registry for the converter table and the
// global field-name table.
void InitializeSafeBinaryReadTables();
void CleanupSafeBinaryReadTables();
