/*
 * Defines the persisted override's registration, its constructors and its destructor; the
 * overriding answers themselves stand inline in the header.
 */
#include "QimViewPortViewParameterCustomizedOverride.h"

namespace qim {

// Each QIM_FACE names one of the header's two direct bases, so a change to that base list has to
// be made here too.
QIM_PERSISTED_CLASS_DEFINE(qim, ViewPortViewParameterCustomizedOverride, "A17D12BB - A770 - 4BDE - BC6C - 1B492EC764F9",
                           QIM_VIEWPORT_VIEW_PARAMETER_OVERRIDE_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IParameterOverride, kest::IDbObject))

ViewPortViewParameterCustomizedOverride::ViewPortViewParameterCustomizedOverride() { InitializeObject(); }

ViewPortViewParameterCustomizedOverride::ViewPortViewParameterCustomizedOverride(const kest::UniIdentity& parameterUid)
    : ParameterUid(parameterUid) {}

ViewPortViewParameterCustomizedOverride::~ViewPortViewParameterCustomizedOverride() = default;

}  // namespace qim
