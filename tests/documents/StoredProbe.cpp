#include "StoredProbe.h"

namespace qimtest {

QIM_PERSISTED_CLASS_DEFINE(qimtest, StoredProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131211")
QIM_PERSISTED_QUERY_OBJECT(StoredProbe, kest::NdbObjectSchematic, kest::IExternalObject)
QIM_PERSISTED_PROPERTIES_DEFINE(StoredProbe, QIMTEST_STORED_PROBE_PROPERTIES)

StoredProbe::StoredProbe() : Width(1.5), Flag(true), Position(ProbePosition::Left), Target(kest::ElementId::InvalidID) {
    pOwnerElement = nullptr;
    Document = nullptr;
}

QIM_PERSISTED_CLASS_DEFINE(qimtest, UnregisteredProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131212")
QIM_PERSISTED_QUERY_OBJECT(UnregisteredProbe, kest::NdbObjectSchematic, kest::IExternalObject)
QIM_PERSISTED_PROPERTIES_DEFINE(UnregisteredProbe, QIMTEST_UNREGISTERED_PROPERTIES)

const char* IProbeComponent::ClassType() {
    static const char* const s_kind = kest::UniqueString::Find("qimtest::IProbeComponent", true)->c_str();
    return s_kind;
}
void* IProbeComponent::QueryObject(const char* kind) const {
    return KEST_QUERY_SELF_THEN(IProbeComponent, kest::IElementComponent, kind);
}

QIM_PERSISTED_CLASS_DEFINE(qimtest, ComponentProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131213")
QIM_PERSISTED_QUERY_OBJECT(ComponentProbe, kest::NdbObjectSchematic, IProbeComponent)
QIM_PERSISTED_PROPERTIES_DEFINE(ComponentProbe, QIMTEST_COMPONENT_PROBE_PROPERTIES)

}  // namespace qimtest
