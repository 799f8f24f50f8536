/*
 * Checks what persisted classes and components have in common, with small probe classes and the
 * drawing layout's own: kind queries, the property schema, default values, setters and the link to
 * the owner element. BoundProbe gives a test a probe held by an element of the document, because
 * without an owner a mark has nowhere to go. ChangeRecorder logs the phases of a change and the
 * regenerator logs marks, so the tests can compare their order. For a public setter that order is
 * validate, pre-change, the write, post-change, then the mark.
 */
#include <gtest/gtest.h>

#include "ProbeClasses.h"
#include "QimDrawingLayoutComponent.h"
#include "QimDrawingLayoutFrameBehavior.h"
#include "QimTitleSnapComponent_deprecated.h"
#include "QimViewPortParametersCustomizer.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "QimViewportTitleUiManipulatorComponent_deprecated.h"
#include "TestSupport.h"
#include "kest/GenericElement.h"
#include "kest/NdbValue.h"

namespace {

using qimtest::Probe;
using Phase = kest::NdbDataChangeUtils::Phase;

// What the change notifications had told when each mark came.
class PhasesAtMark final : public kest::IRegenDataObserver {
public:
    // Observes from construction to destruction, and keeps a plain pointer and a reference, so
    // both the regenerator and the recorder must outlive this object. Declare it after the
    // recorder.
    PhasesAtMark(kest::IRegenerator* regenerator, const qimtest::ChangeRecorder& changes)
        : m_regenerator(regenerator), m_changes(changes) {
        m_regenerator->AddDataObserver(this);
    }
    ~PhasesAtMark() override { m_regenerator->RemoveDataObserver(this); }
    // A copy would remove itself on destruction without ever having been added, so copying is
    // ruled out.
    PhasesAtMark(const PhasesAtMark&) = delete;
    PhasesAtMark& operator=(const PhasesAtMark&) = delete;
    void OnDataUse(const kest::RegenDataId&, bool) override {}
    // Stores a copy of the phases at the moment of the mark. Read afterwards, the recorder could
    // not tell whether the mark came before or after post-change.
    void OnDataMarked(const kest::RegenDataId&) override { Seen.push_back(m_changes.Phases()); }
    std::vector<std::vector<Phase>> Seen;

private:
    kest::IRegenerator* m_regenerator;
    const qimtest::ChangeRecorder& m_changes;
};

class PersistedClass : public qimtest::DocumentTest {
protected:
    // Runs once before the first test of this suite, so the tests can rely on Probe's schema being
    // registered.
    static void SetUpTestSuite() { Probe::AddNdbSchema(); }

    // A probe bound to a generic element of the test document.
    Probe* BoundProbe() {
        auto* element = kest::IGenericElement::Create(m_document.get(), L"probe", kest::UniIdentity::InvalidUid);
        // CreateNdbObject hands out a pointer to the base class. Releasing it and wrapping it
        // again as Probe keeps a single owner throughout.
        auto probe = kest::OwnerPtr<Probe>(static_cast<Probe*>(Probe::CreateNdbObject().release()));
        // Taken before the move below, which leaves probe empty. The element owns the object from
        // then on, so the pointer returned is good only as long as the element holds it.
        Probe* raw = probe.get();
        element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(probe)));
        return raw;
    }

    const std::vector<kest::RegenDataId>& Marks() { return m_regen->MarkedIds(); }
};

