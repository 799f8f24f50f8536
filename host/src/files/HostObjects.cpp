#include "files/HostObjects.h"

namespace kest {

HostObjectKinds& HostObjectKinds::Get() {
    static HostObjectKinds s_kinds;
    return s_kinds;
}

void HostObjectKinds::Register(const std::string& kind, Template makeTemplate) {
    m_makers[kind] = std::move(makeTemplate);
    m_templates.erase(kind);
}

const HostValues* HostObjectKinds::Find(const std::string& kind) {
    auto known = m_templates.find(kind);
    if (known != m_templates.end()) return &known->second;
    auto maker = m_makers.find(kind);
    if (maker == m_makers.end()) return nullptr;
    return &m_templates.emplace(kind, maker->second()).first->second;
}

template <class Base>
HostObjectCodecs<Base>& HostObjectCodecs<Base>::Get() {
    static HostObjectCodecs s_codecs;
    return s_codecs;
}

template class HostObjectCodecs<IExternalObject>;
template class HostObjectCodecs<IGraphicsNode>;

}  // namespace kest
