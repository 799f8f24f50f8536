/*
 * Implements the document as the owner of its elements, services, regenerator and parameter
 * library. Elements live in a map by id, while a separate list keeps the order in which they were
 * added; adding and removing must update both, because the listing methods walk the list and look
 * each id up in the map. The same operations maintain the sets of changed and deleted ids, which
 * grow until they are cleared.
 */
#include <algorithm>
#include <map>

#include "ElementDeletion.h"
#include "ElementImpl.h"
#include "GraphicsStyleSetup.h"
#include "ParameterDefinitionLibrary.h"
#include "Regenerator.h"
#include "kest/Document.h"

namespace kest {

IDocument::~IDocument() = default;
IDocumentService::~IDocumentService() = default;

namespace {

class Document final : public IDocument {
public:
    explicit Document(std::wstring name) : m_name(std::move(name)) {}
    // Members are destroyed only after this body, so elements go while the regenerator, parameter
    // library and services still exist.
    ~Document() override {
        // Newest first, so that nothing outlives what it was created after.
        while (!m_order.empty()) {
            const ElementId id = m_order.back();
            m_order.pop_back();
            m_elements.erase(id);
        }
    }

    const std::wstring& GetName() const override { return m_name; }
    ElementId AllocateElementId() override { return ElementId(m_nextId++); }

    // Takes ownership in any case: an element refused for an invalid or duplicate id is destroyed
    // on return.
    IElement* AddElement(OwnerPtr<IElement> element) override {
        if (!element) return nullptr;
        const ElementId id = element->GetElementId();
        if (!id.IsValid() || m_elements.count(id)) return nullptr;
        // Keeps later allocated ids free of clashes: with the next id at 5, adding an element with
        // id 10 moves it to 11.
        if (id.AsInt64() >= m_nextId) m_nextId = id.AsInt64() + 1;
        IElement* raw = element.get();
        m_elements.emplace(id, std::move(element));
        m_order.push_back(id);
        // An id that comes back is no longer reported as deleted, only as changed.
        m_deleted.erase(id);
        RecordElementChange(id);
        return raw;
    }

    IElement* GetElement(const ElementId& id) const override {
        auto it = m_elements.find(id);
        return it == m_elements.end() ? nullptr : it->second.get();
    }

    std::vector<IElement*> GetAllElements() const override {
        std::vector<IElement*> result;
        result.reserve(m_order.size());
        // `at` throws for an id missing from the map, so the list and the map must hold the same
        // ids.
        for (const ElementId& id : m_order) result.push_back(m_elements.at(id).get());
        return result;
    }

    std::vector<IElement*> GetElementsByCategory(const UniIdentity& categoryUid) const override {
        std::vector<IElement*> result;
        for (const ElementId& id : m_order) {
            IElement* element = m_elements.at(id).get();
            const IElementBasicInformation* info = element->GetBasicInformation();
            // Elements without basic information belong to no category and are skipped.
            if (info && info->GetCategoryUid().HasSameGUID(categoryUid)) result.push_back(element);
        }
        return result;
    }

    bool DeleteElement(const ElementId& id) override { return DeleteElementAndDependents(*this, id); }

    // Removes this one element only; DeleteElement is the entry that goes through the dependents.
    bool RemoveElement__(const ElementId& id) override {
        auto it = m_elements.find(id);
        if (it == m_elements.end()) return false;
        m_order.erase(std::find(m_order.begin(), m_order.end(), id));
        // Moved to a local so that the element's destructor runs on return, when the list, the map
        // and the change records already agree that it is gone.
        OwnerPtr<IElement> doomed = std::move(it->second);
        m_elements.erase(it);
        m_changed.erase(id);
        m_deleted.insert(id);
        return true;
    }

    IDocumentService* GetService(const std::string& key) const override {
        auto it = m_services.find(key);
        return it == m_services.end() ? nullptr : it->second.get();
    }
    IDocumentService* SetService(const std::string& key, OwnerPtr<IDocumentService> service) override {
        // A service already under this key is destroyed by the assignment, so pointers to it
        // become invalid.
        return (m_services[key] = std::move(service)).get();
    }

    IRegenerator* GetRegenerator() override { return &m_regenerator; }
    IParameterDefinitionLibrary* GetParameterDefinitionLibrary() override { return &m_parameterLibrary; }

    void RecordElementChange(const ElementId& id) override { m_changed.insert(id); }
    const std::unordered_set<ElementId>& GetChangedElementIds() const override { return m_changed; }
    const std::unordered_set<ElementId>& GetDeletedElementIds() const override { return m_deleted; }
    void ClearChangeRecords() override {
        m_changed.clear();
        m_deleted.clear();
    }
    int GetOpenChangeCount() const override { return m_openChanges; }
    void OpenChange() override { ++m_openChanges; }
    void CloseChange() override {
        // A close without a matching open leaves the count at 0 instead of making it negative.
        if (m_openChanges > 0) --m_openChanges;
    }

private:
    std::wstring m_name;
    int64_t m_nextId = 1;
    std::map<ElementId, OwnerPtr<IElement>> m_elements;
    std::vector<ElementId> m_order;
    std::unordered_set<ElementId> m_changed;
    std::unordered_set<ElementId> m_deleted;
    int m_openChanges = 0;
    Regenerator m_regenerator;
    ParameterDefinitionLibrary m_parameterLibrary;
    std::map<std::string, OwnerPtr<IDocumentService>> m_services;
};

}  // namespace

OwnerPtr<IDocument> IDocument::Create(const std::wstring& name) {
    OwnerPtr<IDocument> document(new Document(name));
    // Done before the document is handed out, so its callers start with these styles in place.
    CreateStandardGraphicsStyles(document.get());
    return document;
}

}  // namespace kest