TEST_F(PersistedClass, KindQueriesComparePointersThenAskTheBases) {
    Probe probe;
    EXPECT_EQ(probe.QueryObject(nullptr), nullptr);
    EXPECT_EQ(probe.QueryObject(Probe::ClassType()), &probe);
    EXPECT_STREQ(probe.ObjectKind(), "qimtest::Probe");
    // Kinds are compared by address, so ClassType must return the very string held in the table of
    // unique strings.
    EXPECT_EQ(Probe::ClassType(), kest::UniqueString::Find("qimtest::Probe", false)->c_str());

    // The same characters at another address are not the class's kind, and no base knows them.
    const std::string sameText = "qimtest::Probe";
    EXPECT_EQ(probe.QueryObject(sameText.c_str()), nullptr);

    // Kinds of the bases answer the matching face.
    EXPECT_EQ(kest::ObjectCast<kest::IExternalObject>(&probe), static_cast<kest::IExternalObject*>(&probe));
    EXPECT_EQ(kest::ObjectCast<kest::NdbObject>(&probe), static_cast<kest::NdbObject*>(&probe));
    EXPECT_EQ(kest::ObjectCast<kest::IDbObject>(&probe), static_cast<kest::IDbObject*>(&probe));
    // Asked through an interface, the object finds its class.
    kest::IExternalObject* face = &probe;
    // The way down from an interface goes through the object's own query, which knows the full
    // class; asking for an unrelated class on the next line gives null.
    EXPECT_EQ(kest::ObjectCast<Probe>(face), &probe);
    EXPECT_EQ(kest::ObjectCast<qim::ViewportTitleType>(face), nullptr);
}

// Every kind string a query of these classes could meet.
std::vector<const char*> KnownKinds() {
    // The last entry is a kind that none of the tested classes has, so the list also covers a
    // query that must end in null.
    return {kest::IObject::ClassType(),
            kest::IDbObject::ClassType(),
            kest::INoElementIdDbObject::ClassType(),
            kest::NdbObject::ClassType(),
            kest::NdbObjectSchematic::ClassType(),
            kest::IExternalObject::ClassType(),
            kest::IExternalData::ClassType(),
            kest::IElement::ClassType(),
            kest::IGenericElement::ClassType(),
            qim::IEntity::ClassType(),
            qim::ITypeEntity::ClassType(),
            qim::IViewportTitleType::ClassType(),
            qim::ViewportTitle::ClassType(),
            qim::ViewportTitleType::ClassType(),
            Probe::ClassType(),
            kest::UniqueString::Find("qim::Unknown", true)->c_str()};
}

// One base's own kind query, called without virtual dispatch. (clang 14 does
// not expand a qualified call inside a fold expression.)
template <class Base, class Self>
void* AskBase(const Self& object, const char* kind) {
    // The qualified call runs Base's own version. A plain call would reach Self's override, and
    // the test would compare the flat query with itself.
    return object.Base::QueryObject(kind);
}

// The flat query answers what asking the class and then each base in turn answers.
template <class Self, class... Bases>
void ExpectFlatQueryAsTheChain(const Self& object) {
    for (const char* kind : KnownKinds()) {
        SCOPED_TRACE(kind);
        // Starts with the class's own kind; the fold below then asks the bases in the order given
        // and keeps the first answer that is not null. The order of the template arguments
        // matters: a kind known to two bases, such as a shared interface, may give a different
        // address from each, and the first one counts.
        void* chained = kind == Self::ClassType() ? const_cast<Self*>(&object) : nullptr;
        ((chained = chained ? chained : AskBase<Bases>(object, kind)), ...);
        EXPECT_EQ(object.QueryObject(kind), chained);
    }
}

TEST(FlatKindQuery, AnswersAsTheClassThenItsBases) {
    {
        SCOPED_TRACE("Probe");
        ExpectFlatQueryAsTheChain<Probe, kest::NdbObjectSchematic, kest::IExternalObject>(Probe());
    }
    {
        SCOPED_TRACE("ViewportTitle");
        ExpectFlatQueryAsTheChain<qim::ViewportTitle, kest::NdbObjectSchematic, kest::IExternalObject>(
            qim::ViewportTitle());
    }
    {
        SCOPED_TRACE("ViewportTitleType");
        // The bases are named in the order in which they are to be asked, with the schematic base
        // first.
        ExpectFlatQueryAsTheChain<qim::ViewportTitleType, kest::NdbObjectSchematic, qim::IViewportTitleType,
                                  kest::IExternalData>(qim::ViewportTitleType());
    }
}

