#pragma once
// Preset text: the values of all inputs of a procedural material, one line per input, as
//   <sbspresets formatversion="1.0" count="1">
//    <sbspreset pkgurl="" description="" label="">
//    <presetinput identifier="NAME" uid="%d" type="%d" value="V,V,..."/>
//    </sbspreset>
//   </sbspresets>
// each line ending with a line feed. The reader is a line scanner with plain substring searches
// that accepts exactly what the writer produces: an attribute is the first occurrence of its
// name in the line followed by ="; its values run to the next double quote, split at commas.
#include <functional>
#include <vector>
#include "Runtime/ProceduralMaterials/SubstanceInput.h"

KavriStr WritePresetText(const std::vector<SubstanceInput>& inputs);

// Applies the lines of `text` that name an input of the same kit type with the right number of
// values ("$normalformat", "$outputsize" and images excepted) through `setValue`; every other
// line is skipped silently. False when the first line lacks formatversion="1.0" (nothing is
// applied then).
using PresetValueSetter = std::function<void(const SubstanceInput& input, const SubstanceValue& value)>;
bool ReadPresetText(const KavriStr& text, const std::vector<SubstanceInput>& inputs, const PresetValueSetter& setValue);

// The attribute reader: the values of `attribute` in `line` (an empty list when it is missing).
std::vector<KavriStr> ReadPresetAttribute(const char* attribute, const KavriStr& line);
