#include "graphics/FontNames.h"

#include <mutex>
#include <unordered_set>

namespace kest {

const std::wstring& SharedFontName(const std::wstring& font) {
    static const std::wstring s_none;
    if (font.empty()) return s_none;
    // Texts made one after another mostly share their font: threads drawing at once then take no lock.
    thread_local const std::wstring* t_last = nullptr;
    if (t_last && *t_last == font) return *t_last;
    static std::mutex s_lock;
    static std::unordered_set<std::wstring> s_names;
    const std::lock_guard<std::mutex> hold(s_lock);
    t_last = &*s_names.insert(font).first;
    return *t_last;
}

}  // namespace kest
