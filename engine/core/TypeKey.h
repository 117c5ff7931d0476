// Dense numbers for types, one series per family, so that per-type tables can be plain vectors.
#pragma once

#include <atomic>

namespace nc::detail {

template <class Family>
int NextTypeKey() {
    static std::atomic<int> next{0};
    return next++;
}

// The same number for T wherever it is asked for, counted from 0 within its family.
template <class Family, class T>
int TypeKey() {
    static const int key = NextTypeKey<Family>();
    return key;
}

}  // namespace nc::detail
