#pragma once
#include <string>

#include "kest/KestApi.h"

namespace kest {

// Interned text: one object per distinct text for the life of the process, so
// that a text's identity can be compared by pointer.
class KEST_API UniqueString {
public:
    // The one instance for `text`; null when it does not exist and `create` is false.
    static const UniqueString* Find(const std::string& text, bool create);

    const std::string& GetContent() const { return m_content; }
    const char* c_str() const { return m_content.c_str(); }

    explicit UniqueString(std::string content) : m_content(std::move(content)) {}
    UniqueString(const UniqueString&) = delete;
    UniqueString& operator=(const UniqueString&) = delete;

private:
    std::string m_content;
};

}  // namespace kest
