#pragma once
// Reading a script field's value from the game description, checked against its kind (see
// README.md, "Script fields"). Faults name the field (and the element or member inside it).
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

ScriptFieldValue ReadScriptFieldValue(const std::string& name, const DescriptionReading::json& given,
                                      const DescriptionReading::Place& place);
