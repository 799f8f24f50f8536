/*
 * Turns an element's parameter overrides and its status into held objects for storage, and puts
 * them back by slot name. Each List function appends to the caller's list and does nothing for a
 * null source. Each Restore function first answers UnknownSlot for a slot that is not its own, so
 * a caller can offer the same slot to another handler, and WrongKind when the slot fits but the
 * content does not.
 */
#include "parameters/ParameterOverrideStorage.h"

#include "files/HostObjects.h"
#include "kest/ElementParameters.h"
#include "kest/ElementStatus.h"
#include "kest/NdbObject.h"
#include "kest/OwnerCast.h"

namespace kest {

namespace {

const std::string kOverridePrefix = "ParameterOverride:";
const std::string kStatusSlot = "Component:Status";
const char* const kStatusKind = "kest::IElementStatus";

const HostSchema<IElementStatus>& StatusSchema() {
    static const HostSchema<IElementStatus> s_schema =
        HostSchema<IElementStatus>(kStatusKind)
            .Access<bool>(
                "IsVisible", [](const IElementStatus& s) { return s.IsVisible(); },
                [](IElementStatus& s, const bool& visible) { s.SetIsVisible(visible); });
    return s_schema;
}

struct StatusKind {
    // Registration happens while s_statusKind is constructed, during static initialization.
    // StatusSchema() builds its schema on first use, so it is ready here whatever the order.
    StatusKind() { HostObjectKinds::Get().Register(StatusSchema()); }
};
const StatusKind s_statusKind;

}  // namespace

// An override of a class without schema cannot be stored and is left out.
void ListParameterOverrides(const IElementParameters* parameters, HeldObjects& held) {
    if (!parameters) return;
    int index = 0;
    // The index advances just for overrides that are stored, so the slots have no gaps: if the
    // second of three has no schema, the others get 0 and 1.
    for (const IParameterOverride* o : parameters->GetIndividualParameterOverrides()) {
        const NdbObject* object = ObjectCast<NdbObject>(o);
        if (object && object->GetClassSchema())
            held.push_back({kOverridePrefix + std::to_string(index++), object, {}, {}});
    }
}

RestoreResult RestoreParameterOverride(IElementParameters* parameters, const std::string& slot,
                                       OwnerPtr<NdbObject>& object) {
    // The number after the prefix is not read, so the order of the restored overrides follows the
    // order of the calls.
    if (!parameters || slot.compare(0, kOverridePrefix.size(), kOverridePrefix) != 0) return RestoreResult::UnknownSlot;
    OwnerPtr<IParameterOverride> parameterOverride = OwnerCast<IParameterOverride>(object);
    if (!parameterOverride) return RestoreResult::WrongKind;
    return parameters->AddIndividualParameterOverride(std::move(parameterOverride)) ? RestoreResult::Restored
                                                                                    : RestoreResult::WrongKind;
}

void ListElementStatus(const IElementStatus* status, HeldObjects& held) {
    // A visible status writes nothing, so a missing slot stands for visible.
    if (!status || status->IsVisible()) return;
    HeldObject object{kStatusSlot, nullptr, kStatusKind, {}};
    StatusSchema().Save(*status, object.HostValues);
    held.push_back(std::move(object));
}

RestoreResult RestoreElementStatus(IElementStatus* status, const std::string& slot, const std::string& kind,
                                   const NdbObjectMemoryModelGroupNode& values) {
    if (!status || slot != kStatusSlot) return RestoreResult::UnknownSlot;
    // kind is a std::string, so this compares text, unlike the pointer comparison in QueryObject.
    if (kind != kStatusKind) return RestoreResult::WrongKind;
    StatusSchema().Load(*status, values);
    return RestoreResult::Restored;
}

}  // namespace kest
