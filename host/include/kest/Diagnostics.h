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

// Told of every warning shown while it is installed.
class KEST_API IDebugWarningObserver {
public:
    virtual ~IDebugWarningObserver();
    virtual void OnWarning(const DebugWarning& warning) = 0;
};

// Passes every warning to the installed observers and prints it when echo is
// on. It keeps none of them.
class KEST_API DebugMessageMgr {
public:
    static DebugMessageMgr* GetDebugMessageMgr();

    void ShowDebugWarn(const char* file, int line, const char* function, const std::wstring& message,
                       const std::wstring& tag, const std::wstring& date);
    void SetEcho(bool echo) { m_echo = echo; }

    // The observer is not owned; remove it before it dies.
    void AddObserver(IDebugWarningObserver* observer);
    void RemoveObserver(IDebugWarningObserver* observer);

private:
    std::vector<IDebugWarningObserver*> m_observers;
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

// Told of every assertion of both paths while it is installed; nothing else
// keeps them.
class KEST_API IAssertObserver {
public:
    virtual ~IAssertObserver();
    virtual void OnAssert(const AssertRecord& record) = 0;
};

// The observer is not owned; remove it before it dies.
KEST_API void AddAssertObserver(IAssertObserver* observer);
KEST_API void RemoveAssertObserver(IAssertObserver* observer);

// UTF-8 and wide text for output.
KEST_API std::string ToUtf8(const std::wstring& text);
KEST_API std::wstring FromUtf8(const std::string& text);

}  // namespace kest
