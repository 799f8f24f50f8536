// The component kinds through which the host drags and snaps to an element.
#include "foundation/HostClassType.h"
#include "kest/ElementSnap.h"
#include "kest/ElementUiManipulator.h"
#include "kest/Geometry.h"

namespace kest {

IGeometry::~IGeometry() = default;

KEST_DEFINE_INTERFACE(IElementUiManipulatorComponent, "kest::IElementUiManipulatorComponent", IElementComponent)
KEST_DEFINE_INTERFACE(IElementSnapComponent, "kest::IElementSnapComponent", IElementComponent)

}  // namespace kest