TEST_F(PersistedClass, SchemaListsThePropertiesInDeclarationOrder) {
    const kest::NdbClassSchema* schema = Probe::GetStaticClassSchema();
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->GetClassName(), "Probe");
    EXPECT_EQ(schema->GetParentName(), "kest::NdbObjectSchematic");
    EXPECT_EQ(schema->GetParentClassId(), kest::NdbObjectSchematic::GetClassId());
    EXPECT_EQ(schema->GetModuleName(), "QimDrawingLayout");
    EXPECT_EQ(schema->GetModuleGuid(), kest::GuidUtils::FromString("{F12F54AB-7FE2-461B-8210-88CCA1C7E7A0}"));
    EXPECT_EQ(schema->GetObjectSize(), sizeof(Probe));

    struct Row {
        const char* name;
        const char* type;
        kest::NdbStorageKind kind;
        uint32_t attributes;
        kest::NdbValueRange range = {};  // an enumeration's, from its first to its last value
    };
    // Rows follow the order in which the properties are registered. The last number in each kind
    // is the size in bytes: 8 for a pointer, which assumes a 64-bit build, and sizeof for the
    // string and the identity, whose size depends on the library. Preview is the one row with
    // attributes 0, and Kind the one with a range, from 0 to 1.
    const Row expected[] = {
        {"pOwnerElement", "kest::IElement*", {7, 6, 4, 8}, 0x111},
        {"Width", "double", {1, 2, 0, 8}, 0x111},
        {"Box", "kest::Box3d", {1, 9, 1, 48}, 0x111},
        {"Label", "std::wstring", {3, 0, 0, sizeof(std::wstring)}, 0x111},
        {"Kind", "ProbeKind", {1, 9, 1, 4}, 0x111, {true, 0, 1}},
        {"Flag", "Bool", {1, 3, 1, 1}, 0x111},
        {"Point", "kest::Vector3d", {1, 9, 1, 24}, 0x111},
        {"Target", "ElementId", {2, 10, 1, 8}, 0x111},
        {"Uid", "kest::UniIdentity", {4, 0, 0, sizeof(kest::UniIdentity)}, 0x111},
        {"Document", "kest::IDocument*", {7, 6, 4, 8}, 0x111},
        {"Preview", "Bool", {1, 3, 1, 1}, 0},
        {"Level", "double", {1, 2, 0, 8}, 0x111},
    };
    const auto& properties = schema->GetProperties();
    // Ends the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(properties.size(), std::size(expected));
    for (size_t i = 0; i < properties.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(properties[i].Name, expected[i].name);
        EXPECT_EQ(properties[i].TypeString, expected[i].type);
        EXPECT_EQ(properties[i].Kind, expected[i].kind);
        EXPECT_EQ(properties[i].Attributes, expected[i].attributes);
        EXPECT_EQ(properties[i].Range, expected[i].range);
        if (i > 0) {
            // Offsets must rise strictly, so the order of registration is also the order of the
            // members in memory and no two properties share a place.
            EXPECT_GT(properties[i].Offset, properties[i - 1].Offset);
        }
    }
    // The admitted raw pointers raise no assertion.
    EXPECT_TRUE(m_asserts.All().empty());
}

TEST_F(PersistedClass, OffsetsReachTheMembers) {
    Probe probe;
    probe.SetLabel(L"视口");
    probe.SetTarget(kest::ElementId(42));
    const kest::NdbClassSchema* schema = Probe::GetStaticClassSchema();
    // Read finds the member through the offset in the schema, so a wrong offset would return the
    // bytes of some other member.
    EXPECT_EQ(kest::NdbSchemaAccess::Read(&probe, *schema->FindProperty("Label")),
              kest::NdbValue(std::wstring(L"视口")));
    EXPECT_EQ(kest::NdbSchemaAccess::Read(&probe, *schema->FindProperty("Target")),
              kest::NdbValue(kest::ElementId(42)));
    // Width was not written here; 1.5 is the value it has from construction.
    EXPECT_EQ(kest::NdbSchemaAccess::Read(&probe, *schema->FindProperty("Width")), kest::NdbValue(1.5));
}

