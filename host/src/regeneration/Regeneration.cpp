/*
 * Gives each pair of class and property name a process-wide number, stable until exit.
 */
#include "kest/Regeneration.h"

#include <map>
#include <mutex>

namespace kest {

int IRegeneratorDataIdCreator::CreateRegenDataId(const std::string& propertyName, const std::string& className) {
    static std::mutex s_mutex;
    static std::map<std::pair<std::string, std::string>, int> s_indices;
    std::lock_guard<std::mutex> lock(s_mutex);
    // The size before insertion is the new number, so numbering starts at 0.
    auto [it, inserted] =
        s_indices.emplace(std::make_pair(className, propertyName), static_cast<int>(s_indices.size()));
    return it->second;
}

}  // namespace kest
