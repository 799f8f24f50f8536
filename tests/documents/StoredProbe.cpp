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

}  // namespace qimtest
