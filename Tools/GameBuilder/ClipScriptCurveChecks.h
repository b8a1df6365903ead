#pragma once
// The script-field curves of a game's animation clips checked against the compiled script
// classes: the script must be a MonoBehaviour class of the game's assembly (an abstract one too,
// as the player animates the first component of that class or of one derived from it), and the
// property either "m_Enabled" or a stored float or bool field, reached through struct fields by a
// dotted path ("lean.x", "step.height"): the only values the player's binding writes; a curve
// whose keys name objects, an object field of an asset kind the resources hold ("object
// Material"), each key an asset of that kind. Without these checks a misspelt class or field
// would build and then silently not animate.
#include <string>
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ScriptClassChecks.h"

// On a fault, error names the clip, the curve and the field, with the closest name for a
// misspelling.
bool CheckClipScriptCurves(const GameDescription& game, const ScriptClassCatalog& catalog, std::string& error);
