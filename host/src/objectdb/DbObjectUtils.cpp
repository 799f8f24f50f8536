/*
 * Stores, restores and copies objects by walking the property list of their class schema, with
 * NdbSchemaAccess doing the reading and writing. The two behaviours keep no state, so one static
 * instance of each is shared by the callers, who do not own it. An object without a schema gives
 * an empty node, no copy and an invalid Guid.
 */
#include "kest/DbObject.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbUpgrade.h"

namespace kest {

namespace {
class SchemaSerialization final : public ISerializationBehavior {
public:
    NdbObjectMemoryModelGroupNode Serialize(const NdbObject* object) const override {
        const NdbClassSchema* schema = object ? object->GetClassSchema() : nullptr;
        const int version = schema ? NdbUpgradeManager::GetInstance()->GetCurrentVersion(schema->GetClassId()) : 1;
        return NdbSchemaAccess::ToNode(object, version);
    }
    bool Unserialize(NdbObject* object, const NdbObjectMemoryModelGroupNode& node) const override {
        if (!object) return false;
        // Values that fit are written even when others are rejected, so false can leave the object
        // partly filled.
        const bool ok = NdbSchemaAccess::FromNode(object, node).empty();
        // Runs after the values are in place, also when some were rejected.
        if (auto* schematic = ObjectCast<NdbObjectSchematic>(object)) schematic->OnUnserialized();
        return ok;
    }
};

class SchemaClone final : public ICloneBehavior {
public:
    OwnerPtr<NdbObject> Clone(const NdbObject* object) const override {
        const NdbClassSchema* schema = object ? object->GetClassSchema() : nullptr;
        if (!schema) return nullptr;
        OwnerPtr<NdbObject> copy = schema->CreateObject();
        if (!copy) return nullptr;
        // Fields that the schema does not list keep what the factory gave them, and so do raw
        // pointers.
        for (const auto& p : schema->GetProperties())
            NdbSchemaAccess::Write(copy.get(), p, NdbSchemaAccess::Read(object, p));
        if (auto* schematic = ObjectCast<NdbObjectSchematic>(copy.get())) schematic->OnCloned();
        return copy;
    }
};
}  // namespace

Guid DbObjectUtils::GetClassGuidThroughBuiltInMethod(const NdbObject* object) {
    const NdbClassSchema* schema = object ? object->GetClassSchema() : nullptr;
    return schema ? schema->GetClassId().GetGuid() : GuidUtils::GetInvalid();
}

const ISerializationBehavior* DbObjectUtils::GetBuiltInSerializationBehavior(const NdbObject*) {
    static const SchemaSerialization s_behavior;
    return &s_behavior;
}

const ICloneBehavior* DbObjectUtils::GetBuiltInCloneBehavior(const NdbObject*) {
    static const SchemaClone s_behavior;
    return &s_behavior;
}

}  // namespace kest
