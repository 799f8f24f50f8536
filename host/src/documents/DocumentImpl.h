#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "documents/ElementIndex.h"
#include "documents/OrderedMembers.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "parameters/ParameterDefinitionLibrary.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "regeneration/RegenerationEngine.h"
#include "regeneration/Regenerator.h"

namespace kest {

// The host's document. Besides the elements it keeps what the document file
// needs: each element's place in creation order, the document upgraders that
// have run on it and the token of the save it was last written or read with.
class Document final : public IDocument {
public:
    struct DoneUpgrader {
        Guid Id;
        std::wstring Name;
    };

    // A new document counts every registered document upgrader as done.
    explicit Document(std::wstring name);
    // A document being read from a file: its upgraders come from the file,
    // and whether it was made with current data too (false until set).
    Document(std::wstring name, std::vector<DoneUpgrader> doneUpgraders);
    ~Document() override;

    const std::wstring& GetName() const override { return m_name; }
    // Ids and sequence numbers stay below this, so that the next one (at most
    // this) can always be formed and stored.
    static constexpr int64_t kCounterLimit = INT64_MAX - 1;
    // The invalid id once ids are used up: what is added with it is refused.
    ElementId AllocateElementId() override {
        return m_nextId < kCounterLimit ? ElementId(m_nextId++) : ElementId::InvalidID;
    }
    IElement* AddElement(OwnerPtr<IElement> element) override;
    IElement* GetElement(const ElementId& id) const override;
    std::vector<IElement*> GetAllElements() const override;
    std::vector<IElement*> GetElementsByCategory(const UniIdentity& categoryUid) const override;
    bool DeleteElement(const ElementId& id) override;
    bool RemoveElement__(const ElementId& id) override;

    IDocumentService* GetService(const std::string& key) const override;
    IDocumentService* SetService(const std::string& key, OwnerPtr<IDocumentService> service) override;
    bool IsServiceRemoved(const std::string& key) const override;
    // The service found for a kind of service (DocumentServices.h), read
    // without a lock; null when none is kept.
    void* FoundService(size_t kind) const;
    void KeepFoundService(size_t kind, void* service);

    IRegenerator* GetRegenerator() override { return &m_regenerator; }
    void Regenerate() override { m_regeneration.Regenerate(); }
    void SetRegenerationChecking(bool checking) override { m_regeneration.SetChecking(checking); }
    void AddRegenerationObserver(IRegenerationObserver* observer) override { m_regeneration.AddObserver(observer); }
    void RemoveRegenerationObserver(IRegenerationObserver* observer) override {
        m_regeneration.RemoveObserver(observer);
    }
    IParameterDefinitionLibrary* GetParameterDefinitionLibrary() override { return &m_parameterLibrary; }
    bool IsCreatedWithCurrentData() const override { return m_currentData; }
    void SetCreatedWithCurrentData(bool current) { m_currentData = current; }

    // While a file is read, the elements being read are not in the document
    // yet: what they do is not recorded (AddLoadedElement files them).
    void RecordElementChange(const ElementId& id) override {
        if (!m_loading) NoteElementChange(id);
    }
    const std::unordered_set<ElementId>& GetChangedElementIds() const override { return m_changed; }
    const std::unordered_set<ElementId>& GetDeletedElementIds() const override { return m_deleted; }
    void ClearChangeRecords() override;
    int GetOpenChangeCount() const override { return m_openChanges; }
    void OpenChange() override { ++m_openChanges; }
    void CloseChange() override;

    // ---- document file ----
    // An element read from a file, with what the reader knew of it while it
    // was at hand: adding it then does not touch the element again.
    struct LoadedElement {
        OwnerPtr<IElement> Element;
        ElementId Id;
        int64_t Sequence = 0;
        bool HasCategory = false;  // false: it has no basic information
        Guid Category;
    };
    // Adds an element read from a file at its stored place in creation order.
    // It is not a change to save, but it is filed by category and its
    // calculators are collected at the next regeneration.
    IElement* AddLoadedElement(LoadedElement loaded);
    // Room for `count` more elements, before a file's elements are added.
    void ReserveElements(size_t count);
    // While a file is read into the document, nothing it does is a change to
    // save, nor a change for regeneration: the file holds computed data.
    void SetLoading(bool loading) {
        m_loading = loading;
        m_regeneration.SetLoading(loading);
    }
    // The element's place in creation order (grows with every element added), or -1.
    int64_t GetSequence(const ElementId& id) const;
    int64_t GetNextElementId() const { return m_nextId; }

