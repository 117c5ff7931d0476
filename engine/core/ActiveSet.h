// Per-scene sets of the active components of one kind (a component type, or a listener interface
// that a module defines), kept current as components are enabled and disabled.
#pragma once

#include "engine/core/TypeKey.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace nc {

class Component;

// Members in the order they became active. A member that leaves while a phase runs leaves a null
// entry behind, cleared when the phase ends, so iterating while hooks run is always safe.
class ActiveSet {
public:
    virtual ~ActiveSet() = default;
    // The component as this set's kind, or null when it is not of it.
    virtual void* Match(Component& c) const = 0;

    struct Entry {
        Component* component;
        void* member;  // the component as the set's kind
    };
    std::vector<Entry> entries;
    bool hasHoles = false;
};

template <class T>
class TypedActiveSet final : public ActiveSet {
public:
    void* Match(Component& c) const override { return dynamic_cast<T*>(&c); }
};

// Iterates the members present when iteration began; members that join meanwhile wait for the next.
template <class T>
class ActiveView {
public:
    class Iterator {
    public:
        Iterator(const std::vector<ActiveSet::Entry>* entries, std::size_t at, std::size_t end)
            : entries_(entries), at_(at), end_(end) {
            Skip();
        }
        T* operator*() const { return static_cast<T*>((*entries_)[at_].member); }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        void Skip() {
            while (at_ < end_ && !(*entries_)[at_].member) ++at_;
        }
        const std::vector<ActiveSet::Entry>* entries_;
        std::size_t at_, end_;
    };

    explicit ActiveView(const ActiveSet& set) : entries_(&set.entries), size_(set.entries.size()) {}
    Iterator begin() const { return {entries_, 0, size_}; }
    Iterator end() const { return {entries_, size_, size_}; }
    bool empty() const { return !(begin() != end()); }
    T* First() const { return empty() ? nullptr : *begin(); }

private:
    const std::vector<ActiveSet::Entry>* entries_;
    std::size_t size_;
};

}  // namespace nc
