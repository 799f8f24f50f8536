/*
 * Looks texts up in one table per module and gives back the text itself when the module or entry
 * is missing. Loading a table replaces the module's earlier one whole.
 */
#include "kest/Translator.h"

namespace kest {

TranslatorManager* TranslatorManager::Get() {
    static TranslatorManager s_manager;
    return &s_manager;
}

std::wstring TranslatorManager::Translate(const std::string& module, const std::wstring& text) {
    // Recorded before the lookup, so untranslated and repeated texts are listed too.
    if (m_recording) m_requests.push_back({module, text});
    auto table = m_tables.find(module);
    if (table == m_tables.end()) return text;
    auto entry = table->second.find(text);
    return entry == table->second.end() ? text : entry->second;
}

void TranslatorManager::LoadTable(const std::string& module, std::map<std::wstring, std::wstring> table) {
    m_tables[module] = std::move(table);
}

void TranslatorManager::UnloadTable(const std::string& module) { m_tables.erase(module); }

}  // namespace kest
