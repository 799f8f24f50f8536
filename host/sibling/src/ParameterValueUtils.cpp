/*
 * Keeps presets as generic elements inside the document, one per key, and finds them by scanning
 * the elements of a single category. The key is category, slot and parameter uid; a record with an
 * invalid parameter uid carries the preset type instead of a parameter value. Both setters fill a
 * record and pass it to one store routine, which overwrites the entry with that key or creates an
 * element for it, and the getters run the same search. The schema and the registration at
 * namespace scope describe the same record to the host, so a new field has to be added there too.
 */
#include "qim/ParameterValueUtils.h"

#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "kest/Document.h"
#include "kest/GenericElement.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"

namespace qim {

namespace {

// One stored preset: the preset type of a category's slot (no parameter uid)
// or one parameter value of it.
struct PresetRecord {
    // Category, slot and parameter uid form the key; the fields after them are the payload.
    kest::UniIdentity CategoryUid;
    int32_t Slot = 0;
    kest::UniIdentity ParameterUid;
    // A ParameterStorageType kept as a number. Preset type records leave it at 0, and their reader
    // does not look at it.
    int32_t StorageType = 0;
    std::wstring Text;
    // The type id in a preset type record, otherwise the parameter's value read as an element id,
    // which counts only when StorageType says ElementId.
    kest::ElementId Id = kest::ElementId::InvalidID;
};

// A preset is the external object of an element of its own category.
class ParameterPreset final : public kest::IExternalObject {
public:
    explicit ParameterPreset(const PresetRecord& record) : m_record(record) {}
    static const char* ClassType();
    const char* ObjectKind() const override { return ClassType(); }
    void* QueryObject(const char* kind) const override {
        return KEST_QUERY_SELF_THEN(ParameterPreset, kest::IExternalObject, kind);
    }

    const PresetRecord& GetRecord() const { return m_record; }
    // The change is recorded only once the preset sits in an element that has a document; before
    // that the record is simply replaced.
    void SetRecord(const PresetRecord& record) {
        m_record = record;
        if (m_owner && m_owner->GetDocument()) m_owner->GetDocument()->RecordElementChange(m_owner->GetElementId());
    }

    kest::Guid GetClassGuid() const override { return kest::GuidUtils::GetInvalid(); }
    const kest::ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const kest::ICloneBehavior* GetCloneBehavior() const override { return nullptr; }
    // The owner is a plain back pointer, not ownership. While it is null, SetRecord has no
    // document to report to.
    bool SetOwnerElement(kest::IElement* owner) override {
        m_owner = owner;
        return true;
    }
    kest::IElement* GetOwnerElement() override { return m_owner; }
    const kest::IElement* GetOwnerElement() const override { return m_owner; }
    // The stored Id stays as it was when the element it names goes away, so an id that is read
    // back does not prove that its element still exists.
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    // A preset value names an element without holding it.
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }

private:
    PresetRecord m_record;
    kest::IElement* m_owner = nullptr;
};

KEST_DEFINE_CLASS_TYPE(ParameterPreset, "qim::ParameterPreset")

const kest::HostSchema<PresetRecord>& PresetSchema() {
    using R = PresetRecord;
    static const kest::HostSchema<R> s_schema = kest::HostSchema<R>(ParameterPreset::ClassType())
                                                    .Member("CategoryUid", &R::CategoryUid)
                                                    .Member("Slot", &R::Slot)
                                                    .Member("ParameterUid", &R::ParameterUid)
                                                    .Member("StorageType", &R::StorageType)
                                                    .Member("Text", &R::Text)
                                                    .Member("Id", &R::Id);
    return s_schema;
}

// The cast is unchecked: the object must be a ParameterPreset, which holds because the schema is
// registered under that class type.
PresetRecord PresetData(const kest::IExternalObject& object) {
    return static_cast<const ParameterPreset&>(object).GetRecord();
}

kest::OwnerPtr<kest::IExternalObject> MakePreset(const PresetRecord& record) {
    return kest::OwnerPtr<kest::IExternalObject>(new ParameterPreset(record));
}

// Registers the kind during static initialisation. PresetSchema builds its static on first call,
// so the order of initialisation between source files does not matter for it.
const kest::HostObjectRegistration<kest::IExternalObject> s_presetKind(PresetSchema(), &PresetData, &MakePreset);

// FindPreset sees only elements filed under this uid, so a changed GUID would hide the presets a
// document already has.
const kest::UniIdentity& PresetCategory() {
    static const kest::UniIdentity s_category = kest::UniIdentity::Create(
        kest::GuidUtils::FromString("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0100}"), "ParameterPreset");
    return s_category;
}

// The stored preset of the slot for the parameter uid (the invalid uid: the preset type), or null.
ParameterPreset* FindPreset(kest::IDocument* document, const kest::UniIdentity& categoryUid, int slot,
                            const kest::UniIdentity& parameterUid) {
    // A linear scan in which the first match wins. Keys stay unique because StorePreset searches
    // here before it creates anything.
    for (kest::IElement* element : document->GetElementsByCategory(PresetCategory())) {
        auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
        auto* preset = generic ? kest::ObjectCast<ParameterPreset>(generic->GetExternalObject()) : nullptr;
        if (!preset) continue;
        const PresetRecord& record = preset->GetRecord();
        // Uids are compared by GUID, not by name. Two default-made parameter uids must match each
        // other here, since that is how the preset type is found.
        if (record.CategoryUid.HasSameGUID(categoryUid) && record.Slot == slot &&
            record.ParameterUid.HasSameGUID(parameterUid))
            return preset;
    }
    return nullptr;
}

// Update or insert: for one key the first call creates the element and later calls reuse it.
bool StorePreset(kest::IDocument* document, const PresetRecord& record) {
    if (ParameterPreset* preset = FindPreset(document, record.CategoryUid, record.Slot, record.ParameterUid)) {
        // The whole record is replaced, so no text or id of the former value survives, while the
        // element keeps its own id.
        preset->SetRecord(record);
        return true;
    }
    kest::IGenericElement* element = kest::IGenericElement::Create(document, L"ParameterPreset", PresetCategory());
    if (!element) return false;
    return element->SetExternalObject(kest::OwnerPtr<kest::IExternalObject>(new ParameterPreset(record)));
}

}  // namespace

