#pragma once
#include <map>
#include <string>
#include <vector>

#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"
#include "kest/Parameter.h"

namespace kest {

class IDocument;

// What a parameter is: identity, display texts and value kind.
class KEST_API IParameterDefinition {
public:
    virtual ~IParameterDefinition();

    static OwnerPtr<IParameterDefinition> CreateParameterDefinition(const UniIdentity& uid, const std::wstring& name,
                                                                    const std::wstring& groupName,
                                                                    const std::wstring& description,
                                                                    ParameterStorageType storageType,
                                                                    ParameterUnitType unitType,
                                                                    ParameterDisplayType displayType);

    // The host's own factory, the one CreateParameterDefinition uses until another is installed.
    static OwnerPtr<IParameterDefinition> CreateByHost(const UniIdentity& uid, const std::wstring& name,
                                                       const std::wstring& groupName, const std::wstring& description,
                                                       ParameterStorageType storageType, ParameterUnitType unitType,
                                                       ParameterDisplayType displayType);
    using Factory = OwnerPtr<IParameterDefinition> (*)(const UniIdentity& uid, const std::wstring& name,
                                                       const std::wstring& groupName, const std::wstring& description,
                                                       ParameterStorageType storageType, ParameterUnitType unitType,
                                                       ParameterDisplayType displayType);
    // Installs the factory CreateParameterDefinition goes through (null: the
    // host's own) and answers the one it replaces.
    static Factory SetCreationFactory(Factory factory);

    virtual const UniIdentity& GetUid() const = 0;
    virtual const std::wstring& GetName() const = 0;
    virtual const std::wstring& GetGroupName() const = 0;
    virtual const std::wstring& GetDescription() const = 0;
    virtual ParameterStorageType GetStorageType() const = 0;
    virtual ParameterUnitType GetUnitType() const = 0;
    virtual ParameterDisplayType GetDisplayType() const = 0;
    virtual OwnerPtr<IParameterDefinition> Clone() const = 0;
};

// The process-wide list of built-in definitions. The host keeps its own copy
// of each, so that the list outlives a module that is unloaded.
class KEST_API BuiltInParameterDefinitions {
public:
    static BuiltInParameterDefinitions* Get();
    // A definition whose uid is known replaces the earlier one.
    void Add(const IParameterDefinition& definition);
    const IParameterDefinition* Find(const UniIdentity& uid) const;
    // In the order of first registration.
    std::vector<const IParameterDefinition*> GetAll() const;
    // Removes the definitions added while `module` was loading (see
    // ModuleLoader); answers how many.
    size_t WithdrawModule(int module);

private:
    std::vector<OwnerPtr<IParameterDefinition>> m_definitions;
    std::vector<int> m_modules;  // who added each, by index
};

// Registers one built-in definition with the host when constructed.
class KEST_API BuiltInParameterDefinitionInitializer {
public:
    explicit BuiltInParameterDefinitionInitializer(const IParameterDefinition* definition);
};

// A document's integer ids of parameter definitions: one per uid, stable for
// the document's life.
class KEST_API IParameterDefinitionLibrary {
public:
    virtual ~IParameterDefinitionLibrary();
    static IParameterDefinitionLibrary* Get(IDocument* document);

    // The id of the uid, given on first ask.
    virtual int GetParameterDefinitionIdByUid(const UniIdentity& uid) = 0;
    // The uid of an id, or the invalid uid.
    virtual UniIdentity GetParameterDefinitionUidById(int id) const = 0;
    // The built-in definition of the uid, or null.
    virtual const IParameterDefinition* GetParameterDefinitionByUid(const UniIdentity& uid) const = 0;
};

}  // namespace kest
