#include "StoredProbe.h"

namespace qimtest {

QIM_PERSISTED_CLASS_DEFINE(qimtest, StoredProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131211",
                           QIMTEST_STORED_PROBE_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

QIM_PERSISTED_CLASS_DEFINE(qimtest, UnregisteredProbe, "1F1E1D1C - 1B1A - 4919 - 9817 - 161514131212",
                           QIMTEST_UNREGISTERED_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

}  // namespace qimtest
