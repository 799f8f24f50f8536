/*
 * Interns texts under one lock, so equal texts yield the same pointer; without `create`, an
 * unknown text yields null.
 */
#include "kest/UniqueString.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace kest {

const UniqueString* UniqueString::Find(const std::string& text, bool create) {
    // Never destroyed: interned pointers stay valid through static destruction.
    static auto* s_table = new std::unordered_map<std::string, std::unique_ptr<UniqueString>>();
    static std::mutex s_mutex;
    std::lock_guard<std::mutex> lock(s_mutex);
    auto it = s_table->find(text);
    if (it != s_table->end()) return it->second.get();
    if (!create) return nullptr;
    // The table holds pointers, so a rehash does not move the strings already handed out.
    return s_table->emplace(text, std::make_unique<UniqueString>(text)).first->second.get();
}

}  // namespace kest