TEST_F(PersistedClass, DefaultColumnGivesEachWayOfDefault) {
    // Must exist before the object is created, since the notifying writes happen inside
    // CreateNdbObject.
    qimtest::ChangeRecorder changes;
    kest::OwnerPtr<kest::NdbObject> object = Probe::CreateNdbObject();
    auto* probe = kest::ObjectCast<Probe>(object.get());
    ASSERT_NE(probe, nullptr);
    // CTOR: the member's initialiser; INIT: the notifying write; STORE: a plain store; NONE: zero.
    EXPECT_EQ(probe->GetWidth(), 1.5);
    EXPECT_EQ(probe->GetTarget(), kest::ElementId::InvalidID);
    EXPECT_EQ(probe->GetLabel(), L"标签");
    EXPECT_EQ(probe->GetKind(), qimtest::ProbeKind::B);
    EXPECT_EQ(probe->GetPoint(), kest::Vector3d(1, 2, 3));
    EXPECT_EQ(probe->GetFlag(), true);
    EXPECT_EQ(probe->GetPreview(), false);
    EXPECT_EQ(probe->GetLevel(), qimtest::Watched(0.0));
    EXPECT_EQ(probe->GetBox(), kest::Box3d());
    EXPECT_EQ(probe->GetOwnerElement(), nullptr);
    // One notifying write per INIT line, none for the others.
    std::vector<Phase> threeWrites;
    // Three writes of three phases each make nine entries, which must appear in this order with
    // nothing between them.
    for (int i = 0; i < 3; ++i)
        threeWrites.insert(threeWrites.end(), {Phase::Validate, Phase::PreChange, Phase::PostChange});
    EXPECT_EQ(changes.Phases(), threeWrites);

    // Run again, it gives the INIT and STORE values back, notifying the
    // element the object is bound to, and leaves the CTOR values.
    Probe* bound = BoundProbe();
    // The id has to be read now, because InitializeObject also sets the owner back to null and the
    // probe could not name its element afterwards.
    const kest::ElementId boundId = bound->GetOwnerElementId();
    // Moves three values off their defaults. After the second initialisation Width must still be
    // 7.0, while the label and the flag must be back at 标签 and true.
    bound->SetWidth(7.0);
    bound->SetLabel(L"x");
    bound->SetFlag(false);
    // The three setters above notified as well; clearing both logs leaves just what
    // InitializeObject does.
    changes.Clear();
    m_document->ClearChangeRecords();
    bound->InitializeObject();
    EXPECT_EQ(bound->GetWidth(), 7.0);
    EXPECT_EQ(bound->GetLabel(), L"标签");
    EXPECT_EQ(bound->GetFlag(), true);
    EXPECT_EQ(bound->GetOwnerElement(), nullptr);
    EXPECT_EQ(changes.Phases(), threeWrites);
    EXPECT_EQ(m_document->GetChangedElementIds(), (std::unordered_set<kest::ElementId>{boundId}));
}

TEST_F(PersistedClass, ProtectedSetterNotifiesButNeverMarks) {
    Probe* probe = BoundProbe();
    qimtest::ChangeRecorder changes;
    m_document->ClearChangeRecords();

    probe->WriteWidthQuietly(7.0);
    EXPECT_EQ(changes.Phases(), (std::vector<Phase>{Phase::Validate, Phase::PreChange, Phase::PostChange}));
    // Width does have a regeneration-data id, as a later test shows with the public setter, so the
    // missing mark is due to this setter and not to the property.
    EXPECT_TRUE(Marks().empty());
    // The write still counts as a change to the owner element, even without a mark.
    EXPECT_EQ(m_document->GetChangedElementIds().count(probe->GetOwnerElementId()), 1u);
    EXPECT_EQ(probe->WidthRaw(), 7.0);
}

