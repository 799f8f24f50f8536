/*
 * Checks the calculators that a title's regeneration component hands over: their order, outputs
 * and inputs, when they run, and what they do when something they need is missing. Some tests hold
 * the calculators in a list and call them directly; others edit the document and compare the
 * recorded runs, in which a style forwarder comes before the box and the box before the graphics.
 * SetUp has regenerated once already, so a recorded run shows what the test's own edits caused.
 * The last test ties a title's box into a cycle and expects another title to run as usual.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BehaviourFixture.h"
#include "Fakes.h"
#include "kest/ElementTransformation.h"
#include "kest/GraphicsText.h"
#include "qim/CalculatorBase.h"

namespace {

using behaviourtest::BehaviourTest;
using Names = std::vector<std::wstring>;
using Ids = std::vector<kest::RegenDataId>;

// The names must equal what GetCalculatorName returns, for both ByName and the recorded runs are
// matched by them. By their outputs, kGrep writes the graphics, kPosition the box, and kName and
// kRatio the title's two style ids.
const wchar_t* const kGrep = L"ViewportTitleGrepCalculator";
const wchar_t* const kPosition = L"ViewportPositionChangedCalculator";
const wchar_t* const kName = L"ViewportTitleNameTextStyleChangedCalculator";
const wchar_t* const kRatio = L"ViewportTitleRatioTextStyleChangedCalculator";

using TitleRegeneration = BehaviourTest;

// This is the order of handing over, not of running: graphics come first here, yet they run last,
// because running follows from what each calculator reads and writes.
TEST_F(TitleRegeneration, HandsOverFourCalculatorsInOrderWithTheirOutputs) {
    behaviourtest::CalculatorList list = Calculators(m_title);
    ASSERT_EQ(list.Calculators.size(), 4u);
    const kest::IElement* element = m_title->GetOwnerElement();
    const Names names = {kGrep, kPosition, kName, kRatio};
    // The last two write data of the title, not of the style. The box calculator reads those same
    // ids, and that is how a style edit reaches the box.
    const Ids outputs = {element->GetElementModelShape()->GetGraphicsElementShapeRdId(), m_title->GetBoundingBoxRdId(),
                         m_title->GetNameTextStyleIdRdId(), m_title->GetRatioTextStyleIdRdId()};
    for (size_t i = 0; i < 4; ++i) {
        const kest::ICalculator& calculator = *list.Calculators[i];
        EXPECT_EQ(calculator.GetCalculatorName(), names[i]);
        EXPECT_EQ(calculator.GetRegenDataId(), outputs[i]) << i;
        EXPECT_EQ(calculator.GetDocument(), m_document.get());
        EXPECT_EQ(calculator.GetTargetElement(), element);
        // None asks to be run merely because it was added.
        EXPECT_FALSE(list.RunWhenAdded[i]);
    }
    const auto* component = element->GetComponent<kest::IElementRegenerationComponent>();
    EXPECT_TRUE(component->AreCalculatorsEnabled());
    EXPECT_TRUE(component->IsCopiedWithElement());
    EXPECT_EQ(component->GetOwnerElement(), element);
}

TEST_F(TitleRegeneration, CalculatorsReportTheirInputsInOrderWithAndWithoutATitleType) {
    const kest::IModelView* sheetView = m_layout->GetModelView();
    const Ids typeIds = {m_type->GetStyleTypeRdId(), m_type->GetIndexCharSizeRdId(),
                         m_type->GetDistanceBetweenNameLineRdId(), m_type->GetDistanceBetweenLineLineRdId(),
                         m_type->GetDistanceBetweenNameRatioRdId()};
    // The order of the passes matters: the second one takes the type off the same title, and
    // nothing puts it back.
    for (const bool withType : {true, false}) {
        SCOPED_TRACE(withType ? "with a title type" : "without a title type");
        if (!withType) m_title->GetOwnerElement()->GetBasicInformation()->SetTypeId(kest::ElementId::InvalidID);
        behaviourtest::CalculatorList list = Calculators(m_title);
        Ids position = {sheetView->GetViewScaleRdId(), sheetView->GetViewDirectionRdId(),
                        m_viewport->GetPositionRdId()};
        // The type's ids go between the viewport's position and the two style ids. With a type the
        // box calculator reports 3 + 5 + 2 = 10 inputs, without one 3 + 2 = 5.
        if (withType) position.insert(position.end(), typeIds.begin(), typeIds.end());
        position.push_back(m_title->GetNameTextStyleIdRdId());
        position.push_back(m_title->GetRatioTextStyleIdRdId());
        // One row for each calculator, in the order they are handed over. The first row holds the
        // box's id, which is what makes the graphics run after the box.
        const std::vector<Ids> expected = {
            {m_title->GetBoundingBoxRdId(), sheetView->GetViewScaleRdId(), sheetView->GetViewDirectionRdId()},
            position,
            {m_nameStyle->GetStyleChangeRdId()},
            {m_ratioStyle->GetStyleChangeRdId()}};
        for (size_t i = 0; i < 4; ++i) {
            Ids reported;
            list.Calculators[i]->ReportInputDataIds(reported);
            EXPECT_EQ(reported, expected[i]) << kest::ToUtf8(list.Calculators[i]->GetCalculatorName());
        }
    }
}

// One row of the style test: EditsNameStyle picks the style to edit, and Forwarder is the
// calculator expected to run first.
struct StyleEditCase {
    const char* Title;
    bool EditsNameStyle;
    const wchar_t* Forwarder;
};

// gtest would otherwise print the case's bytes, padding included.
void PrintTo(const StyleEditCase& c, std::ostream* out) { *out << c.Title; }

class TextStyleEdit : public BehaviourTest, public ::testing::WithParamInterface<StyleEditCase> {};

// The edit travels in three steps: the forwarder reads the style's change and writes the title's
// style id data, the box calculator reads that, and the graphics calculator reads the box.
TEST_P(TextStyleEdit, RunsTheForwarderThenTheBoxThenTheGraphics) {
    const qim::TextStyle* style = GetParam().EditsNameStyle ? m_nameStyle : m_ratioStyle;
    const kest::Box3d before = m_title->GetBoundingBox();
    EditableStyle(style)->SetCharSize(style->GetCharSize() * 2);
    EXPECT_EQ(Regenerate(), (Names{On(GetParam().Forwarder, m_title), On(kPosition, m_title), On(kGrep, m_title)}));
    EXPECT_NE(m_title->GetBoundingBox(), before) << "bigger text makes a bigger title";
    // With no edit in between, a second regeneration has nothing to run.
    EXPECT_EQ(Regenerate(), Names{});
}

// gtest makes the returned Title part of the test's name, so it has to be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Styles, TextStyleEdit,
                         ::testing::Values(StyleEditCase{"NameStyle", true, kName},
                                           StyleEditCase{"RatioStyle", false, kRatio}),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST_F(TitleRegeneration, AnInvalidNameStyleIdReportsNothingAndAStyleEditLeavesTheTitle) {
    m_title->SetNameTextStyleId(kest::ElementId::InvalidID);
    m_title->SetRatioTextStyleId(kest::ElementId::InvalidID);
    // Uses up the changes made by clearing the ids, so that the empty run at the end speaks for
    // the style edit alone.
    Regenerate();
    ClearWarnings();
    behaviourtest::CalculatorList list = Calculators(m_title);
    Ids reported;
    list.ByName(kName)->ReportInputDataIds(reported);
    EXPECT_TRUE(reported.empty());
    // The style itself still exists and is edited, but no calculator reports it as an input any
    // more.
    EditableStyle(m_nameStyle)->SetCharSize(9.0);
    EXPECT_EQ(Regenerate(), Names{});
}

TEST_F(TitleRegeneration, MovingTheViewportMovesTheBoxByExactlyThatAndRebuildsTheGraphics) {
    const kest::Box3d before = m_title->GetBoundingBox();
    const kest::Vector3d d(35.5, -12.25, 0);
    m_viewport->MoveTo(m_viewport->GetLeftDownPoint() + d);
    // No forwarder is in the list, since the viewport's position is read by the box calculator
    // directly.
    EXPECT_EQ(Regenerate(), (Names{On(kPosition, m_title), On(kGrep, m_title)}));
    titletest::ExpectBox(m_title->GetBoundingBox(), before.GetMinPoint() + d, before.GetMaxPoint() + d);
    EXPECT_EQ(m_title->GetInsertPoint(), m_title->GetBoundingBox().GetMinPoint());
    // Graphics built now from the title serve as the measure. If the stored ones had been left
    // from before the move, their first child's box would lie elsewhere.
    const kest::OwnerPtr<kest::IGraphicsElementShape> fresh = m_title->CreateTitleGrep();
    ASSERT_NE(ModelGraphics(m_title), nullptr);
    EXPECT_EQ(ModelGraphics(m_title)->GetChildren()[0]->GetBox(), fresh->GetChildren()[0]->GetBox());
}

// Both moves mark the same position id before anything regenerates, and the box and graphics
// calculators still run once each.
TEST_F(TitleRegeneration, TwoMarksOfOneIdRunEachReaderOnce) {
    m_viewport->MoveTo(m_viewport->GetLeftDownPoint() + kest::Vector3d(1, 0, 0));
    m_viewport->MoveTo(m_viewport->GetLeftDownPoint() + kest::Vector3d(1, 0, 0));
    EXPECT_EQ(Regenerate(), (Names{On(kPosition, m_title), On(kGrep, m_title)}));
}

TEST_F(TitleRegeneration, ATypeEditRecomputesOnlyThatTypesTitles) {
    titletest::TitleProbe* same = CreateTitle();
    Equip(same);
    auto* otherType =
        kest::ObjectCast<qim::ViewportTitleType>(qim::IViewportTitleType::Create(m_document.get(), L"另一类型"));
    titletest::TitleProbe* other = CreateTitle();
    // The type is changed before Equip, which sets the default box and the offset from the title
    // as it then stands.
    other->GetOwnerElement()->GetBasicInformation()->SetTypeId(otherType->GetElementId());
    Equip(other);
    // Settles the new titles first, so that their creation does not show up in the runs compared
    // below.
    Regenerate();
    m_type->SetDistanceBetweenNameLine(m_type->GetDistanceBetweenNameLine() + 2.0);
    const Names ran = Regenerate();
    // Two titles share the edited type and each runs its box and its graphics: 2 x 2 = 4. The
    // third title, of the other type, adds nothing.
    EXPECT_EQ(ran.size(), 4u);
    for (const auto* title : {m_title, same}) {
        // The order between the two titles is left open. Searching for the graphics from the box's
        // place onwards checks only the order within one title.
        const auto position = std::find(ran.begin(), ran.end(), On(kPosition, title));
        ASSERT_NE(position, ran.end());
        EXPECT_NE(std::find(position, ran.end(), On(kGrep, title)), ran.end()) << "graphics after the box";
    }
    otherType->SetDistanceBetweenNameLine(otherType->GetDistanceBetweenNameLine() + 2.0);
    EXPECT_EQ(Regenerate(), (Names{On(kPosition, other), On(kGrep, other)}));
}

TEST_F(TitleRegeneration, ATitleWithoutItsViewportKeepsItsBox) {
    const kest::Box3d before = m_title->GetBoundingBox();
    m_title->SetViewportElementId(kest::ElementId::InvalidID);
    ClearWarnings();
    behaviourtest::CalculatorList list = Calculators(m_title);
    kest::ICalculator* position = list.ByName(kPosition);
    Ids reported;
    position->ReportInputDataIds(reported);
    EXPECT_TRUE(reported.empty());
    // Looks at the last warning only, so earlier ones from the same call would not matter.
    EXPECT_EQ(Warnings().back(), L"pViewport为空");
    ClearWarnings();
    // Called directly, Execute gives the same warning and returns with the box as it was.
    position->Execute();
    EXPECT_EQ(Warnings().back(), L"pViewport为空");
    EXPECT_EQ(m_title->GetBoundingBox(), before);
    // The same has to hold when the document runs the calculators instead of the test.
    Regenerate();
    EXPECT_EQ(m_title->GetBoundingBox(), before);
}

// The failure rows of the calculators, each on a title broken one way.
TEST_F(TitleRegeneration, CalculatorsWarnAndWriteNothingWhenTheirTitleIsMissing) {
    // Taken while the title is still there, because the component hands over nothing once its
    // element has no title.
    behaviourtest::CalculatorList list = Calculators(m_title);
    // The element's external object replaced by one that is no title.
    kest::IElement* element = m_title->GetOwnerElement();
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    ASSERT_TRUE(
        generic->SetExternalObject(kest::OwnerPtr<kest::IExternalObject>(new qim::TextStyle(qim::TextStyleInput()))));
    // The element has let its title go, so the fixture's pointer must not be used from here on.
    m_title = nullptr;
    for (const wchar_t* name : {kGrep, kPosition, kName, kRatio}) {
        ClearWarnings();
        Ids reported;
        list.ByName(name)->ReportInputDataIds(reported);
        list.ByName(name)->Execute();
        EXPECT_TRUE(reported.empty());
        // Two equal warnings are expected: one from ReportInputDataIds and one from Execute.
        EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pTitle为空", L"pTitle为空"})) << kest::ToUtf8(name);
    }
    // The title element gone altogether.
    m_document->DeleteElement(element->GetElementId());
    for (const wchar_t* name : {kGrep, kName}) {
        ClearWarnings();
        list.ByName(name)->Execute();
        EXPECT_EQ(Warnings(), std::vector<std::wstring>{L"pGenericElement为空"});
    }
}

TEST_F(TitleRegeneration, CalculatorsWarnForAMissingStyleOrModelShape) {
    behaviourtest::CalculatorList list = Calculators(m_title);
    m_title->SetNameTextStyleId(ViewportId());  // names no text style
    ClearWarnings();
    Ids reported;
    list.ByName(kName)->ReportInputDataIds(reported);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(Warnings().back(), L"pStyle为空");

    kest::IElement* element = m_title->GetOwnerElement();
    // Setting a null component takes the model shape away, which leaves the graphics calculator
    // without a place to write.
    ASSERT_TRUE(element->SetComponent<kest::IElementModelShape>(nullptr));
    ClearWarnings();
    list.ByName(kGrep)->Execute();
    EXPECT_EQ(Warnings().back(), L"pGenericElementModelShape为空");
}

TEST_F(TitleRegeneration, TheComponentAddsNothingWithoutATitleOrOwner) {
    // The same list goes through both calls, so the one check for emptiness further down covers
    // both components.
    behaviourtest::CalculatorList list;
    qim::ViewportTitleRegenerationComponent unbound;
    unbound.GetCalculators(&list);
    // The whole list can be compared without clearing first, since SetUp ends by clearing the
    // warnings.
    EXPECT_EQ(Warnings(), std::vector<std::wstring>{L"pGenericElement为空"});
    kest::IElement* plain = kest::IGenericElement::Create(m_document.get(), L"无标题", kest::UniIdentity());
    qim::ViewportTitleRegenerationComponent untitled(plain);
    ClearWarnings();
    untitled.GetCalculators(&list);
    EXPECT_EQ(Warnings(), std::vector<std::wstring>{L"pTitle为空"});
    EXPECT_TRUE(list.Calculators.empty());
    m_document->DeleteElement(plain->GetElementId());
    EXPECT_EQ(untitled.GetOwnerElement(), nullptr) << "the weak owner reads null once the element is gone";
}

// The ratio is the shown view's scale; the host marks the viewport's position
// when that view changes scale, so the drawn ratio follows.
TEST_F(TitleRegeneration, TheShownViewsScaleReachesTheDrawnRatio) {
    // Reads the graphics anew at each call, because regeneration replaces them. The node has to
    // carry the id 10001 and also be rich text.
    auto ratioText = [this]() -> std::wstring {
        for (const kest::IGraphicsNode* node : ModelGraphics(m_title)->GetChildren())
            if (node->GetId().AsInt() == 10001)
                if (const auto* text = kest::ObjectCast<kest::IGraphicsRichText>(node)) return text->GetText();
        return L"";
    };
    ASSERT_NE(ModelGraphics(m_title), nullptr);
    EXPECT_EQ(ratioText(), L"1:100");
    m_view->SetViewScale(0.02);
    EXPECT_EQ(Regenerate(), (Names{On(kPosition, m_title), On(kGrep, m_title)}));
    // The ratio is one over the scale: 1 / 0.02 = 50.
    EXPECT_EQ(ratioText(), L"1:50");
}

// A calculator of another element that reads the title's box and writes the
// viewport's position: the title's box calculator and it read each other.
class LoopComponent final : public qimtest::FakeComponent<kest::IElementRegenerationComponent> {
public:
    LoopComponent(kest::RegenDataId reads, kest::RegenDataId writes) : m_reads(reads), m_writes(writes) {}
    bool AreCalculatorsEnabled() const override { return true; }
    bool IsCopiedWithElement() const override { return false; }
    // Defined further down, since it creates a LoopCalculator, which is declared after this class.
    void GetCalculators(kest::ICalculatorCollection* calculators) const override;

private:
    kest::RegenDataId m_reads;
    kest::RegenDataId m_writes;
};

class LoopCalculator final : public qim::QimCalculatorBase {
public:
    // The id it writes goes to the base class as the calculator's own data id; the id it reads is
    // kept here and reported as its single input.
    LoopCalculator(kest::IDocument* document, kest::RegenDataId reads, kest::RegenDataId writes)
        : QimCalculatorBase(document, writes), m_reads(reads) {}
    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override { ids.push_back(m_reads); }
    // Nothing has to be computed: the declared input and output alone close the cycle.
    void Execute() override {}
    std::wstring GetCalculatorName() const override { return L"Loop"; }
    kest::IElement* GetTargetElement() const override { return nullptr; }

private:
    kest::RegenDataId m_reads;
};

// Takes the document from its owner, so the component has to be on an element before it is asked
// for calculators.
void LoopComponent::GetCalculators(kest::ICalculatorCollection* calculators) const {
    calculators->AddCalculator(
        kest::OwnerPtr<kest::ICalculator>(new LoopCalculator(m_owner->GetDocument(), m_reads, m_writes)), false);
}

TEST_F(TitleRegeneration, ACycleThroughATitleIsReportedAndTheOtherTitlesStillRun) {
    titletest::TitleProbe* free = CreateTitle();
    Equip(free);
    // Settles the second title before the loop exists, so that its later runs come from the style
    // edit.
    Regenerate();
    kest::IElement* loop = kest::IGenericElement::Create(m_document.get(), L"环", kest::UniIdentity());
    // Closes the circle: the viewport's position feeds the title's box calculator, the box feeds
    // Loop, and Loop writes the position again.
    loop->SetComponent<kest::IElementRegenerationComponent>(kest::OwnerPtr<kest::IElementRegenerationComponent>(
        new LoopComponent(m_title->GetBoundingBoxRdId(), m_viewport->GetPositionRdId())));
    const qim::TextStyle* style = m_nameStyle;
    // Edits the name style, which sets off the forwarders of both titles; on the first title this
    // leads into the cycle.
    EditableStyle(style)->SetCharSize(8.0);
    const Names ran = Regenerate();
    EXPECT_NE(std::find(m_runs.CycleNames.begin(), m_runs.CycleNames.end(), kPosition), m_runs.CycleNames.end());
    EXPECT_NE(std::find(m_runs.CycleNames.begin(), m_runs.CycleNames.end(), L"Loop"), m_runs.CycleNames.end());
    // The recorded cycle names do not say which element they belong to; the box's data id shows
    // that it is this title's calculator.
    EXPECT_NE(std::find(m_runs.CycleIds.begin(), m_runs.CycleIds.end(), m_title->GetBoundingBoxRdId()),
              m_runs.CycleIds.end());
    // A calculator caught in the cycle is skipped, so this title's box calculator must be missing
    // from the runs.
    EXPECT_EQ(std::find(ran.begin(), ran.end(), On(kPosition, m_title)), ran.end());
    // The other title is not part of the cycle, so its forwarder, box and graphics must each have
    // run.
    for (const wchar_t* name : {kName, kPosition, kGrep})
        EXPECT_NE(std::find(ran.begin(), ran.end(), On(name, free)), ran.end()) << kest::ToUtf8(name);
}

}  // namespace
