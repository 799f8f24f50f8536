/*
 * Holds parameter definitions, which are plain records without setters, and the process-wide list
 * of built-in ones. CreateParameterDefinition goes through a replaceable factory that starts as
 * CreateByHost. A BuiltInParameterDefinitionInitializer copies its definition into the list, where
 * each entry is tagged with the value of LoadingModule() at that moment, so that WithdrawModule
 * can later remove what one module added. ParameterDefinitionLibrary looks definitions up in this
 * same list, so what it finds does not depend on the document.
 */
#include "kest/ParameterDefinition.h"

#include <atomic>
#include <map>

#include "kest/Document.h"
#include "modules/LoadingModule.h"

namespace kest {

IParameterDefinition::~IParameterDefinition() = default;
IParameterDefinitionLibrary::~IParameterDefinitionLibrary() = default;

namespace {

class ParameterDefinition final : public IParameterDefinition {
public:
    ParameterDefinition(const UniIdentity& uid, std::wstring name, std::wstring group, std::wstring description,
                        ParameterStorageType storage, ParameterUnitType unit, ParameterDisplayType display)
        : m_uid(uid),
          m_name(std::move(name)),
          m_group(std::move(group)),
          m_description(std::move(description)),
          m_storage(storage),
          m_unit(unit),
          m_display(display) {}

    const UniIdentity& GetUid() const override { return m_uid; }
    const std::wstring& GetName() const override { return m_name; }
    const std::wstring& GetGroupName() const override { return m_group; }
    const std::wstring& GetDescription() const override { return m_description; }
    ParameterStorageType GetStorageType() const override { return m_storage; }
    ParameterUnitType GetUnitType() const override { return m_unit; }
    ParameterDisplayType GetDisplayType() const override { return m_display; }
    OwnerPtr<IParameterDefinition> Clone() const override {
        return OwnerPtr<IParameterDefinition>(new ParameterDefinition(*this));
    }

private:
    UniIdentity m_uid;
    std::wstring m_name;
    std::wstring m_group;
    std::wstring m_description;
    ParameterStorageType m_storage;
    ParameterUnitType m_unit;
    ParameterDisplayType m_display;
};

}  // namespace

namespace {
// Holds a callable factory at all times, which is why CreateParameterDefinition calls it without a
// null test; SetCreationFactory keeps this true by turning null into CreateByHost.
std::atomic<IParameterDefinition::Factory> s_definitionFactory{&IParameterDefinition::CreateByHost};
}  // namespace

OwnerPtr<IParameterDefinition> IParameterDefinition::CreateParameterDefinition(
    const UniIdentity& uid, const std::wstring& name, const std::wstring& groupName, const std::wstring& description,
    ParameterStorageType storageType, ParameterUnitType unitType, ParameterDisplayType displayType) {
    return s_definitionFactory.load()(uid, name, groupName, description, storageType, unitType, displayType);
}

OwnerPtr<IParameterDefinition> IParameterDefinition::CreateByHost(
    const UniIdentity& uid, const std::wstring& name, const std::wstring& groupName, const std::wstring& description,
    ParameterStorageType storageType, ParameterUnitType unitType, ParameterDisplayType displayType) {
    return OwnerPtr<IParameterDefinition>(
        new ParameterDefinition(uid, name, groupName, description, storageType, unitType, displayType));
}

// Returns the factory that was in force, so a caller can put it back later. Passing null goes back
// to the host's own. The exchange is atomic, so two callers cannot both receive the same
// predecessor.
IParameterDefinition::Factory IParameterDefinition::SetCreationFactory(Factory factory) {
    return s_definitionFactory.exchange(factory ? factory : &CreateByHost);
}

BuiltInParameterDefinitions* BuiltInParameterDefinitions::Get() {
    // Built on the first call, so initializers that run during static initialization of other
    // source files find the list ready.
    static BuiltInParameterDefinitions s_list;
    return &s_list;
}

void BuiltInParameterDefinitions::Add(const IParameterDefinition& definition) {
    for (size_t i = 0; i < m_definitions.size(); ++i)
        if (m_definitions[i]->GetUid().HasSameGUID(definition.GetUid())) {
            // A definition with the same GUID takes over the old one's place in the order and also
            // its module tag: withdrawing the module that added the first one then leaves this one
            // in. The old object is destroyed, so pointers to it from Find or GetAll must not be
            // kept across an Add.
            m_definitions[i] = definition.Clone();
            m_modules[i] = LoadingModule();
            NoteRegistration("parameter definition", definition.GetUid().GetName());
            return;
        }
    m_definitions.push_back(definition.Clone());
    // m_modules runs parallel to m_definitions; entry i of one belongs to entry i of the other, so
    // both must grow and shrink together.
    m_modules.push_back(LoadingModule());
    NoteRegistration("parameter definition", definition.GetUid().GetName());
}

size_t BuiltInParameterDefinitions::WithdrawModule(int module) {
    // Entries tagged 0 cannot be withdrawn.
    if (module == 0) return 0;
    size_t withdrawn = 0;
    // Runs from the back so that an erase shifts just the entries already visited. With three
    // entries i takes 2, 1, 0; with none the body is skipped.
    for (size_t i = m_definitions.size(); i-- > 0;) {
        if (m_modules[i] != module) continue;
        m_definitions.erase(m_definitions.begin() + static_cast<std::ptrdiff_t>(i));
        m_modules.erase(m_modules.begin() + static_cast<std::ptrdiff_t>(i));
        ++withdrawn;
    }
    return withdrawn;
}

const IParameterDefinition* BuiltInParameterDefinitions::Find(const UniIdentity& uid) const {
    for (const auto& d : m_definitions)
        if (d->GetUid().HasSameGUID(uid)) return d.get();
    return nullptr;
}

// The pointers are borrowed from the list and come in its order; they end with the entry, on
// replacement or withdrawal.
std::vector<const IParameterDefinition*> BuiltInParameterDefinitions::GetAll() const {
    std::vector<const IParameterDefinition*> result;
    for (const auto& d : m_definitions) result.push_back(d.get());
    return result;
}

BuiltInParameterDefinitionInitializer::BuiltInParameterDefinitionInitializer(const IParameterDefinition* definition) {
    if (definition) BuiltInParameterDefinitions::Get()->Add(*definition);
}

IParameterDefinitionLibrary* IParameterDefinitionLibrary::Get(IDocument* document) {
    return document ? document->GetParameterDefinitionLibrary() : nullptr;
}

}  // namespace kest
