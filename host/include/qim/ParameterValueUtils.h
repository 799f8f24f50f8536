#pragma once
#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace kest {
class IDocument;
class IParameter;
}  // namespace kest

namespace qim {

// The preset values of a category that new elements of it start with: a
// preset type and parameter values, per category and preset slot. Kept in the
// document (saved and opened with it), parameters by definition uid.
class KEST_API ParameterValueUtils {
public:
    // The stored value of the parameter with the document's id `parameterId`,
    // as an element id; false when none is stored or it is no element id.
    static bool GetParameterValueAsElementId(kest::IDocument* document, const kest::UniIdentity& categoryUid, int slot,
                                             int parameterId, kest::ElementId& value);
    // Stores the parameter's value, replacing one of the same definition;
    // false without a document or for an invalid parameter.
    static bool SetPresetParameter(kest::IDocument* document, const kest::UniIdentity& categoryUid, int slot,
                                   const kest::IParameter* parameter);
    // The preset type; InvalidID when none was set.
    static kest::ElementId GetPresetType(kest::IDocument* document, const kest::UniIdentity& categoryUid, int slot);
    // False without a document.
    static bool SetPresetType(kest::IDocument* document, const kest::UniIdentity& categoryUid, int slot,
                              const kest::ElementId& typeId);
};

}  // namespace qim
