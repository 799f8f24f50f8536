#include "foundation/SharedText.h"

#include <mutex>
#include <unordered_set>

namespace kest {

const std::wstring& SharedText(const std::wstring& text) {
    static const std::wstring s_none;
    if (text.empty()) return s_none;
    // Objects read one after another mostly hold the same text: threads reading at once then take no lock.
    thread_local const std::wstring* t_last = nullptr;
    if (t_last && *t_last == text) return *t_last;
    static std::mutex s_lock;
    static std::unordered_set<std::wstring> s_texts;
    const std::lock_guard<std::mutex> hold(s_lock);
    t_last = &*s_texts.insert(text).first;
    return *t_last;
}

}  // namespace kest