    // In creation order: the elements the view may draw (what it shows and
    // more), and the elements that report `parent` as a strong parent.
    std::vector<IElement*> GetDrawCandidates(const ElementId& view) const { return m_index.DrawCandidates(view); }
    std::vector<IElement*> GetElementsDependingOn(const ElementId& parent) const override {
        return m_index.StrongChildren(parent);
    }
    // In creation order: the elements that report `parent` as a weak parent.
    std::vector<IElement*> GetWeakDependants(const ElementId& parent) const { return m_index.WeakChildren(parent); }
    // The element's place among the elements present (grows with every element added), or -1.
    int64_t GetInsertion(const ElementId& id) const {
        auto it = m_elements.find(id);
        return it == m_elements.end() ? -1 : it->second.Insertion;
    }
    // In creation order: the sheets' elements of this name.
    std::vector<IElement*> GetSheetElementsNamed(const std::wstring& name) const { return m_index.Named(name); }
    void SetNextElementId(int64_t next);

    const std::vector<DoneUpgrader>& GetDoneUpgraders() const { return m_doneUpgraders; }
    bool IsUpgraderDone(const Guid& id) const;
    void MarkUpgraderDone(const Guid& id, const std::wstring& name);

    // The save token of the file the document was last opened from or saved
    // to, and that file (as kest::DocumentFile names it).
    const std::string& GetSaveToken() const { return m_saveToken; }
    const std::string& GetSavedFile() const { return m_savedFile; }
    void SetSaveToken(std::string token, std::string file) {
        m_saveToken = std::move(token);
        m_savedFile = std::move(file);
    }
    // Every element below this id that the document holds has a row in that
    // file: the next id when the file was read or last saved.
    int64_t GetStoredIdLimit() const { return m_storedIdLimit; }
    void SetStoredIdLimit(int64_t limit) { m_storedIdLimit = limit; }

private:
    // Elements by category guid, in creation order.
    using CategoryMembers = std::map<Guid, OrderedMembers>;
    struct Entry {
        OwnerPtr<IElement> Element;
        int64_t Sequence = 0;
        int64_t Insertion = 0;  // place in m_order
        // The category and list it is filed in, or null: a document holds
        // millions of entries, each a pointer rather than a guid and a flag.
        CategoryMembers::value_type* IndexedIn = nullptr;
    };
    IElement* Insert(OwnerPtr<IElement> element, int64_t sequence);
    // Adds the element as `id` at `sequence`, filed under `category` (null: none).
    IElement* InsertAs(OwnerPtr<IElement> element, const ElementId& id, int64_t sequence, const Guid* category);
    // A change to save: the element is filed again and its calculators are collected afresh.
    void NoteElementChange(const ElementId& id) {
        m_changed.insert(id);
        IndexElement(id);
        m_regeneration.OnElementChanged(id);
    }

    // Files the element under its current category. Every change of an
    // element's category is recorded as a change of the element after it is made.
    void IndexElement(const ElementId& id);
    void UnindexCategory(Entry& entry);
    void FileUnder(Entry& entry, const Guid* category);
    void DestroyElementsNewestFirst();

    std::wstring m_name;
    int64_t m_nextId = 1;
    int64_t m_nextSequence = 0;
    bool m_loading = false;
    bool m_currentData = false;
    std::unordered_map<ElementId, Entry> m_elements;
    std::vector<ElementId> m_order;
    int64_t m_nextInsertion = 0;
    CategoryMembers m_byCategory;
    // The category last filed into: elements come in runs of one category.
    CategoryMembers::value_type& MembersOf(const Guid& category);
    CategoryMembers::value_type* m_lastMembers = nullptr;
    // Sheets are also found by name.
    mutable ElementIndex m_index{qim::BuiltInCategoryUniIdentities::BICU_DRAWING_LAYOUT.GetGuid()};
    std::unordered_set<ElementId> m_changed;
    std::unordered_set<ElementId> m_deleted;
    int m_openChanges = 0;
    RegenerationEngine m_regeneration{*this};
    Regenerator m_regenerator;
    ParameterDefinitionLibrary m_parameterLibrary;
    std::map<std::string, OwnerPtr<IDocumentService>> m_services;
    // More kinds than this are found under the lock only.
    std::array<std::atomic<void*>, 8> m_found{};
    std::vector<DoneUpgrader> m_doneUpgraders;
    std::string m_saveToken;
    std::string m_savedFile;
    int64_t m_storedIdLimit = 0;
};

// The host's own document behind the interface, or null for any other.
Document* AsHostDocument(IDocument* document);

}  // namespace kest
