/*
 * Supplies the definitions that go with the in-class declarations of the four test classes, one
 * macro call per class. Each call names a namespace, a class, an id, a property list and the
 * class's two direct bases.
 */
#include "ProbeClasses.h"

namespace qimtest {

// The property list must be the same one the class body passes to QIM_PERSISTED_CLASS, so that
// both expand over the same members. The four ids here differ only in their last digit, 1 to 4, so
// a definition copied from this one needs its own.
QIM_PERSISTED_CLASS_DEFINE(qimtest, Probe, "0F0E0D0C - 0B0A - 4909 - 8807 - 060504030201", QIMTEST_PROBE_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

QIM_PERSISTED_CLASS_DEFINE(qimtest, WeakProbe, "0F0E0D0C - 0B0A - 4909 - 8807 - 060504030203", QIMTEST_WEAK_OWNER,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

QIM_PERSISTED_CLASS_DEFINE(qimtest, RawOwnerProbe, "0F0E0D0C - 0B0A - 4909 - 8807 - 060504030204", QIMTEST_RAW_OWNER,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

// The declared namespace is wrong on purpose.
QIM_PERSISTED_CLASS_DEFINE(qim, Misnamed, "0F0E0D0C - 0B0A - 4909 - 8807 - 060504030202",
                           QIMTEST_BAD_POINTER_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

}  // namespace qimtest
