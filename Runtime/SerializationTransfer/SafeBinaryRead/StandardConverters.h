#pragma once
// The converters checked reading brings for the plain number types: a stored integer, bool,
// float or double read where the Transfer body expects another of them. They live in the
// converter table (ConverterTable.h) once entered, until the table is emptied.

// Enters the 75 standard converters: between "UInt64", "int", "unsigned int", "UInt16",
// "SInt16", "UInt8", "SInt8", "bool" stored and "UInt64", "SInt64", "int", "unsigned int",
// "UInt16", "SInt16", "UInt8", "SInt8", "bool" expected (bits copied, truncated to the low
// bits, zero- or sign-extended by the stored type's signedness; non-zero gives true), plus
// "float" to "double", "double" to "float" and "int" to "float".
void RegisterStandardConverters();
