/*
 * Provides the shared registries through which stored kinds find their schemas and codecs, and
 * builds the schema for the data common to elements. Registrations fill the registries through
 * Get, which creates each one on first use, so they may run during static initialization. Lookups
 * by kind then read them.
 */
#include "files/HostObjects.h"

namespace kest {

HostObjectKinds& HostObjectKinds::Get() {
    static HostObjectKinds s_kinds;
    return s_kinds;
}

template <class Base>
HostObjectCodecs<Base>& HostObjectCodecs<Base>::Get() {
    static HostObjectCodecs s_codecs;
    return s_codecs;
}

// Get is defined only in this file, so another Base needs its own line here and an extern
// declaration in the header, or it will not link.
template class HostObjectCodecs<IExternalObject>;
template class HostObjectCodecs<IGraphicsNode>;

ElementDataSchemas& ElementDataSchemas::Get() {
    static ElementDataSchemas s_schemas;
    return s_schemas;
}

const HostClassSchema& ElementDataSchemas::Find(const std::string& kind) const {
    auto it = m_schemas.find(kind);
    // A kind without a schema of its own is no error: it is stored with the basic fields alone.
    return it == m_schemas.end() ? BasicElementData() : *it->second;
}

namespace {

// A basic-information field: stored only when the element has its basic information.
template <class V, class Get, class Set>
void AddBasic(HostSchema<IElement>& schema, const char* name, Get get, Set set) {
    schema.Access<V>(
        name,
        [get](const IElement& e) {
            const IElementBasicInformation* info = e.GetBasicInformation();
            // Without basic information there is no value to save, and on loading the stored value
            // is dropped silently.
            return info ? std::optional<V>(get(*info)) : std::nullopt;
        },
        [set](IElement& e, const V& value) {
            if (IElementBasicInformation* info = e.GetBasicInformation()) set(*info, value);
        });
}

HostSchema<IElement> MakeBasicElementData() {
    using Info = IElementBasicInformation;
    HostSchema<IElement> s("kest::IElement");
    AddBasic<std::wstring>(
        s, "Name", [](const Info& i) { return i.GetName(); }, [](Info& i, const std::wstring& v) { i.SetName(v); });
    AddBasic<UniIdentity>(
        s, "CategoryUid", [](const Info& i) { return i.GetCategoryUid(); },
        [](Info& i, const UniIdentity& v) { i.SetCategoryUid(v); });
    AddBasic<UniIdentity>(
        s, "ImplementationUid", [](const Info& i) { return i.GetImplementationUid(); },
        [](Info& i, const UniIdentity& v) { i.SetImplementationUid(v); });
    AddBasic<ElementId>(
        s, "TypeId", [](const Info& i) { return i.GetTypeId(); }, [](Info& i, const ElementId& v) { i.SetTypeId(v); });
    // This field sits on the element itself, so it does not depend on the basic information.
    s.Access<ElementId>(
        "HostElementId", [](const IElement& e) { return e.GetHostElementId(); },
        [](IElement& e, const ElementId& v) { e.SetHostElementId(v); });
    return s;
}

}  // namespace

const HostSchema<IElement>& BasicElementData() {
    // Built once and kept, since callers hold references to it.
    static const HostSchema<IElement> s_schema = MakeBasicElementData();
    return s_schema;
}

}  // namespace kest
