// The live (enabled, active) instances of a render component type, kept by the components themselves,
// and the codec for fields that take one of a few names.
#pragma once

#include "engine/core/Reflection.h"

#include <algorithm>
#include <string>
#include <vector>

namespace nc {

template <class T>
class Roster {
public:
    static const std::vector<T*>& All() { return List(); }
    static void Join(T* item) {
        if (std::find(List().begin(), List().end(), item) == List().end()) List().push_back(item);
    }
    static void Leave(T* item) { std::erase(List(), item); }

private:
    static std::vector<T*>& List() {
        static std::vector<T*> items;
        return items;
    }
};

// Reads one of `names` as its index; the error lists what is allowed.
bool ReadNamedValue(const Json& j, const char* const* names, int count, int& index, std::string& error);

template <class E, const char* const* Names, int Count>
struct NamedEnumCodec : ValueCodec<E> {
    static bool Read(const Json& j, E& v, const ParseContext&, std::string& e) {
        int index = 0;
        if (!ReadNamedValue(j, Names, Count, index, e)) return false;
        v = static_cast<E>(index);
        return true;
    }
    static Json Write(E v) { return Names[static_cast<int>(v)]; }
};

}  // namespace nc
