#pragma once
#include <map>
#include <string>
#include <vector>

#include "kest/KestApi.h"

namespace kest {

// Translates a module's texts through the tables the application loaded.
class KEST_API TranslatorManager {
public:
    static TranslatorManager* Get();

    // The translation of `text` in the table of `module`; the text itself
    // when the module has no table or the table no entry.
    std::wstring Translate(const std::string& module, const std::wstring& text);

    // Replaces the module's table.
    void LoadTable(const std::string& module, std::map<std::wstring, std::wstring> table);
    void UnloadTable(const std::string& module);

    struct Request {
        std::string Module;
        std::wstring Text;
    };
    // Every Translate call while recording is on, in order, for finding the
    // texts a table has to cover.
    void SetRecording(bool recording) { m_recording = recording; }
    const std::vector<Request>& GetRequests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

private:
    std::map<std::string, std::map<std::wstring, std::wstring>> m_tables;
    std::vector<Request> m_requests;
    bool m_recording = false;
};

}  // namespace kest
