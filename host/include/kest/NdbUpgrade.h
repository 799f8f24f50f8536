#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbValue.h"
#include "kest/OwnerPtr.h"

namespace kest {

// A record of what a layout version changed. The destructors are out of line
// so that the records' virtual tables live in the host: records made by a
// module stay destructible after the module is unloaded.
class KEST_API NdbSchemaChangeRecord {
public:
    virtual ~NdbSchemaChangeRecord();
};

// Version n added a property: it takes the value the factory gives it.
class KEST_API NdbAddPropertyChange : public NdbSchemaChangeRecord {
public:
    NdbAddPropertyChange(std::string name, int schemaType, int intOrFloat, int intBase, size_t size)
        : Name(std::move(name)), Kind{schemaType, intOrFloat, intBase, size} {}
    ~NdbAddPropertyChange() override;
    std::string Name;
    NdbStorageKind Kind;
};

// Version n removed a property: its stored value is dropped.
class KEST_API NdbDeletePropertyChange : public NdbSchemaChangeRecord {
public:
    explicit NdbDeletePropertyChange(std::string name) : Name(std::move(name)) {}
    ~NdbDeletePropertyChange() override;
    std::string Name;
};

// Converts an object of the previous layout (read only) into the new one.
// A plain function pointer, so that the host can drop it after the module that
// registered it is unloaded (see NdbClassSchema::Factory).
using NdbCustomizedUpgrader = bool (*)(const NdbObjectMemoryModelGroupNode& oldObject,
                                       NdbObjectMemoryModelGroupNode& newObject);

// What layout version n of a class changed.
class KEST_API NdbClassSchemaChange {
public:
    explicit NdbClassSchemaChange(int version) : m_version(version) {}

    void AddRecord(OwnerPtr<NdbSchemaChangeRecord> record) { m_records.push_back(std::move(record)); }
    void AddCustomizedUpgrader(NdbCustomizedUpgrader upgrader) {
        if (upgrader) m_upgraders.push_back(upgrader);
    }

    int GetVersion() const { return m_version; }
    const std::vector<OwnerPtr<NdbSchemaChangeRecord>>& GetRecords() const { return m_records; }
    const std::vector<NdbCustomizedUpgrader>& GetCustomizedUpgraders() const { return m_upgraders; }

private:
    int m_version;
    std::vector<OwnerPtr<NdbSchemaChangeRecord>> m_records;
    std::vector<NdbCustomizedUpgrader> m_upgraders;
};

class KEST_API NdbUpgradeManager {
public:
    static NdbUpgradeManager* GetInstance();

    void InsertClassSchemaChange(const ClassId& classId, OwnerPtr<NdbClassSchemaChange> change);
    // Changes of a class in version order.
    std::vector<const NdbClassSchemaChange*> GetChanges(const ClassId& classId) const;
    // The highest registered change, or 1 for a class without changes.
    int GetCurrentVersion(const ClassId& classId) const;

    struct InsertRecord {
        ClassId Class;
        int Version;
        int Module = 0;  // the module being loaded (see ModuleLoader), 0 for the application
    };
    // Every insertion in order, for inspection of the registration order.
    const std::vector<InsertRecord>& GetInsertions() const { return m_insertions; }

    // Removes the changes `module` registered and its insertion records;
    // answers how many changes. A change registered again since by another
    // module stays.
    size_t WithdrawModule(int module);

private:
    std::map<ClassId, std::map<int, OwnerPtr<NdbClassSchemaChange>>> m_changes;
    std::map<ClassId, std::map<int, int>> m_changeModules;
    std::vector<InsertRecord> m_insertions;
};

// Writes double properties of an upgraded object on behalf of a custom upgrader.
class KEST_API NdbCustomUpgraderPropertySetter {
public:
    explicit NdbCustomUpgraderPropertySetter(NdbObjectMemoryModelGroupNode& node) : m_node(node) {}
    // False (with a warning) when the object has no double property of that name.
    bool SetDouble(const std::string& name, double value);

private:
    NdbObjectMemoryModelGroupNode& m_node;
};

// An upgrade over a whole document, run once per document.
class KEST_API NdbDocUpgrader {
public:
    using Function = void (*)(void* document);  // a plain pointer, as NdbCustomizedUpgrader
    NdbDocUpgrader(const Guid& id, std::wstring name, Function function)
        : m_id(id), m_name(std::move(name)), m_function(function) {}

    void AddPreId(const Guid& id) { m_preIds.push_back(id); }
    const Guid& GetId() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }
    const std::vector<Guid>& GetPreIds() const { return m_preIds; }
    void Run(void* document) const {
        if (m_function) m_function(document);
    }

private:
    Guid m_id;
    std::wstring m_name;
    Function m_function;
    std::vector<Guid> m_preIds;
};

class KEST_API NdbDocUpgradeManager {
public:
    static NdbDocUpgradeManager* GetInstance();

    // An upgrader with a known id replaces the earlier one (a module loaded again); answers whether it was new.
    bool AddDocUpgrader(OwnerPtr<NdbDocUpgrader> upgrader);
    const std::vector<OwnerPtr<NdbDocUpgrader>>& GetUpgraders() const { return m_upgraders; }
    const NdbDocUpgrader* Find(const Guid& id) const;

    // Removes the upgraders `module` registered; answers how many.
    size_t WithdrawModule(int module);

private:
    std::vector<OwnerPtr<NdbDocUpgrader>> m_upgraders;
    std::map<Guid, int> m_modules;
};

}  // namespace kest