TEST_F(PersistedClass, PublicSetterMarksAfterTheNotifications) {
    Probe* probe = BoundProbe();
    qimtest::ChangeRecorder changes;
    PhasesAtMark atMark(m_document->GetRegenerator(), changes);
    std::vector<Phase> phasesAtWrite;
    // A starting value that matches no expected result, so the test fails if the hook below is
    // never called.
    size_t marksAtWrite = 99;
    // Runs at the moment the value is assigned and notes what has happened so far: two phases and
    // no mark are expected, against three phases and one mark once the setter has returned.
    qimtest::Watched::OnAssign = [&] {
        phasesAtWrite = changes.Phases();
        marksAtWrite = Marks().size();
    };
    probe->SetLevel(8.0);
    // The hook is static and refers to local variables of this test, so it must be removed before
    // they go out of scope.
    qimtest::Watched::OnAssign = nullptr;

    // The value lands inside the notifications, before any mark; the mark follows them.
    EXPECT_EQ(phasesAtWrite, (std::vector<Phase>{Phase::Validate, Phase::PreChange}));
    EXPECT_EQ(marksAtWrite, 0u);
    EXPECT_EQ(changes.Phases(), (std::vector<Phase>{Phase::Validate, Phase::PreChange, Phase::PostChange}));
    EXPECT_EQ(Marks(), (std::vector<kest::RegenDataId>{probe->GetLevelRdId()}));
    // One inner list means one mark, and its three phases show that post-change had already been
    // sent.
    EXPECT_EQ(atMark.Seen, (std::vector<std::vector<Phase>>{{Phase::Validate, Phase::PreChange, Phase::PostChange}}));
    EXPECT_EQ(m_document->GetOpenChangeCount(), 0);
    // A property without a regeneration-data id marks nothing.
    EXPECT_TRUE(probe->SetLabel(L"x"));
    EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(PersistedClass, WriteAccessGetterLeavesTheChangeOpen) {
    Probe* probe = BoundProbe();
    qimtest::ChangeRecorder changes;
    // Drops what the regenerator logged while the probe was set up, so the ids checked at the end
    // come from the access below.
    m_regen->Clear();

    // The getter notifies first and then returns a reference. It cannot know when the caller has
    // finished writing, so no post-change follows and the change stays open, where a normal setter
    // leaves a count of 0.
    probe->WidthForWrite() = 9.0;
    EXPECT_EQ(changes.Phases(), (std::vector<Phase>{Phase::Validate, Phase::PreChange}));
    EXPECT_EQ(m_document->GetOpenChangeCount(), 1);
    EXPECT_EQ(probe->GetWidth(), 9.0);
    // It validated the data use of a property with a regeneration-data id.
    EXPECT_FALSE(m_regen->ValidatedIds().empty());
}

TEST_F(PersistedClass, RegenerationIdsOfAnObjectWithoutOwner) {
    Probe a;
    Probe b;
    EXPECT_EQ(a.GetWidthRdId().ObjectId, kest::ElementId::InvalidID.AsInt64());
    EXPECT_EQ(a.GetWidthRdId().ExtendedDataId, -1);
    // Without an owner the object part of the id is the invalid element id, so two unbound probes
    // get equal ids for the same property.
    EXPECT_EQ(a.GetWidthRdId(), b.GetWidthRdId());
    EXPECT_NE(a.GetWidthRdId().DataId, a.GetBoxRdId().DataId);
    // The data part is made from the property name and the class name, so it is the same for all
    // objects of the class; the object part tells bound ones apart.
    EXPECT_EQ(a.GetWidthRdId().DataId, kest::IRegeneratorDataIdCreator::CreateRegenDataId("Width", "Probe"));
    // Marks and data-use checks have nowhere to go and do nothing.
    a.SetWidth(3.0);
    a.MarkBoxRdId();
    // The value is stored even though there is no element to notify or mark.
    EXPECT_EQ(a.GetWidth(), 3.0);
}

TEST_F(PersistedClass, OwnerLinkIsSetWithoutNotification) {
    Probe* probe = BoundProbe();
    kest::IElement* other = kest::IGenericElement::Create(m_document.get(), L"other", kest::UniIdentity::InvalidUid);
    qimtest::ChangeRecorder changes;
    m_regen->Clear();

    EXPECT_TRUE(probe->SetOwnerElement(other));
    // The owner is a registered property, yet setting it sends no notification, unlike the setters
    // for ordinary values.
    EXPECT_TRUE(changes.Events().empty());
    EXPECT_EQ(probe->GetOwnerElement(), other);
    EXPECT_EQ(static_cast<const Probe*>(probe)->GetOwnerElement(), other);
    EXPECT_EQ(probe->GetOwnerElementId(), other->GetElementId());
    EXPECT_EQ(probe->GetDocument(), m_document.get());
    // Marks follow the new owner.
    probe->SetWidth(2.0);
    ASSERT_EQ(Marks().size(), 1u);
    // The id is built from the owner at the time of the write, so the mark names the new element
    // and not the one from BoundProbe.
    EXPECT_EQ(Marks()[0].ObjectId, other->GetElementId().AsInt64());

    // Null is a valid owner and simply unbinds: the document and the owner id then read as null
    // and invalid.
    EXPECT_TRUE(probe->SetOwnerElement(nullptr));
    EXPECT_EQ(probe->GetDocument(), nullptr);
    EXPECT_EQ(probe->GetOwnerElementId(), kest::ElementId::InvalidID);
}

TEST_F(PersistedClass, WeakOwnerReadsNullOnceTheElementIsGone) {
    qimtest::WeakProbe::AddNdbSchema();
    // This way of holding the owner registers no property, so the link is not part of the schema.
    EXPECT_TRUE(qimtest::WeakProbe::GetStaticClassSchema()->GetProperties().empty());

    auto* element = kest::IGenericElement::Create(m_document.get(), L"owner", kest::UniIdentity::InvalidUid);
    const kest::ElementId id = element->GetElementId();
    qimtest::WeakProbe probe;
    EXPECT_EQ(probe.GetOwnerElement(), nullptr);
    EXPECT_TRUE(probe.SetOwnerElement(element));
    EXPECT_EQ(probe.GetOwnerElement(), element);
    EXPECT_EQ(static_cast<const qimtest::WeakProbe&>(probe).GetOwnerElement(), element);

    // From here on the local element pointer must not be used; the test asks the document by id
    // and the probe for its link.
    m_document->DeleteElement(id);
    ASSERT_EQ(m_document->GetElement(id), nullptr);
    // The probe was not told of the deletion. It must find out for itself that the element is gone
    // and answer null, not the old address.
    EXPECT_EQ(probe.GetOwnerElement(), nullptr);
    EXPECT_TRUE(probe.SetOwnerElement(nullptr));
    EXPECT_EQ(probe.GetOwnerElement(), nullptr);
}

TEST_F(PersistedClass, UnstoredRawOwnerIsNoProperty) {
    qimtest::RawOwnerProbe::AddNdbSchema();
    const auto& properties = qimtest::RawOwnerProbe::GetStaticClassSchema()->GetProperties();
    // Width is the only entry, so the raw owner pointer was left out. Stopping on a different
    // count also protects the access to the first entry below.
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0].Name, "Width");

    auto* element = kest::IGenericElement::Create(m_document.get(), L"owner", kest::UniIdentity::InvalidUid);
    qimtest::RawOwnerProbe probe;
    EXPECT_EQ(probe.GetWidth(), 4.0);
    EXPECT_EQ(probe.GetOwnerElement(), nullptr);
    qimtest::ChangeRecorder changes;
    EXPECT_TRUE(probe.SetOwnerElement(element));
    EXPECT_TRUE(changes.Events().empty());
    EXPECT_EQ(static_cast<const qimtest::RawOwnerProbe&>(probe).GetOwnerElement(), element);
}

