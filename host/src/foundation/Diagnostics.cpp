/*
 * Passes warnings and asserts on to registered observers, and holds the UTF-8 conversions and the
 * function name parsing beside them. A warning is echoed to std::cerr if m_echo is set and then
 * told to the observers; an assert takes a similar path through TellAssert, with a list of its
 * own. Observers are kept as bare pointers and their base destructors do not unregister them, so
 * each has to be removed before it is destroyed.
 */
#include "kest/Diagnostics.h"

#include <algorithm>
#include <iostream>
#include <mutex>

namespace kest {

DebugMessageMgr* DebugMessageMgr::GetDebugMessageMgr() {
    static DebugMessageMgr s_mgr;
    return &s_mgr;
}

namespace {
template <typename T>
void AddOnce(std::vector<T*>& observers, T* observer) {
    // Null and already listed observers are ignored, so an observer added twice is told once and a
    // single Remove is enough.
    if (!observer || std::find(observers.begin(), observers.end(), observer) != observers.end()) return;
    observers.push_back(observer);
}

template <typename T>
void Remove(std::vector<T*>& observers, T* observer) {
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}
}  // namespace

IDebugWarningObserver::~IDebugWarningObserver() = default;

// Warnings may come from several threads drawing one document: one at a time.
void DebugMessageMgr::ShowDebugWarn(const char* file, int line, const char* function, const std::wstring& message,
                                    const std::wstring& tag, const std::wstring& date) {
    // Recursive, because an observer may itself raise a warning from OnWarning on the same thread;
    // a plain mutex would deadlock there.
    static std::recursive_mutex s_showing;
    std::lock_guard<std::recursive_mutex> lock(s_showing);
    if (m_echo)
        std::cerr << "warning: " << ToUtf8(message) << " (" << (function ? function : "") << ", " << (file ? file : "")
                  << ":" << line << ")\n";
    if (m_observers.empty()) return;
    const DebugWarning warning{file ? file : "", line, function ? function : "", message, tag, date};
    // A copy, so that an observer may remove itself while it is told.
    const std::vector<IDebugWarningObserver*> observers = m_observers;
    for (IDebugWarningObserver* observer : observers) observer->OnWarning(warning);
}

void DebugMessageMgr::AddObserver(IDebugWarningObserver* observer) { AddOnce(m_observers, observer); }

void DebugMessageMgr::RemoveObserver(IDebugWarningObserver* observer) { Remove(m_observers, observer); }

// Cuts the text at the parameter list, then keeps what follows the last space outside template
// brackets. "void kest::A<int (*)(int)>::Run(int)" is cut before the final "(int)", since the
// earlier parentheses lie at depth 1, and then loses "void ", which leaves "kest::A<int
// (*)(int)>::Run".
std::string QualifiedFunctionName(const char* prettyFunction) {
    if (!prettyFunction) return {};
    const std::string text(prettyFunction);
    // The parameter list starts at the first '(' outside template brackets.
    int depth = 0;
    // Text without a parameter list is kept to its end.
    size_t open = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<')
            ++depth;
        else if (text[i] == '>')
            --depth;
        else if (text[i] == '(' && depth == 0) {
            open = i;
            break;
        }
    }
    const std::string head = text.substr(0, open);
    depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '<')
            ++depth;
        else if (head[i] == '>')
            --depth;
        else if (head[i] == ' ' && depth == 0)
            start = i + 1;
    }
    // Some compilers write the star of a returned pointer against the name: "Foo *kest::Bar()"
    // gives "*kest::Bar" here, and the loop below strips the star.
    std::string name = head.substr(start);
    while (!name.empty() && (name[0] == '*' || name[0] == '&')) name.erase(0, 1);
    return name;
}

namespace {
bool g_assertEnabled = false;

// A function's static is built on first call, so observers can be added while other files' globals
// are still being initialized.
std::vector<IAssertObserver*>& AssertObservers() {
    static std::vector<IAssertObserver*> s_observers;
    return s_observers;
}

void TellAssert(const char* text, const char* file, int line, const char* function, bool logged) {
    if (AssertObservers().empty()) return;
    const AssertRecord record{text ? text : "", file ? file : "", line, function ? function : "", logged};
    // Iterates over a copy, so that an observer may add or remove itself in OnAssert without
    // invalidating the loop.
    const std::vector<IAssertObserver*> observers = AssertObservers();
    for (IAssertObserver* observer : observers) observer->OnAssert(record);
}
}  // namespace

// The flag is only stored here: DumpAssertToLog and AssertHelper::Assert report whatever its
// value.
bool IsAssertEnabled() { return g_assertEnabled; }
void SetAssertEnabled(bool enabled) { g_assertEnabled = enabled; }

IAssertObserver::~IAssertObserver() = default;

void AddAssertObserver(IAssertObserver* observer) { AddOnce(AssertObservers(), observer); }

void RemoveAssertObserver(IAssertObserver* observer) { Remove(AssertObservers(), observer); }

void DumpAssertToLog(const char* text, const char* file, int line, const char* function) {
    TellAssert(text, file, line, function, true);
}

AssertHelper* AssertHelper::GetInstance() {
    static AssertHelper s_helper;
    return &s_helper;
}

// Unlike DumpAssertToLog, this also prints to std::cerr, even when nobody observes; observers get
// an empty function name and `logged` false.
void AssertHelper::Assert(const char* text, const char* file, int line) {
    TellAssert(text, file, line, nullptr, false);
    std::cerr << "assertion: " << (text ? text : "") << " (" << (file ? file : "") << ":" << line << ")\n";
}

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A
        // continuation byte in lead position, or 0xF8 and above, gives -1.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // For a longer sequence this catches one cut off by the end of the text: E2 82 alone has i
        // + extra = 2, which is not below the size 2. For a single byte the added 1 keeps the test
        // false.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes.
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        out += ok ? static_cast<wchar_t>(c) : L'\xFFFD';
        // After a broken sequence only its first byte is skipped, so what follows is still read:
        // E2 41 42 gives U+FFFD, then "AB".
        i += ok ? extra + 1 : 1;
    }
    return out;
}

}  // namespace kest
