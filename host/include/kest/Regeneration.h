#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kest/KestApi.h"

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

class KEST_API ICalculator {
public:
    virtual ~ICalculator();
};

class KEST_API ICalculatorCollection {
public:
    virtual ~ICalculatorCollection();
};

}  // namespace kest

template <>
struct std::hash<kest::RegenDataId> {
    size_t operator()(const kest::RegenDataId& id) const noexcept {
        return std::hash<int64_t>()(id.ObjectId * 1000003 + id.DataId * 31 + id.ExtendedDataId);
    }
};
