#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IElement;
class IRegenerator;
class IRegenerationObserver;
class IParameterDefinitionLibrary;

// A host service kept with one document (a manager of its styles or sheets).
class KEST_API IDocumentService {
public:
    virtual ~IDocumentService();
};

// A document: the elements of one model, and what changed since the last save.
class KEST_API IDocument {
public:
    virtual ~IDocument();

    static OwnerPtr<IDocument> Create(const std::wstring& name);

    virtual const std::wstring& GetName() const = 0;
    virtual ElementId AllocateElementId() = 0;
    // Takes ownership of an element whose id came from AllocateElementId.
    virtual IElement* AddElement(OwnerPtr<IElement> element) = 0;
    virtual IElement* GetElement(const ElementId& id) const = 0;
    // In creation order.
    virtual std::vector<IElement*> GetAllElements() const = 0;
    virtual std::vector<IElement*> GetElementsByCategory(const UniIdentity& categoryUid) const = 0;
    // In creation order: the other elements that report `parent` as a strong
    // parent (the ones deleting it deletes too). Kept indexed: the cost is
    // what depends on `parent`, not the size of the document.
    virtual std::vector<IElement*> GetElementsDependingOn(const ElementId& parent) const;
    // Deletes the element, every element that has it as strong parent (and so
    // on), and lets the elements that have one of them as weak parent react first.
    virtual bool DeleteElement(const ElementId& id) = 0;
    // Host: removes exactly one element.
    virtual bool RemoveElement__(const ElementId& id) = 0;

    // Host services by key; null when absent. SetService replaces and answers
    // the new one; a null service removes it, and the host does not make a
    // removed service again on its own (its getter answers null).
    virtual IDocumentService* GetService(const std::string& key) const = 0;
    virtual IDocumentService* SetService(const std::string& key, OwnerPtr<IDocumentService> service) = 0;
    virtual bool IsServiceRemoved(const std::string& key) const = 0;

    virtual IRegenerator* GetRegenerator() = 0;
    // Runs, writer before reader and each once, every calculator that reads
    // data marked since the last run, and what reads their outputs. Only on
    // this call: marking never runs anything.
    virtual void Regenerate() = 0;
    // Checking mode (off by default): a running calculator that reads data it
    // did not report, or writes data that is not its output, is reported.
    virtual void SetRegenerationChecking(bool checking) = 0;
    // The observer is not owned; remove it before destroying it.
    virtual void AddRegenerationObserver(IRegenerationObserver* observer) = 0;
    virtual void RemoveRegenerationObserver(IRegenerationObserver* observer) = 0;
    virtual IParameterDefinitionLibrary* GetParameterDefinitionLibrary() = 0;

    // Whether the document was made new, with the current data of its
    // modules, rather than read from a file saved by an older host that did
    // not record it. Stored with the document; upgraders that rewrite data
    // the current modules already write ask it first.
    virtual bool IsCreatedWithCurrentData() const;

    // Change tracking fed by the change notifications of stored writes.
    virtual void RecordElementChange(const ElementId& id) = 0;
    virtual const std::unordered_set<ElementId>& GetChangedElementIds() const = 0;
    virtual const std::unordered_set<ElementId>& GetDeletedElementIds() const = 0;
    virtual void ClearChangeRecords() = 0;
    // Pre-change notifications not yet closed by a post-change notification.
    virtual int GetOpenChangeCount() const = 0;
    virtual void OpenChange() = 0;
    virtual void CloseChange() = 0;
};

}  // namespace kest
