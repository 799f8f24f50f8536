#include "QimViewportTitleTypeUpgrade.h"

#include "QimDebugWarn.h"
#include "kest/NdbUpgrade.h"

namespace qim {

bool UpgradeViewportTitleTypeLayout_v2(const kest::NdbObjectMemoryModelGroupNode&,
                                       kest::NdbObjectMemoryModelGroupNode& newObject) {
    kest::NdbCustomUpgraderPropertySetter setter(newObject);
    QIM_CHECK_RETURN(setter.SetDouble("DistanceBetweenNameLine", 2.0),
                     L"设置CustomizedInternalObject版本2中属性dDistanceBetweenNameLine的新值失败", false);
    QIM_CHECK_RETURN(setter.SetDouble("DistanceBetweenLineLine", 1.2),
                     L"设置CustomizedInternalObject版本2中属性DistanceBetweenLineLine的新值失败", false);
    QIM_CHECK_RETURN(setter.SetDouble("DistanceBetweenNameRatio", 6.0),
                     L"设置CustomizedInternalObject版本2中属性DistanceBetweenNameRatio的新值失败", false);
    return true;
}

}  // namespace qim
