#pragma once
// An ordered register of scene components that each belong to a lane (the player's guns, the
// enemy war objects). Entries keep their order of registration; a lookup by lane walks from the
// first entry to the last and answers the first whose lane matches, so the earliest registered
// object of a lane wins ties. Removal takes out the first occurrence and keeps the order of the
// rest. Registered objects leave before they are destroyed; should one be destroyed while still
// registered, it is skipped by lookups instead of being handed out, since entries are Refs.
// The lane is read at lookup time (an enemy gets its lane after it registered). The register
// needs only the declaration of T; what reads an entry's lane needs its definition.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/ref.h"

template <class T> class LaneRegister {
public:
    /// Appends `item` (the Ref is built where the caller knows T's definition). Entries whose
    /// object is gone are dropped here, so the register does not grow over a long level.
    void Add(engine::Ref<T> item) {
        std::erase_if(entries_, [](const engine::Ref<T>& r) { return !r; });
        entries_.push_back(std::move(item));
    }

    /// Removes the first occurrence of `item`; false if it was not registered.
    bool Remove(const T* item) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->Get() == item && item != nullptr) {
                entries_.erase(it);
                return true;
            }
        return false;
    }

    /// The first live entry whose lane, `laneOf(entry)`, equals `lane`; null if there is none.
    template <class Lane, class LaneOf> T* Find(const Lane& lane, LaneOf&& laneOf) const {
        for (const engine::Ref<T>& ref : entries_)
            if (T* item = ref.Get())
                if (laneOf(*item) == lane) return item;
        return nullptr;
    }

    /// Number of entries (one whose object is gone counts until the next Add).
    std::size_t Count() const { return entries_.size(); }
    /// The entries in registration order.
    const std::vector<engine::Ref<T>>& Entries() const { return entries_; }

private:
    std::vector<engine::Ref<T>> entries_;
};
