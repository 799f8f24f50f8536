#include "BuildRecord.h"

#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/Parameter.h"

namespace qimsheet {

namespace {

const wchar_t* const kRecordElementName = L"qim-sheet build record";

const kest::UniIdentity& RecordUid() {
    static const kest::UniIdentity s_uid = kest::UniIdentity::Create(
        kest::GuidUtils::FromString("{6F1D2C7A-3B84-4E59-9A0C-52B7E1D4A8F3}"), "QimSheetBuildRecord");
    return s_uid;
}

// A record element's name: the document's record, then one per sheet, so
// that no stored text grows with the size of the set.
std::wstring RecordName(const std::string& group) {
    return group.empty() ? kRecordElementName : std::wstring(kRecordElementName) + L" " + kest::FromUtf8(group);
}

// "sheet/<number>" for a sheet's values, else "" (the project, types, styles).
std::string GroupOf(const std::string& key) {
    if (key.rfind("sheet/", 0) != 0) return std::string();
    const size_t end = key.find('/', 6);
    return end == std::string::npos ? std::string() : key.substr(0, end);
}

bool IsRecordName(const std::wstring& name) {
    const std::wstring prefix = kRecordElementName;
    return name.compare(0, prefix.size(), prefix) == 0 && (name.size() == prefix.size() || name[prefix.size()] == L' ');
}

// The record elements by name, found in one pass over the document.
std::map<std::wstring, kest::IGenericType*> FindRecordElements(kest::IDocument* document) {
    std::map<std::wstring, kest::IGenericType*> found;
    for (kest::IElement* element : document->GetAllElements()) {
        auto* type = kest::ObjectCast<kest::IGenericType>(element);
        const kest::IElementBasicInformation* info = type ? type->GetBasicInformation() : nullptr;
        if (info && IsRecordName(info->GetName())) found.emplace(info->GetName(), type);
    }
    return found;
}

std::wstring RecordText(const kest::IGenericType* element) {
    const kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    const kest::OwnerPtr<kest::IParameter> record = parameters ? parameters->GetParameterByUid(RecordUid()) : nullptr;
    return record ? record->GetValueAsString() : std::wstring();
}

bool SaveRecordText(kest::IDocument* document, kest::IGenericType* element, const std::wstring& name,
                    const std::wstring& text) {
    if (element && RecordText(element) == text) return true;
    if (!element && text.empty()) return true;
    if (!element) element = kest::IGenericType::Create(document, name);
    kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    if (!parameters) return false;
    kest::OwnerPtr<kest::IParameter> record = parameters->GetParameterByUid(RecordUid());
    if (!record)
        record = kest::IParameter::CreateParameter(document, kest::ParameterStorageType::String,
                                                   kest::ParameterAttributes(false, false, false), RecordUid(),
                                                   kest::ParameterProcessType::GeneralParameter);
    if (!record || !record->SetValueAsString(text)) return false;
    return parameters->SetParameter(record.get(), true);
}

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

}  // namespace

std::string FormatBuildValues(const BuildValues& values) {
    std::string text;
    for (const auto& [key, value] : values) text += Escape(key) + "\t" + Escape(value) + "\n";
    return text;
}

BuildValues ParseBuildValues(const std::string& text) {
    BuildValues values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) values[Unescape(line.substr(0, tab))] = Unescape(line.substr(tab + 1));
        start = end + 1;
    }
    return values;
}

BuildValues LoadBuildRecord(kest::IDocument* document) {
    if (!document) return BuildValues{};
    BuildValues values;
    for (const auto& [name, element] : FindRecordElements(document))
        values.merge(ParseBuildValues(kest::ToUtf8(RecordText(element))));
    return values;
}

bool SaveBuildRecord(kest::IDocument* document, const BuildValues& values) {
    if (!document) return false;
    std::map<std::string, BuildValues> groups{{std::string(), BuildValues{}}};
    for (const auto& [key, value] : values) groups[GroupOf(key)].emplace(key, value);
    std::map<std::wstring, kest::IGenericType*> elements = FindRecordElements(document);
    for (const auto& [group, groupValues] : groups) {
        const std::wstring name = RecordName(group);
        const auto found = elements.find(name);
        kest::IGenericType* element = found == elements.end() ? nullptr : found->second;
        if (found != elements.end()) elements.erase(found);
        if (!SaveRecordText(document, element, name, kest::FromUtf8(FormatBuildValues(groupValues)))) return false;
    }
    // Sheets the description no longer names keep no values.
    for (const auto& [name, element] : elements)
        if (!SaveRecordText(document, element, name, std::wstring())) return false;
    return true;
}

}  // namespace qimsheet
