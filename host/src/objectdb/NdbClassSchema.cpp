/*
 * Keeps the schemas of registered classes and finds them by class id. CreateClassSchema comes
 * first and returns the raw pointer that AddPropertySchema then fills, while the library keeps
 * ownership. Three containers change together: m_schemas owns the schemas, m_order holds raw
 * pointers in the order of first registration, and m_modules names the module that registered the
 * class last. WithdrawModule takes a module's classes out of all three and so destroys their
 * schemas.
 */
#include "kest/NdbClassSchema.h"

#include <algorithm>

#include "kest/Diagnostics.h"
#include "kest/NdbUpgrade.h"
#include "modules/LoadingModule.h"

namespace kest {

NdbClassSchema::NdbClassSchema(const ClassId& parentId, const ClassId& classId, std::string parentName,
                               std::string className, Factory factory, const Guid& moduleGuid, std::string moduleName,
                               size_t objectSize)
    : m_parentId(parentId),
      m_classId(classId),
      m_parentName(std::move(parentName)),
      m_className(std::move(className)),
      m_factory(factory),
      m_moduleGuid(moduleGuid),
      m_moduleName(std::move(moduleName)),
      m_objectSize(objectSize) {}

int NdbClassSchema::AddPropertySchema(int schemaType, int intOrFloat, int intBase, size_t size, NdbClassSchema* schema,
                                      const std::string& name, const std::string& typeString, size_t offset,
                                      uint32_t attributes, const NdbValueRange& range) {
    // A null schema is reported and answered with 0; otherwise the caller gets its own schemaType
    // back.
    if (!schema) {
        DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(__FILE__, __LINE__,
                                                             "kest::NdbClassSchema::AddPropertySchema",
                                                             L"pClassSchema是空？", L"kest", L"2026-12-22");
        return 0;
    }
    schema->m_properties.push_back(
        {name, typeString, {schemaType, intOrFloat, intBase, size}, offset, attributes, range});
    return schemaType;
}

// The first property of that name wins, since AddPropertySchema does not look for duplicates. The
// result points into m_properties, so it must not be kept across a further AddPropertySchema.
const NdbPropertySchema* NdbClassSchema::FindProperty(const std::string& name) const {
    for (const auto& p : m_properties)
        if (p.Name == name) return &p;
    return nullptr;
}

NdbClassSchemaLibraryOfCode* NdbClassSchemaLibraryOfCode::GetInstance() {
    static NdbClassSchemaLibraryOfCode s_library;
    return &s_library;
}

NdbClassSchema* NdbClassSchemaLibraryOfCode::CreateClassSchema(const ClassId& parentId, const ClassId& classId,
                                                               const std::string& parentName,
                                                               const std::string& className,
                                                               NdbClassSchema::Factory factory, const Guid& moduleGuid,
                                                               const std::string& moduleName, size_t objectSize) {
    // A class registered again (a module loaded a second time) gets a fresh
    // schema: its properties are registered anew right after.
    auto schema = OwnerPtr<NdbClassSchema>(
        new NdbClassSchema(parentId, classId, parentName, className, factory, moduleGuid, moduleName, objectSize));
    NdbClassSchema* raw = schema.get();
    // The version is read at this moment: 1 when no layout change of the class is registered yet,
    // otherwise the highest one.
    raw->m_layoutVersion = NdbUpgradeManager::GetInstance()->GetCurrentVersion(classId);
    auto it = m_schemas.find(classId);
    if (it != m_schemas.end()) {
        // The old entry is recognised by its address, so this must come before the assignment
        // below destroys the old schema. The new one takes over its place in the order.
        for (auto& entry : m_order)
            if (entry == it->second.get()) entry = raw;
        it->second = std::move(schema);
    } else {
        m_order.push_back(raw);
        m_schemas.emplace(classId, std::move(schema));
    }
    // A second registration overwrites the module, so withdrawing the earlier module then leaves
    // the class alone.
    m_modules[classId] = LoadingModule();
    NoteRegistration("class schema", className);
    return raw;
}

int NdbClassSchemaLibraryOfCode::GetRegisteringModule(const ClassId& classId) const {
    auto it = m_modules.find(classId);
    return it == m_modules.end() ? 0 : it->second;
}

size_t NdbClassSchemaLibraryOfCode::WithdrawModule(int module) {
    if (module == 0) return 0;
    size_t withdrawn = 0;
    for (auto it = m_modules.begin(); it != m_modules.end();) {
        if (it->second != module) {
            ++it;
            continue;
        }
        // The steps depend on their order: the pointer is fetched while m_schemas still has it,
        // m_order drops it before the schema is destroyed, and the m_modules entry goes last
        // because its key is used until then.
        const NdbClassSchema* schema = GetSchema(it->first);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), schema), m_order.end());
        m_schemas.erase(it->first);
        it = m_modules.erase(it);
        ++withdrawn;
    }
    return withdrawn;
}

const NdbClassSchema* NdbClassSchemaLibraryOfCode::GetSchema(const ClassId& classId) const {
    auto it = m_schemas.find(classId);
    return it == m_schemas.end() ? nullptr : it->second.get();
}

const NdbClassSchema* NdbClassSchemaLibraryOfCode::GetSchemaByText(const std::string& classIdText) const {
    return GetSchema(ClassId(classIdText.c_str()));
}

}  // namespace kest
