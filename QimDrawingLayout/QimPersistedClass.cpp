/*
 * Supports the module's persisted classes with checks on how they are declared, with shared names
 * and ids, and with access from an object to its owner element, document and regenerator. The two
 * checks stay silent when the declaration is right and otherwise report through RaiseAssertion.
 */
#include "QimPersistedClass.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/Element.h"

namespace qim::persisted {

std::string RuntimeClassName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with free, not
    // delete. If demangling fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // CheckDeclaredName puts the same prefix on the declared name, so both sides read, for
    // example, "class qim::ViewportTitle".
    return std::string("class ") + (status == 0 && demangled ? demangled.get() : type.name());
}

void RaiseAssertion(const char* text, const char* file, int line, const char* function) {
    if (kest::IsAssertEnabled())
        kest::AssertHelper::GetInstance()->Assert(text, file, line);
    else
        kest::DumpAssertToLog(text, file, line, function);
}

void CheckDeclaredName(const std::type_info& type, const char* qualifiedName, const char* file, int line,
                       const char* function) {
    if (RuntimeClassName(type) == std::string("class ") + qualifiedName) return;
    const std::string text = std::string("!\"Please declare \"\"") + qualifiedName + "\"\" with full namespace\"";
    RaiseAssertion(text.c_str(), file, line, function);
}

void CheckNotRawPointer(int schemaType, const char* file, int line, const char* qualifiedClass, const char* property) {
    if (schemaType != kest::NST_RawPointer) return;
    // Class "qim::ViewportTitle" and property "Name" give "qim::ViewportTitle::AddNdbNameProperty"
    // as the reported function.
    const std::string function = std::string(qualifiedClass) + "::AddNdb" + property + "Property";
    RaiseAssertion("!\"Raw pointer as property who supports archive must be only kest::IDocument* or IElement*\"", file,
                   line, function.c_str());
}

const char* InternClassType(const char* qualifiedName) {
    return kest::UniqueString::Find(qualifiedName, true)->c_str();
}

const kest::Guid& ModuleGuid() {
    static const kest::Guid s_guid = kest::GuidUtils::FromString("{F12F54AB-7FE2-461B-8210-88CCA1C7E7A0}");
    return s_guid;
}

const char* ModuleName() { return "QimDrawingLayout"; }

kest::ElementId OwnerElementId(const kest::IElement* owner) {
    // An object that is not attached to an element has no owner and gets the invalid id.
    return owner ? owner->GetElementId() : kest::ElementId::InvalidID;
}

kest::IDocument* OwnerDocument(const kest::IElement* owner) { return owner ? owner->GetDocument() : nullptr; }

namespace {
kest::IRegenerator* RegeneratorOf(const kest::IElement* owner) {
    kest::IDocument* document = OwnerDocument(owner);
    return document ? document->GetRegenerator() : nullptr;
}
}  // namespace

void ValidateDataUse(const kest::IElement* owner, const kest::RegenDataId& id) {
    // Does nothing when the owner, its document or the regenerator is missing, so an object can be
    // used before it is attached.
    if (kest::IRegenerator* regenerator = RegeneratorOf(owner)) regenerator->ValidateDataUse(id, false);
}

void MarkData(const kest::IElement* owner, const kest::RegenDataId& id) {
    if (kest::IRegenerator* regenerator = RegeneratorOf(owner)) regenerator->MarkRegenDataId(id);
}

}  // namespace qim::persisted
