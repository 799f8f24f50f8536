/*
 * Tests the order, reach and bookkeeping of regeneration with scripted calculators, whose inputs,
 * output and action each test sets. A test adds calculators, marks data ids and calls Regenerate,
 * which returns the names that ran, in order. Calculators are linked only by ids: one that outputs
 * Data("a") comes before those that read Data("a"). Marks pile up until a run uses them, so
 * several tests regenerate twice to show that nothing is left. A table covers plain ordering;
 * single tests cover cycles, changes during a run, deletion and checking mode.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedCalculators.h"

namespace {

using qimtest::Step;
using Names = std::vector<std::wstring>;

// Holds names instead of ids; the Order test turns them into ids with Data() for each case.
struct Calc {
    std::wstring Name;
    std::vector<std::string> Inputs;
    std::string Output;
    // The default is the largest size_t, in effect no limit. With a limit of 1, F below reports x
    // but not y, so marking y runs G alone.
    size_t ReportLimit = static_cast<size_t>(-1);
};

struct OrderCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Title;
    std::vector<Calc> Calculators;  // one element each, in creation order
    std::vector<std::string> Marks;
    Names Expected;
};

// In the diamond, marking x runs A, whose output a is read by B and C. D reads both their outputs,
// so it waits for the two and runs once, although it was created first.
const OrderCase kOrderCases[] = {
    {"WriterBeforeReaderWhateverTheCreationOrder",
     {{L"C", {"b"}, "c"}, {L"B", {"a"}, "b"}, {L"A", {"x"}, "a"}},
     {"x"},
     {L"A", L"B", L"C"}},
    {"ClosedOverOutputsAndNoFurther",
     {{L"A", {"x"}, "a"}, {L"B", {"a"}, "b"}, {L"D", {"y"}, "d"}},
     {"x"},
     {L"A", L"B"}},
    {"ADiamondJoinsLastAndOnce",
     {{L"D", {"b", "c"}, "d"}, {L"A", {"x"}, "a"}, {L"B", {"a"}, "b"}, {L"C", {"a"}, "c"}},
     {"x"},
     {L"A", L"B", L"C", L"D"}},
    {"TwoMarksOfOneIdRunEachReaderOnce", {{L"A", {"x"}, "a"}, {L"B", {"x", "a"}, "b"}}, {"x", "x"}, {L"A", L"B"}},
    {"TwoMarkedIdsOfOneReaderRunItOnce", {{L"A", {"x", "y"}, "a"}}, {"x", "y"}, {L"A"}},
    {"AMarkNothingReadsRunsNothing", {{L"A", {"x"}, "a"}}, {"z"}, {}},
    {"NothingMarkedRunsNothing", {{L"A", {"x"}, "a"}, {L"B", {"a"}, "b"}}, {}, {}},
    {"AReportThatFailsPartWayCountsWhatItAppended", {{L"F", {"x", "y"}, "f", 1}, {L"G", {"y"}, "g"}}, {"y"}, {L"G"}},
};

// Found by GoogleTest through the argument's namespace, so it has to stay beside OrderCase.
// Failures then show the title instead of raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Title; }

class Order : public qimtest::RegenerationTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Order, RunsTheReadersOfTheMarksInDependencyOrder) {
    for (const Calc& c : GetParam().Calculators) {
        Step step{c.Name, Data(c.Output), {}, nullptr, c.ReportLimit};
        for (const std::string& input : c.Inputs) step.Inputs.push_back(Data(input));
        AddScripted({step});
    }
    for (const std::string& mark : GetParam().Marks) Mark(Data(mark));
    EXPECT_TRUE(m_ran.empty()) << "marking runs nothing";
    EXPECT_EQ(Regenerate(), GetParam().Expected);
    EXPECT_EQ(Regenerate(), Names{}) << "the marks are used up";
}

INSTANTIATE_TEST_SUITE_P(Cases, Order, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.Title); });

using Engine = qimtest::RegenerationTest;

TEST_F(Engine, ACycleIsReportedAndSkippedWhileTheRestRuns) {
    // P and Q each read the other's output, so neither can go first. S reads only p and still
    // runs, although P, which would write it, is skipped.
    AddScripted({{L"P", Data("p"), {Data("x"), Data("q")}}});
    AddScripted({{L"R", Data("r"), {Data("x")}}});
    AddScripted({{L"Q", Data("q"), {Data("p")}}});
    AddScripted({{L"S", Data("s"), {Data("p")}}});  // downstream of the cycle
    AddScripted({{L"T", Data("t"), {Data("t")}}});  // reads its own output
    Mark(Data("x"));
    Mark(Data("t"));
    Names ran = Regenerate();
    // The test leaves open which of R and S runs first.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (Names{L"R", L"S"}));

    // Each cycle once, in any order: its calculators and the ids they pass round.
    auto byData = [](const kest::RegenDataId& a, const kest::RegenDataId& b) { return a.DataId < b.DataId; };
    // Entry i of m_cycles and entry i of m_cycleIds describe the same cycle, so they are paired
    // before sorting moves anything. Sorting inside each cycle and then by first name puts P and Q
    // ahead of T.
    std::vector<std::pair<Names, std::vector<kest::RegenDataId>>> cycles;
    for (size_t i = 0; i < m_cycles.size(); ++i) {
        std::sort(m_cycles[i].begin(), m_cycles[i].end());
        std::sort(m_cycleIds[i].begin(), m_cycleIds[i].end(), byData);
        cycles.emplace_back(m_cycles[i], m_cycleIds[i]);
    }
    std::sort(cycles.begin(), cycles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<kest::RegenDataId> pq{Data("p"), Data("q")};
    // Sorted like the reported ids, because the numbers behind the names need not follow the
    // alphabet.
    std::sort(pq.begin(), pq.end(), byData);
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_EQ(cycles[0].first, (Names{L"P", L"Q"}));
    EXPECT_EQ(cycles[0].second, pq);
    EXPECT_EQ(cycles[1].first, (Names{L"T"}));
    EXPECT_EQ(cycles[1].second, std::vector<kest::RegenDataId>{Data("t")});

    Names warnings = Warnings();
    ASSERT_EQ(warnings.size(), 2u);
    // One warning comes for each cycle, in either order; the swap puts the one about T second.
    if (warnings[0].find(L"T#") != std::wstring::npos) std::swap(warnings[0], warnings[1]);
    EXPECT_NE(warnings[0].find(L"P#"), std::wstring::npos);
    EXPECT_NE(warnings[0].find(L"Q#"), std::wstring::npos);
    EXPECT_NE(warnings[1].find(L"T#"), std::wstring::npos);
}

TEST_F(Engine, AMarkMadeWhileRunningSchedulesTheReadersThatHaveNotRun) {
    // Marking x schedules E and A. When A marks z, E has already run and is not run again, while B
    // is scheduled and C follows through b.
    AddScripted({{L"E", Data("e"), {Data("x"), Data("z")}}});  // has run when z is marked
    AddScripted({{L"A", Data("a"), {Data("x")}, [this] {
                      Mark(Data("z"));
                      m_document->Regenerate();  // ignored while running
                  }}});
    AddScripted({{L"B", Data("b"), {Data("z")}}});
    AddScripted({{L"C", Data("c"), {Data("b")}}});
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), (Names{L"E", L"A", L"B", L"C"}));
    EXPECT_EQ(Regenerate(), Names{}) << "a mark made while running is used up by that run";
}

TEST_F(Engine, InputsAreCollectedAgainInEveryRun) {
    kest::IGenericElement* element = AddScripted({{L"A", Data("a"), {Data("x")}}});
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{L"A"});

    // The report changes without the element changing: the run that still
    // knows the old list collects the new one.
    ScriptOf(element)->at(0).Inputs = {Data("y")};
    // Still runs A, since the run starts from the old list with x. That run collects y instead, so
    // the next mark of x runs nothing and a mark of y does.
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{L"A"});
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{});
    Mark(Data("y"));
    EXPECT_EQ(Regenerate(), Names{L"A"});

    // A changed element hands over new calculators before the next run.
    ScriptOf(element)->at(0).Inputs = {Data("w")};
    element->GetBasicInformation()->SetName(L"changed");
    // Still the old calculator: the change alone does not replace it, the next run does.
    EXPECT_EQ(qimtest::ScriptedCalculator::Living(), 1);
    Mark(Data("w"));
    EXPECT_EQ(Regenerate(), Names{L"A"});
    EXPECT_EQ(qimtest::ScriptedCalculator::Living(), 1) << "the old calculator is destroyed";
}

TEST_F(Engine, ADeletedElementsCalculatorsAreDropped) {
    kest::IGenericElement* first = AddScripted({{L"A", Data("a"), {Data("x")}}});
    AddScripted({{L"B", Data("b"), {Data("a")}}});
    // Nothing reads y, so this run executes no calculator, yet it builds both, as the count of two
    // shows.
    Mark(Data("y"));
    Regenerate();
    EXPECT_EQ(qimtest::ScriptedCalculator::Living(), 2);

    m_document->DeleteElement(first->GetElementId());
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{});
    EXPECT_EQ(qimtest::ScriptedCalculator::Living(), 1);
    // B remains and still answers to a, although the calculator that wrote it is gone.
    Mark(Data("a"));
    EXPECT_EQ(Regenerate(), Names{L"B"});

    // Deleted while the run is on: its scheduled calculator does not run.
    kest::IGenericElement* doomed = AddScripted({{L"D", Data("d"), {Data("c")}}});
    // Taken now and captured by value, because the action deletes the element that doomed points
    // to.
    const kest::ElementId doomedId = doomed->GetElementId();
    // C writes what D reads, so D is waiting behind C when C's action deletes its element.
    AddScripted({{L"C", Data("c"), {Data("v")}, [this, doomedId] { m_document->DeleteElement(doomedId); }}});
    Mark(Data("v"));
    EXPECT_EQ(Regenerate(), Names{L"C"});
}

TEST_F(Engine, ACalculatorAddedToRunWhenAddedRunsOnceWithoutAMark) {
    Step once{L"A", Data("a"), {Data("x")}};
    once.RunWhenAdded = true;
    kest::IGenericElement* element =
        AddScripted({once, {L"B", Data("b"), {Data("y")}}, {L"C", Data("c"), {Data("a")}}});
    // A runs without a mark and C follows because it reads a; B has neither reason to run.
    EXPECT_EQ(Regenerate(), (Names{L"A", L"C"}));
    EXPECT_EQ(Regenerate(), Names{});
    element->GetBasicInformation()->SetName(L"changed");
    EXPECT_EQ(Regenerate(), Names{}) << "only for an element new to the regeneration";
}

TEST_F(Engine, CheckingModeReportsReadsNotReportedAndWritesNotTheOutput) {
    kest::IRegenerator* regenerator = m_document->GetRegenerator();
    // The second argument is true for a write. Reading x and reading or writing its own output a
    // are allowed; reading y and writing z are not declared.
    AddScripted({{L"A", Data("a"), {Data("x")}, [&] {
                      regenerator->ValidateDataUse(Data("x"), false);
                      regenerator->ValidateDataUse(Data("a"), false);  // its own output
                      regenerator->ValidateDataUse(Data("a"), true);
                      regenerator->ValidateDataUse(Data("y"), false);
                      regenerator->ValidateDataUse(Data("z"), true);
                  }}});
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{L"A"});
    EXPECT_TRUE(m_undeclared.empty()) << "off by default";
    EXPECT_TRUE(Warnings().empty());

    m_document->SetRegenerationChecking(true);
    // No calculator is running, so this use must not be reported; otherwise the list below would
    // have three entries.
    regenerator->ValidateDataUse(Data("y"), false);  // outside a calculator
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{L"A"});
    EXPECT_EQ(m_undeclared, (Names{L"A reads " + std::to_wstring(Data("y").DataId),
                                   L"A writes " + std::to_wstring(Data("z").DataId)}));
    EXPECT_EQ(Warnings().size(), 2u);
}

// A calculator may read only what its element depends on: what a file's
// regeneration would not find as a reader is reported in checking mode.
TEST_F(Engine, CheckingModeReportsInputsOfElementsNotDependedOn) {
    const kest::IGenericElement* other = AddScripted({{L"O", Data("o"), {}}});
    // The number of "o" under the other element's id, which makes it data of an element that B
    // does not depend on.
    const kest::RegenDataId otherData{other->GetElementId().AsInt64(), Data("o").DataId, -1};
    AddScripted({{L"B", Data("b"), {Data("x"), otherData}}});
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{L"B"});
    EXPECT_TRUE(m_outOfReach.empty()) << "off by default";

    m_document->SetRegenerationChecking(true);
    Mark(Data("x"));
    EXPECT_EQ(Regenerate(), Names{L"B"});
    // Only the foreign input is reported; x, in the same list of inputs, is not.
    EXPECT_EQ(m_outOfReach, Names{L"B " + std::to_wstring(Data("o").DataId)});
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(L"of an element it does not depend on"), std::wstring::npos);
}

TEST_F(Engine, TheCalculatorBaseKeepsDocumentAndOutput) {
    const kest::RegenDataId output = Data("a");
    qimtest::Script script = std::make_shared<std::vector<Step>>(std::vector<Step>{{L"A", output, {}}});
    // Built directly, without the engine, from the document, a script and the index of a step. The
    // output id and the target element therefore have to come from that step.
    qimtest::ScriptedCalculator calculator(m_document.get(), script, 0);
    EXPECT_EQ(calculator.GetDocument(), m_document.get());
    EXPECT_EQ(calculator.GetRegenDataId(), output);
    EXPECT_EQ(calculator.GetTargetElement(), m_holder);
    EXPECT_EQ(kest::ObjectCast<kest::ICalculator>(&calculator), &calculator);
    EXPECT_EQ(calculator.ObjectKind(), kest::ICalculator::ClassType());
}

}  // namespace
