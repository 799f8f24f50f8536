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

kest::IGenericType* FindRecordElement(kest::IDocument* document) {
    for (kest::IElement* element : document->GetAllElements()) {
        auto* type = kest::ObjectCast<kest::IGenericType>(element);
        const kest::IElementBasicInformation* info = type ? type->GetBasicInformation() : nullptr;
        if (info && info->GetName() == kRecordElementName) return type;
    }
    return nullptr;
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
    const kest::IGenericType* element = document ? FindRecordElement(document) : nullptr;
    const kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    const kest::OwnerPtr<kest::IParameter> record = parameters ? parameters->GetParameterByUid(RecordUid()) : nullptr;
    return record ? ParseBuildValues(kest::ToUtf8(record->GetValueAsString())) : BuildValues{};
}

bool SaveBuildRecord(kest::IDocument* document, const BuildValues& values) {
    if (!document) return false;
    const std::wstring text = kest::FromUtf8(FormatBuildValues(values));
    kest::IGenericType* element = FindRecordElement(document);
    if (!element) element = kest::IGenericType::Create(document, kRecordElementName);
    kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    if (!parameters) return false;
    kest::OwnerPtr<kest::IParameter> record = parameters->GetParameterByUid(RecordUid());
    if (record && record->GetValueAsString() == text) return true;
    if (!record)
        record = kest::IParameter::CreateParameter(document, kest::ParameterStorageType::String,
                                                   kest::ParameterAttributes(false, false, false), RecordUid(),
                                                   kest::ParameterProcessType::GeneralParameter);
    if (!record || !record->SetValueAsString(text)) return false;
    return parameters->SetParameter(record.get(), true);
}

}  // namespace qimsheet