TEST_F(PersistedClass, PropertyBeforeItsSchemaRegistersNothing) {
    // With no schema to add to, the call must give up with a warning and return 0 before it
    // touches the null pointer.
    const int type = kest::InferTypeAndAddPropertySchema<double>(nullptr, "Width", "double", 8, 0x111);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pClassSchema是空？"}));
}

TEST_F(PersistedClass, MisdeclaredClassAssertsAndIsRegisteredAnyway) {
    // The same faulty declaration is registered with assertions off and then on, to compare how
    // the two journal entries are reported.
    for (bool assertEnabled : {false, true}) {
        SCOPED_TRACE(assertEnabled);
        m_asserts.Clear();
        kest::SetAssertEnabled(assertEnabled);
        qimtest::Misnamed::AddNdbSchema();
        // The switch is global, so it is turned off again right after the call and does not stay
        // on when the test ends.
        kest::SetAssertEnabled(false);

        const auto& journal = m_asserts.All();
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[0].Text, "!\"Please declare \"\"qim::Misnamed\"\" with full namespace\"");
        EXPECT_EQ(journal[1].Text,
                  "!\"Raw pointer as property who supports archive must be only kest::IDocument* or IElement*\"");
        // An entry is marked as logged when assertions are off, and not when they are on; the
        // function name is checked for the logged case only.
        EXPECT_EQ(journal[0].Logged, !assertEnabled);
        if (!assertEnabled) {
            EXPECT_EQ(journal[0].Function, "qim::Misnamed::AddNdbSchema");
        }
        const kest::NdbClassSchema* schema = qimtest::Misnamed::GetStaticClassSchema();
        ASSERT_NE(schema, nullptr);
        // The count is still one after the second pass, so registering the class again does not
        // add its property twice.
        EXPECT_EQ(schema->GetProperties().size(), 1u);
    }
}

