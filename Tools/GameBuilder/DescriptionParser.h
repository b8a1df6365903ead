#pragma once
// Parsing a description's text into JSON. A number that does not fit a double (1e400) is a fault
// that names the field it stands in by its path from the root ("scenes[0].objects[2].position[1]"),
// since the readers that name places by scene and object never see it.
#include <string>
#include <nlohmann/json.hpp>

// False with a message (without the file's name) when the text is not valid JSON or holds a
// number beyond the range of a double.
bool ParseDescriptionText(const std::string& text, nlohmann::ordered_json& root, std::string& error);
