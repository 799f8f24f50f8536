/*
 * Defines a persisted parameter override that remembers its parameter's UID and its owner element;
 * the file holds the class definition entry, the constructors and the destructor.
 */
#include "QimDrawingLayoutParameterCustomizedOverride.h"

namespace qim {

QIM_PERSISTED_CLASS_DEFINE(qim, DrawingLayoutParameterCustomizedOverride,
                           "82DBF269 - 4A22 - 4322 - 8556 - 163D86474E00",
                           QIM_DRAWING_LAYOUT_PARAMETER_OVERRIDE_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IParameterOverride, kest::IDbObject))

DrawingLayoutParameterCustomizedOverride::DrawingLayoutParameterCustomizedOverride() { InitializeObject(); }

// Unlike the frame's override, this one is given an owner. The pointer is stored without a null
// test.
DrawingLayoutParameterCustomizedOverride::DrawingLayoutParameterCustomizedOverride(
    const kest::UniIdentity& parameterUid, kest::IElement* owner)
    : ParameterUid(parameterUid), pOwnerElement(owner) {}

DrawingLayoutParameterCustomizedOverride::~DrawingLayoutParameterCustomizedOverride() = default;

}  // namespace qim
