/*
 * Gives three persisted probe classes their class ids, property lists and interfaces, and lets a
 * component kind of the tests' own answer type queries. The ids differ only in their last digit,
 * so a further class needs one not yet used here.
 */
#include "StoredProbe.h"

namespace qimtest {

QIM_PERSISTED_CLASS_DEFINE(qimtest, StoredProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131211",
                           QIMTEST_STORED_PROBE_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

QIM_PERSISTED_CLASS_DEFINE(qimtest, UnregisteredProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131212",
                           QIMTEST_UNREGISTERED_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

const char* IProbeComponent::ClassType() {
    // The name is looked up on the first call only; later calls return the same pointer.
    static const char* const s_kind = kest::UniqueString::Find("qimtest::IProbeComponent", true)->c_str();
    return s_kind;
}
void* IProbeComponent::QueryObject(const char* kind) const {
    return KEST_QUERY_SELF_THEN(IProbeComponent, kest::IElementComponent, kind);
}

QIM_PERSISTED_CLASS_DEFINE(qimtest, ComponentProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131213",
                           QIMTEST_COMPONENT_PROBE_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(IProbeComponent, kest::IElementComponent, kest::INoElementIdDbObject,
                                    kest::IDbObject))

}  // namespace qimtest
