#pragma once
// The properties an animation clip's curve can animate on each engine component class the
// builder writes: the class's float and bool fields as the player's legacy binding finds them (a
// dotted path through the class's stored layout: "m_Intensity", "m_Color.r"; AnimatablePropertyTable.cpp,
// checked against the engine's classes by GameBuilderTests), and the values other libraries bind:
// "material.<name>[.<x|y|z|w|r|g|b|a>]" on every renderer and "blendShape.<name>" on a skinned
// mesh renderer. A curve naming anything else would build and silently animate nothing, so the
// clip reader refuses it, naming the closest properties. A curve of a base class ("Renderer",
// "Collider") takes the properties of every written class derived from it.
#include <cstdint>
#include <string>
#include <vector>

namespace DescriptionReading
{
class Place;
}

struct AnimatableProperty
{
    std::string name;
    bool isBool; // else a float
};

struct AnimatableClass
{
    const char* name;
    int32_t classID;
    std::vector<AnimatableProperty> properties; // in stored order
};

// Whether the class table's class is base or derives from it (read from the table: no class need
// be registered).
bool DerivesFrom(int32_t classID, int32_t base);

// Every component class the builder writes (the camera and the component table's), in that order.
const std::vector<AnimatableClass>& AnimatableClasses();

// Refuses (field 'type' or 'property' of place) a curve of the class (named typeName) whose
// property none of the class's written components can animate.
void CheckAnimatableProperty(int32_t classID, const std::string& typeName, const std::string& property,
                             const DescriptionReading::Place& place);

// The Markdown section of the key reference that lists the animatable properties.
std::string AnimatablePropertiesMarkdown();