// Turns the numeric parameter id into the definition's uid, because presets are keyed by uid. On
// false, `value` is left untouched.
bool ParameterValueUtils::GetParameterValueAsElementId(kest::IDocument* document, const kest::UniIdentity& categoryUid,
                                                       int slot, int parameterId, kest::ElementId& value) {
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(document);
    if (!library) return false;
    const kest::UniIdentity uid = library->GetParameterDefinitionUidById(parameterId);
    if (!uid.IsValid()) return false;
    const ParameterPreset* preset = FindPreset(document, categoryUid, slot, uid);
    // A preset stored with another storage type counts as not found, rather than yielding an id
    // that means nothing for it.
    if (!preset || preset->GetRecord().StorageType != static_cast<int32_t>(kest::ParameterStorageType::ElementId))
        return false;
    value = preset->GetRecord().Id;
    return true;
}

bool ParameterValueUtils::SetPresetParameter(kest::IDocument* document, const kest::UniIdentity& categoryUid, int slot,
                                             const kest::IParameter* parameter) {
    if (!document || !kest::IParameter::IsValidParameter(parameter)) return false;
    PresetRecord record;
    record.CategoryUid = categoryUid;
    record.Slot = slot;
    record.ParameterUid = parameter->GetParameterDefinitionUid();
    // An invalid uid is the key of the preset type, so storing under it would overwrite the slot's
    // type with a parameter value.
    if (!record.ParameterUid.IsValid()) return false;
    record.StorageType = static_cast<int32_t>(parameter->GetStorageType());
    // Text and id are both taken whatever the storage type is; StorageType tells a reader which
    // one applies.
    record.Text = parameter->GetValueAsString();
    record.Id = parameter->GetValueAsElementId();
    return StorePreset(document, record);
}

kest::ElementId ParameterValueUtils::GetPresetType(kest::IDocument* document, const kest::UniIdentity& categoryUid,
                                                   int slot) {
    // The default-made uid selects the preset type record of the slot.
    const ParameterPreset* preset = document ? FindPreset(document, categoryUid, slot, kest::UniIdentity()) : nullptr;
    return preset ? preset->GetRecord().Id : kest::ElementId::InvalidID;
}

bool ParameterValueUtils::SetPresetType(kest::IDocument* document, const kest::UniIdentity& categoryUid, int slot,
                                        const kest::ElementId& typeId) {
    if (!document) return false;
    // ParameterUid keeps its default, which makes this the preset type record. Storing an invalid
    // typeId reads back just like a slot without a preset.
    PresetRecord record;
    record.CategoryUid = categoryUid;
    record.Slot = slot;
    record.Id = typeId;
    return StorePreset(document, record);
}

}  // namespace qim
