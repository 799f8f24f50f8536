#pragma once
// A small persisted class of the tests' own with a property of every type
// string the convention admits, declared with the module's convention.
#include "QimPersistedClass.h"
#include "kest/ElementComponent.h"
#include "kest/ExternalObject.h"

namespace qimtest {

// Stands in for the title's position enumeration, registered under its type string.
enum class ProbePosition : int32_t { Left = 0, Centre = 1, Right = 2 };

}  // namespace qimtest

QIM_ENUM_RANGE(qimtest::ProbePosition, Left, Right);

namespace qimtest {

#define QIMTEST_STORED_PROBE_PROPERTIES(P, C)                                                                  \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, STORE(nullptr))                 \
    P(C, PLAIN, double, Width, "double", VAL, SET, CTOR(1.5))                                                  \
    P(C, PLAIN, kest::Bool, Flag, "Bool", VAL, SET, CTOR(true))                                                \
    P(C, PLAIN, ProbePosition, Position, "ViewportTitlePositionType", VAL_MUT, SET, CTOR(ProbePosition::Left)) \
    P(C, PLAIN, kest::Vector3d, Point, "kest::Vector3d", REF, SET, NONE)                                       \
    P(C, PLAIN, kest::Box3d, Box, "kest::Box3d", REF, SET, NONE)                                               \
    P(C, PLAIN, kest::ElementId, Target, "ElementId", VAL, SET, CTOR(kest::ElementId::InvalidID))              \
    P(C, PLAIN, std::wstring, Label, "std::wstring", REF, SET, NONE)                                           \
    P(C, PLAIN, kest::UniIdentity, Uid, "kest::UniIdentity", REF, SET, NONE)                                   \
    P(C, PLAIN, kest::IDocument*, Document, "kest::IDocument*", NONE, NONE, STORE(nullptr))

class StoredProbe : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(StoredProbe, QIMTEST_STORED_PROBE_PROPERTIES)

public:
    StoredProbe() { InitializeObject(); }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }

    kest::IDocument* GetDocumentLink() const { return Document; }
    void SetDocumentLink(kest::IDocument* document) { Document = document; }
};

// A persisted class whose schema is never registered: the host cannot store it.
#define QIMTEST_UNREGISTERED_PROPERTIES(P, C) P(C, PLAIN, double, Width, "double", VAL, SET, CTOR(1.0))

class UnregisteredProbe : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(UnregisteredProbe, QIMTEST_UNREGISTERED_PROPERTIES)

public:
    bool SetOwnerElement(kest::IElement*) override { return true; }
    kest::IElement* GetOwnerElement() override { return nullptr; }
    const kest::IElement* GetOwnerElement() const override { return nullptr; }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }
};

// A component kind of the tests' own, as a later module's would be.
class IProbeComponent : public kest::IElementComponent {
public:
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
};

// A persisted component: stored with its element through its class schema.
#define QIMTEST_COMPONENT_PROBE_PROPERTIES(P, C)                                     \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, NONE) \
    P(C, PLAIN, double, Width, "double", VAL, SET, CTOR(1.0))                        \
    P(C, PLAIN, std::wstring, Label, "std::wstring", REF, SET, NONE)

class ComponentProbe : public kest::NdbObjectSchematic, public IProbeComponent {
    QIM_PERSISTED_CLASS(ComponentProbe, QIMTEST_COMPONENT_PROBE_PROPERTIES)
};

}  // namespace qimtest
