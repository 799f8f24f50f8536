#include "ProbeClasses.h"

namespace qimtest {

QIM_PERSISTED_CLASS_DEFINE(qimtest, Probe, "0F0E0D0C - 0B0A - 4909 - 8807 - 060504030201")
QIM_PERSISTED_QUERY_OBJECT(Probe, kest::NdbObjectSchematic, kest::IExternalObject)
QIM_PERSISTED_PROPERTIES_DEFINE(Probe, QIMTEST_PROBE_PROPERTIES)

Probe::Probe() : Width(1.5), Kind(ProbeKind::A), Flag(true), Target(kest::ElementId::InvalidID), Preview(false) {
    pOwnerElement = nullptr;
    Document = nullptr;
}

// The declared namespace is wrong on purpose.
QIM_PERSISTED_CLASS_DEFINE(qim, Misnamed, "0F0E0D0C - 0B0A - 4909 - 8807 - 060504030202")
QIM_PERSISTED_QUERY_OBJECT(Misnamed, kest::NdbObjectSchematic, kest::IExternalObject)
QIM_PERSISTED_PROPERTIES_DEFINE(Misnamed, QIMTEST_BAD_POINTER_PROPERTIES)

}  // namespace qimtest
