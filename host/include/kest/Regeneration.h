#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kest/KestApi.h"
#include "kest/Object.h"
#include "kest/OwnerPtr.h"

namespace kest {

// Identifies one piece of data that calculators read or write.
struct RegenDataId {
    int64_t ObjectId = -1;  // owner element id
    int64_t DataId = -1;    // data index of the property
    int64_t ExtendedDataId = -1;
    bool operator==(const RegenDataId&) const = default;
    bool IsValid() const { return DataId >= 0; }
};

class KEST_API IRegeneratorDataIdCreator {
public:
    // One stable index per pair of names for the life of the process.
    static int CreateRegenDataId(const std::string& propertyName, const std::string& className);
};

// Told of what a regenerator is given while it is installed on it.
class KEST_API IRegenDataObserver {
public:
    virtual ~IRegenDataObserver();
    virtual void OnDataUse(const RegenDataId& id, bool isOutput) = 0;
    virtual void OnDataMarked(const RegenDataId& id) = 0;
};

class KEST_API IRegenerator {
public:
    virtual ~IRegenerator();
    // A calculator or getter reads (or, with isOutput, writes) the data.
    virtual void ValidateDataUse(const RegenDataId& id, bool isOutput) = 0;
    // The data changed: every calculator that reads it must run again.
    virtual void MarkRegenDataId(const RegenDataId& id) = 0;

    // The observer is not owned; remove it before it or the regenerator dies.
    virtual void AddDataObserver(IRegenDataObserver* observer) = 0;
    virtual void RemoveDataObserver(IRegenDataObserver* observer) = 0;
};

class IDocument;
class IElement;

// Recomputes one data item (its output) from the data items it reads. The
// host collects calculators from elements, runs them in dependency order and
// destroys them.
class KEST_API ICalculator : public IObject {
public:
    ~ICalculator() override;
    static const char* ClassType();
    const char* ObjectKind() const override;
    void* QueryObject(const char* kind) const override;

    // Appends the ids it reads; a failure leaves what was appended so far.
    virtual void ReportInputDataIds(std::vector<RegenDataId>& inputIds) const = 0;
    // Recomputes and writes the output.
    virtual void Execute() = 0;
    virtual std::wstring GetCalculatorName() const = 0;
    virtual IDocument* GetDocument() const = 0;
    // The output: the one data item the calculator writes.
    virtual RegenDataId GetRegenDataId() const = 0;
    // The element that owns the output, or null.
    virtual IElement* GetTargetElement() const = 0;
};

// Where an element hands its calculators to the host.
class KEST_API ICalculatorCollection {
public:
    virtual ~ICalculatorCollection();
    // Takes ownership. With runWhenAdded the calculator also runs in the first
    // regeneration after it was collected for a new element, without a mark.
    virtual void AddCalculator(OwnerPtr<ICalculator> calculator, bool runWhenAdded) = 0;
};

// Sees what a document's regeneration does; installed by tests or the
// application. Without an observer nothing is kept.
class KEST_API IRegenerationObserver {
public:
    virtual ~IRegenerationObserver();
    // A calculator has run, in running order.
    virtual void OnCalculatorExecuted(const ICalculator& calculator) = 0;
    // Calculators that read each other's outputs in a circle through `ids`; none of them ran.
    virtual void OnCycleSkipped(const std::vector<const ICalculator*>& calculators,
                                const std::vector<RegenDataId>& ids);
    // Checking mode: a running calculator read an id it did not report, or
    // (isOutput) wrote one that is not its output.
    virtual void OnUndeclaredDataUse(const ICalculator& calculator, const RegenDataId& id, bool isOutput);
    // Checking mode: a calculator reported an input that is data neither of
    // its element nor of an element its element depends on (reports as a
    // parent, directly or through other parents): a run started from a file
    // would not find it as a reader.
    virtual void OnInputOutOfReach(const ICalculator& calculator, const RegenDataId& id);
};

}  // namespace kest

template <>
struct std::hash<kest::RegenDataId> {
    size_t operator()(const kest::RegenDataId& id) const noexcept {
        // Unsigned: ids reach 2^63, and signed overflow would be undefined.
        const auto part = [](int64_t v) { return static_cast<uint64_t>(v); };
        return std::hash<uint64_t>()(part(id.ObjectId) * 1000003u + part(id.DataId) * 31u + part(id.ExtendedDataId));
    }
};
