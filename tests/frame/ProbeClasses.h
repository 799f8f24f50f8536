#pragma once
// Small persisted classes of the tests' own, declared with the module's
// convention, to exercise it apart from the module's classes.
#include "QimPersistedClass.h"
#include "kest/ExternalData.h"
#include "kest/ExternalObject.h"

namespace qimtest {

enum class ProbeKind : int32_t { A = 0, B = 1 };

#define QIMTEST_PROBE_PROPERTIES(P, C)                                         \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE) \
    P(C, RD, double, Width, "double", VAL, SET)                                \
    P(C, RD, kest::Box3d, Box, "kest::Box3d", REF, SET)                        \
    P(C, PLAIN, std::wstring, Label, "std::wstring", VAL, SET_BOOL)            \
    P(C, PLAIN, ProbeKind, Kind, "ProbeKind", VAL_MUT, SET)                    \
    P(C, PLAIN, kest::Bool, Flag, "Bool", VAL, SET)                            \
    P(C, PLAIN, kest::Vector3d, Point, "kest::Vector3d", REF, SET)             \
    P(C, PLAIN, kest::ElementId, Target, "ElementId", VAL, SET)                \
    P(C, PLAIN, kest::UniIdentity, Uid, "kest::UniIdentity", REF, SET)         \
    P(C, POINTER, kest::IDocument*, Document, "kest::IDocument*", NONE, NONE)  \
    P(C, NOATTR, kest::Bool, Preview, "Bool", VAL, SET)

// A title-like external object with every kind of property.
class Probe : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(Probe)
    QIM_PERSISTED_PROPERTIES(QIMTEST_PROBE_PROPERTIES)

public:
    Probe();
    bool SetOwnerElement(kest::IElement* owner) override {
        pOwnerElement = owner;
        return true;
    }
    kest::IElement* GetOwnerElement() override { return pOwnerElement; }
    const kest::IElement* GetOwnerElement() const override { return pOwnerElement; }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }

    // The protected forms, opened for the tests.
    void WriteWidthQuietly(double v) { SetWidth__(v); }
    double& WidthForWrite() { return GetWidthFW__(); }
    const double& WidthRaw() const { return GetWidth__(); }
};

#define QIMTEST_BAD_POINTER_PROPERTIES(P, C) P(C, PLAIN, int*, Counter, "int*", NONE, NONE)

// Declared under a name that is not its run-time name, with a raw pointer
// property the convention does not admit.
class Misnamed : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(Misnamed)
    QIM_PERSISTED_PROPERTIES(QIMTEST_BAD_POINTER_PROPERTIES)

public:
    bool SetOwnerElement(kest::IElement*) override { return true; }
    kest::IElement* GetOwnerElement() override { return nullptr; }
    const kest::IElement* GetOwnerElement() const override { return nullptr; }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }
};

}  // namespace qimtest
