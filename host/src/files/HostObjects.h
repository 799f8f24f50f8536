#pragma once
// Host objects in a document file: objects of the host's own classes (sheets,
// viewports, text styles, graphics nodes, element components) are stored in
// an element's object slots by their kind, as named, typed values.
#include <functional>
#include <string>
#include <unordered_map>

#include "files/ElementStorage.h"
#include "files/HostValues.h"
#include "kest/ExternalObject.h"
#include "kest/GraphicsNode.h"
#include "kest/NdbValue.h"
#include "kest/OwnerPtr.h"

namespace kest {

using HostValues = NdbObjectMemoryModelGroupNode;

// The layout version written for every host object.
inline constexpr int kHostObjectVersion = 1;

// The host object kinds a file can hold, each with the values of a fresh
// object: the template its rows are read by (as for host values).
class HostObjectKinds {
public:
    using Template = std::function<HostValues()>;
    static HostObjectKinds& Get();
    void Register(const std::string& kind, Template makeTemplate);
    // The template of the kind, or null for a kind this host does not know.
    const HostValues* Find(const std::string& kind);

private:
    std::unordered_map<std::string, Template> m_makers;
    std::unordered_map<std::string, HostValues> m_templates;
};

// How host objects of one interface are stored, by kind (the object's
// ObjectKind()): its values, and an object made from values.
template <class Base>
class HostObjectCodecs {
public:
    using Save = void (*)(const Base& object, HostValues& values);
    using Make = OwnerPtr<Base> (*)(const HostValues& values);
    struct Codec {
        Save SaveValues = nullptr;
        Make MakeObject = nullptr;
    };
    static HostObjectCodecs& Get();
    void Register(const std::string& kind, Codec codec) { m_codecs[kind] = codec; }
    const Codec* Find(const std::string& kind) const {
        auto it = m_codecs.find(kind);
        return it == m_codecs.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Codec> m_codecs;
};
extern template class HostObjectCodecs<IExternalObject>;
extern template class HostObjectCodecs<IGraphicsNode>;

// Registers a kind with its codec and the template from a fresh object.
template <class Base>
struct HostObjectRegistration {
    HostObjectRegistration(const char* kind, typename HostObjectCodecs<Base>::Save save,
                           typename HostObjectCodecs<Base>::Make make) {
        HostObjectCodecs<Base>::Get().Register(kind, {save, make});
        HostObjectKinds::Get().Register(kind, [save, make] {
            HostValues values;
            if (OwnerPtr<Base> fresh = make(HostValues())) save(*fresh, values);
            return values;
        });
    }
};

// A value taken by name, or `fallback` when absent.
template <class T>
T HostValueOr(const HostValues& values, const char* name, T fallback) {
    TakeHostValue(values, name, fallback);
    return fallback;
}

}  // namespace kest
