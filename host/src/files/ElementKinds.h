#pragma once
// Element kinds by name, each with the factory of an empty element for a file being read.
#include <string>
#include <unordered_map>

#include "kest/Element.h"
#include "kest/OwnerPtr.h"

namespace kest {

// Element kinds by name (the kind's class-type string, "kest::IGenericType"),
// each with the factory that makes an empty element of the kind for a file
// being read. A kind registers itself with one ElementKindRegistration.
class ElementKinds {
public:
    using Factory = OwnerPtr<IElement> (*)(IDocument* document, ElementId id);
    static ElementKinds& Get();
    void Register(const std::string& kind, Factory factory);
    Factory Find(const std::string& kind) const;

private:
    std::unordered_map<std::string, Factory> m_factories;
};

template <class Element>
struct ElementKindRegistration {
    explicit ElementKindRegistration(const char* kind) { ElementKinds::Get().Register(kind, &Make); }
    static OwnerPtr<IElement> Make(IDocument* document, ElementId id) {
        return OwnerPtr<IElement>(new Element(document, id));
    }
};

}  // namespace kest
