#pragma once
// Small persisted classes of the tests' own, declared with the module's
// convention, to exercise it apart from the module's classes.
#include <functional>

#include "QimPersistedClass.h"
#include "kest/ExternalData.h"
#include "kest/ExternalObject.h"

namespace qimtest {

// A stored number whose assignment calls the test's callback, to show what had
// happened by the time a write landed.
struct Watched {
    Watched() = default;
    Watched(double value) : Value(value) {}  // NOLINT: implicit like the number
    Watched(const Watched&) = default;
    Watched& operator=(const Watched& other) {
        Value = other.Value;
        if (OnAssign) OnAssign();
        return *this;
    }
    bool operator==(const Watched& other) const { return Value == other.Value; }

    double Value = 0.0;
    static inline std::function<void()> OnAssign;
};

enum class ProbeKind : int32_t { A = 0, B = 1 };

}  // namespace qimtest

QIM_ENUM_RANGE(qimtest::ProbeKind, A, B);

namespace qimtest {

#define QIMTEST_PROBE_PROPERTIES(P, C)                                                            \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, STORE(nullptr))    \
    P(C, RD, double, Width, "double", VAL, SET, CTOR(1.5))                                        \
    P(C, RD, kest::Box3d, Box, "kest::Box3d", REF, SET, NONE)                                     \
    P(C, PLAIN, std::wstring, Label, "std::wstring", VAL, SET_BOOL, INIT(L"标签"))                \
    P(C, PLAIN, ProbeKind, Kind, "ProbeKind", VAL_MUT, SET, INIT(ProbeKind::B))                   \
    P(C, PLAIN, kest::Bool, Flag, "Bool", VAL, SET, STORE(true))                                  \
    P(C, PLAIN, kest::Vector3d, Point, "kest::Vector3d", REF, SET, INIT(kest::Vector3d(1, 2, 3))) \
    P(C, PLAIN, kest::ElementId, Target, "ElementId", VAL, SET, CTOR(kest::ElementId::InvalidID)) \
    P(C, PLAIN, kest::UniIdentity, Uid, "kest::UniIdentity", REF, SET, NONE)                      \
    P(C, PLAIN, kest::IDocument*, Document, "kest::IDocument*", NONE, NONE, NONE)                 \
    P(C, NOATTR, kest::Bool, Preview, "Bool", VAL, SET, NONE)                                     \
    P(C, RD, Watched, Level, "double", VAL, SET, NONE)

// A title-like external object with every kind of property and every kind of default.
class Probe : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(Probe, QIMTEST_PROBE_PROPERTIES)

public:
    Probe() { InitializeObject(); }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }

    // The protected forms, opened for the tests.
    void WriteWidthQuietly(double v) { SetWidth__(v); }
    double& WidthForWrite() { return GetWidthFW__(); }
    const double& WidthRaw() const { return GetWidth__(); }
};

#define QIMTEST_WEAK_OWNER(P, C) P(C, WEAK_OWNER, kest::IElement*, m_owner, "", NONE, NONE, NONE)

// A component-like object that keeps its owner by weak reference and stores nothing.
class WeakProbe : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(WeakProbe, QIMTEST_WEAK_OWNER)

public:
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }
};

#define QIMTEST_RAW_OWNER(P, C)                                     \
    P(C, RAW_OWNER, kest::IElement*, m_owner, "", NONE, NONE, NONE) \
    P(C, PLAIN, double, Width, "double", VAL, SET, INIT(4.0))

// A component-like object that keeps its owner by plain pointer, unstored, and one value.
class RawOwnerProbe : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(RawOwnerProbe, QIMTEST_RAW_OWNER)

public:
    RawOwnerProbe() { InitializeObject(); }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }
};

#define QIMTEST_BAD_POINTER_PROPERTIES(P, C) P(C, PLAIN, int*, Counter, "int*", NONE, NONE, NONE)

// Declared under a name that is not its run-time name, with a raw pointer
// property the convention does not admit.
class Misnamed : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(Misnamed, QIMTEST_BAD_POINTER_PROPERTIES)

public:
    bool SetOwnerElement(kest::IElement*) override { return true; }
    kest::IElement* GetOwnerElement() override { return nullptr; }
    const kest::IElement* GetOwnerElement() const override { return nullptr; }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }
};

}  // namespace qimtest

template <>
struct kest::NdbStorageKindOf<qimtest::Watched> {
    static constexpr NdbStorageKind value{NST_Value, NIF_Double, 0, 8};
};
