#pragma once
// States of the host that tests build on purpose: a document without one of
// its managers, factories that refuse or make incomplete elements.
#include <string>

#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/ParameterDefinition.h"

namespace qimtest {

// Remove the document's manager; its getter answers null afterwards.
void RemoveTextStyleManager(kest::IDocument* document);
void RemoveGraphicsStyleManager(kest::IDocument* document);
void RemoveDrawingLayoutManager(kest::IDocument* document);

// Type factories to install with kest::IGenericType::SetCreationFactory.
kest::IGenericType* RefuseType(kest::IDocument* document, const std::wstring& name);
// The host's type, with the component of kind `Component` removed.
template <class Component>
kest::IGenericType* TypeWithout(kest::IDocument* document, const std::wstring& name) {
    kest::IGenericType* type = kest::IGenericType::CreateByHost(document, name);
    if (type) type->SetComponent<Component>(nullptr);
    return type;
}

// Installs a factory for the life of the object and then puts back the one it replaced.
template <class Made>
class ScopedFactory {
public:
    explicit ScopedFactory(typename Made::Factory factory) : m_previous(Made::SetCreationFactory(factory)) {}
    ~ScopedFactory() { Made::SetCreationFactory(m_previous); }
    ScopedFactory(const ScopedFactory&) = delete;
    ScopedFactory& operator=(const ScopedFactory&) = delete;

private:
    typename Made::Factory m_previous;
};
using ScopedTypeFactory = ScopedFactory<kest::IGenericType>;
using ScopedDefinitionFactory = ScopedFactory<kest::IParameterDefinition>;

}  // namespace qimtest
