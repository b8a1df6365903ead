#pragma once
// A game object's components besides its transform, camera and scripts: one record a component,
// each owned by its row of the component table (ComponentWriters.h). The row gives the record's
// type, reads it from the description and writes it into the scene's file; the object only keeps
// the records, in the table's order (a row's records in the order they were read), which is the
// order they are stored in.
//
// Code that asks whether an object has a kind of component asks through FindComponent and
// FindComponents (GameDescription.h), by the record's type.
#include <any>
#include <cstddef>
#include <cstring>
#include <vector>

struct ComponentWriter;

struct ComponentRecord
{
    const ComponentWriter* row = nullptr;
    const char* type = nullptr; // the row's type, so code below the table may ask for a kind by name
    std::any payload;           // the row's record
};

// How many of the components are of the kind of the given type (a row's type).
inline size_t CountComponentsIn(const std::vector<ComponentRecord>& components, const char* type)
{
    size_t count = 0;
    for (const ComponentRecord& record : components)
        count += std::strcmp(record.type, type) == 0 ? 1 : 0;
    return count;
}

// The records of one type among an object's components, in their stored order.
template<class T> const T* FindComponentIn(const std::vector<ComponentRecord>& components)
{
    for (const ComponentRecord& record : components)
        if (const T* found = std::any_cast<T>(&record.payload))
            return found;
    return nullptr;
}

template<class T> T* FindComponentIn(std::vector<ComponentRecord>& components)
{
    for (ComponentRecord& record : components)
        if (T* found = std::any_cast<T>(&record.payload))
            return found;
    return nullptr;
}

template<class T> std::vector<const T*> FindComponentsIn(const std::vector<ComponentRecord>& components)
{
    std::vector<const T*> found;
    for (const ComponentRecord& record : components)
        if (const T* one = std::any_cast<T>(&record.payload))
            found.push_back(one);
    return found;
}

template<class T> std::vector<T*> FindComponentsIn(std::vector<ComponentRecord>& components)
{
    std::vector<T*> found;
    for (ComponentRecord& record : components)
        if (T* one = std::any_cast<T>(&record.payload))
            found.push_back(one);
    return found;
}