// A component answers every kind of its interface's chain, down to the
// database object without element id the host asks components for.
template <class Component>
void ExpectComponentKinds(const char* name) {
    SCOPED_TRACE(name);
    Component component;
    // The casts start from the interface pointer, so they depend on the object's own query and not
    // on what the compiler knows about Component.
    kest::IElementComponent* face = &component;
    EXPECT_EQ(kest::ObjectCast<kest::IElementComponent>(face), face);
    EXPECT_EQ(kest::ObjectCast<kest::INoElementIdDbObject>(face), static_cast<kest::INoElementIdDbObject*>(face));
    EXPECT_EQ(kest::ObjectCast<kest::IDbObject>(face), static_cast<kest::IDbObject*>(face));
    // The way back must give the address of the whole component, whatever the place of the
    // interface inside it.
    EXPECT_EQ(kest::ObjectCast<Component>(face), &component);
}

// The list is kept by hand: a new component class is covered once it has a line here.
TEST(ComponentKinds, EveryComponentAnswersItsWholeInterfaceChain) {
    ExpectComponentKinds<qim::ViewportTitleParametersCustomizer>("title customizer");
    ExpectComponentKinds<qim::ViewPortParametersCustomizer>("viewport customizer");
    ExpectComponentKinds<qim::ViewportTitleRegenerationComponent>("title regeneration");
    ExpectComponentKinds<qim::ViewportTitleViewSpecificShapeComponent>("title view-specific shape");
    ExpectComponentKinds<qim::ViewportTitleTransformationComponent>("title transformation");
    ExpectComponentKinds<qim::ViewportTitleUiManipulatorComponent_deprecated>("retired manipulator");
    ExpectComponentKinds<qim::TitleSnapComponent_deprecated>("retired snap");
    ExpectComponentKinds<qim::DrawingLayoutFrameViewSpecificShapeComponent>("frame view-specific shape");
    ExpectComponentKinds<qim::DrawingLayoutFrameTransformationComponent>("frame transformation");
}

TEST(RuntimeClassName, NamesTheClassWithItsNamespace) {
    // What typeid gives as a name depends on the compiler, so the helper's result is held to one
    // form: the word class, a space and the full name with its namespace.
    EXPECT_EQ(qim::persisted::RuntimeClassName(typeid(qim::ViewportTitleType)), "class qim::ViewportTitleType");
    EXPECT_EQ(qim::persisted::RuntimeClassName(typeid(kest::NdbObjectSchematic)), "class kest::NdbObjectSchematic");
}

}  // namespace
