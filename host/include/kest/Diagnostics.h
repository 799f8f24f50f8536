#pragma once
#include <string>
#include <vector>

#include "kest/KestApi.h"

namespace kest {

struct DebugWarning {
    std::string File;
    int Line = 0;
    std::string Function;  // qualified name, "qim::ViewportTitle::GetTitleType"
    std::wstring Message;
    std::wstring Tag;
    std::wstring Date;
};

// Keeps every warning shown so far; prints them when echo is on.
class KEST_API DebugMessageMgr {
public:
    static DebugMessageMgr* GetDebugMessageMgr();

    void ShowDebugWarn(const char* file, int line, const char* function, const std::wstring& message,
                       const std::wstring& tag, const std::wstring& date);
    const std::vector<DebugWarning>& GetWarnings() const { return m_warnings; }
    bool HasWarning(const std::wstring& message) const;
    void Clear() { m_warnings.clear(); }
    void SetEcho(bool echo) { m_echo = echo; }

private:
    std::vector<DebugWarning> m_warnings;
    bool m_echo = false;
};

// Reduces a compiler's decorated function signature to its qualified name:
// "bool qim::A::F(int) const" gives "qim::A::F".
KEST_API std::string QualifiedFunctionName(const char* prettyFunction);

struct AssertRecord {
    std::string Text;
    std::string File;
    int Line = 0;
    std::string Function;  // only for log entries
    bool Logged = false;   // true for DumpAssertToLog, false for AssertHelper
};

KEST_API bool IsAssertEnabled();
KEST_API void SetAssertEnabled(bool enabled);
KEST_API void DumpAssertToLog(const char* text, const char* file, int line, const char* function);

class KEST_API AssertHelper {
public:
    static AssertHelper* GetInstance();
    void Assert(const char* text, const char* file, int line);
};

// What both assertion paths recorded, in order.
KEST_API std::vector<AssertRecord>& AssertJournal();

// UTF-8 and wide text for output.
KEST_API std::string ToUtf8(const std::wstring& text);
KEST_API std::wstring FromUtf8(const std::string& text);

}  // namespace kest
