/*
 * Replays the registered layout changes on a stored node until it matches the current schema. For
 * each newer version the records add or drop properties first, then the custom upgraders adjust
 * the values. After a failure the node stays partly upgraded, so the caller should not go on using
 * it.
 */
#include "objectdb/ObjectLayoutUpgrade.h"

#include "kest/NdbUpgrade.h"

namespace kest {

namespace {

void AddProperty(NdbObjectMemoryModelGroupNode& node, const NdbAddPropertyChange& added, const NdbClassSchema& schema,
                 const NdbObject& fresh) {
    // A value already in the node is kept, not reset to the default.
    if (node.Find(added.Name)) return;
    const NdbPropertySchema* p = schema.FindProperty(added.Name);
    // A property added and deleted again by a later version has no schema entry.
    if (!p) {
        // The empty placeholder lets upgraders of this version find the property by name and kind
        // until a later change deletes it.
        node.Properties.push_back({added.Name, "", added.Kind, std::monostate{}});
        return;
    }
    node.Properties.push_back({p->Name, p->TypeString, p->Kind, NdbSchemaAccess::Read(&fresh, *p)});
}

void ApplyRecords(NdbObjectMemoryModelGroupNode& node, const NdbClassSchemaChange& change, const NdbClassSchema& schema,
                  const NdbObject& fresh) {
    for (const auto& record : change.GetRecords()) {
        // Records act in their listed order, so a property deleted and then added again starts
        // from the fresh value.
        if (const auto* added = dynamic_cast<const NdbAddPropertyChange*>(record.get()))
            AddProperty(node, *added, schema, fresh);
        else if (const auto* deleted = dynamic_cast<const NdbDeletePropertyChange*>(record.get()))
            node.Remove(deleted->Name);
    }
}

}  // namespace

bool UpgradeObjectLayout(NdbObjectMemoryModelGroupNode& node, const NdbClassSchema& schema, const NdbObject& fresh,
                         std::string& problem) {
    for (const NdbClassSchemaChange* change : NdbUpgradeManager::GetInstance()->GetChanges(schema.GetClassId())) {
        // A node at version 2 with changes 2, 3 and 5 skips the first, applies the others and ends
        // at 5.
        if (change->GetVersion() <= node.Version) continue;
        // Copied anew for each change, so upgraders see the result of the previous version, not
        // the node as first stored.
        const NdbObjectMemoryModelGroupNode old = node;
        ApplyRecords(node, *change, schema, fresh);
        node.Version = change->GetVersion();
        for (const auto& upgrader : change->GetCustomizedUpgraders()) {
            // An empty upgrader counts as a failure, like one that returns false.
            if (upgrader && upgrader(old, node)) continue;
            problem = "the upgrade to layout version " + std::to_string(change->GetVersion()) + " failed";
            return false;
        }
    }
    return true;
}

}  // namespace kest
