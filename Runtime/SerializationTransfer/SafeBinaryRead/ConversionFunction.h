#pragma once
// A converter of checked reading: reads the stored value at the open entry's position
// (SafeBinaryRead::ReadStoredValue) and stores it, converted, at `data`. False when it could not.
// Converters are found by (stored type name, expected type name) in the converter table.

class SafeBinaryRead;

typedef bool ConversionFunction(void* data, SafeBinaryRead& transfer);
