#pragma once
#include <mutex>

namespace kest {

// The one copy of a value that every holder of it refers to, kept in `Set`
// for as long as the process lives: for the small vocabularies that millions
// of objects of a document hold.
template <class Set>
const typename Set::value_type& SharedCopy(const typename Set::value_type& value) {
    // Objects read one after another mostly hold the same value: threads reading at once then take no lock.
    thread_local const typename Set::value_type* t_last = nullptr;
    if (t_last && *t_last == value) return *t_last;
    static std::mutex s_lock;
    static Set s_values;
    const std::lock_guard<std::mutex> hold(s_lock);
    t_last = &*s_values.insert(value).first;
    return *t_last;
}

}  // namespace kest
