// Two `qim-sheet set` runs on one document at once: the one that saves second
// read the file before the first saved, so it must refuse and write nothing;
// the other's edit stays. One run is a copy of qim-sheet that stops before its
// save opens the file (QIM_PAUSE_AT_OPEN), so the interleaving is exact:
// another whole save runs in between, or the two are let go in either order.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "DocumentFileFixture.h"
#include "FileSafety.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/ParameterPanel.h"

namespace {

// The read before a command's save is its first opening of the file; the save is the second.
constexpr int kSaveOpen = 2;

class ConcurrentSave : public qimtest::DocumentFileTest {
protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        qimtest::QimSheetRun demo({"demo"}, m_folder, 0);
        ASSERT_EQ(demo.Finish(), 0) << demo.Err();
        std::smatch match;
        ASSERT_TRUE(std::regex_search(demo.Out(), match,
                                      std::regex("viewport element ([0-9]+) code 1: .*title element ([0-9]+)")))
            << demo.Out();
        m_viewport = match[1];
        m_title = match[2];
        m_file = Path("demo.qimdoc");
    }

    static int Rounds() { return qimtest::UnderValgrind() ? 10 : 100; }

    // The shown value of a parameter, as the panel reads it from the file.
    std::string Value(const std::string& element, const wchar_t* parameter) const {
        kest::DocumentFileResult opened = Open(m_file);
        EXPECT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        if (!opened.Succeeded) return {};
        kest::IElement* found = opened.Document->GetElement(kest::ElementId(std::stoll(element)));
        kest::ParameterPanelEntry entry;
        if (!found || !kest::ParameterPanel(found).FindEntry(parameter, entry)) return "(no such parameter)";
        return kest::ToUtf8(entry.ValueText);
    }

    // An edit of round `round`: even rounds edit one element from both runs, odd rounds two.
    struct Edit {
        std::string Element;
        const wchar_t* Parameter;
        std::string Value;
        std::vector<std::string> Arguments(const std::string& file) const {
            return {"set", file, Element, kest::ToUtf8(Parameter), Value};
        }
    };
    std::pair<Edit, Edit> Edits(int round) const {
        const Edit first{m_title, L"标题名称", "甲-" + std::to_string(round)};
        const Edit second = round % 2 ? Edit{m_viewport, L"视口编号", "乙-" + std::to_string(round)}
                                      : Edit{m_title, L"标题名称", "乙-" + std::to_string(round)};
        return {first, second};
    }

    static void ExpectRefused(qimtest::QimSheetRun& run, int code, const std::string& file) {
        EXPECT_EQ(code, 1) << run.Out() << run.Err();
        EXPECT_NE(run.Err().find("qim-sheet set: \"" + file + "\": changed since it was opened"), std::string::npos)
            << run.Err();
        EXPECT_EQ(run.Out(), "");
    }

    std::string m_file, m_viewport, m_title;
};

// One run stops before its save; another runs a whole `set` meanwhile; the
// stopped one then refuses to save, and the other's edit is in the file.
TEST_F(ConcurrentSave, AStaleSaveIsRefusedAndTheOtherEditKept) {
    for (int round = 0; round < Rounds() && !HasFailure(); ++round) {
        const auto [stale, whole] = Edits(round);
        qimtest::QimSheetRun paused(stale.Arguments(m_file), m_folder, kSaveOpen);
        ASSERT_TRUE(paused.Paused()) << paused.Err();
        qimtest::QimSheetRun other(whole.Arguments(m_file), m_folder, 0);
        ASSERT_EQ(other.Finish(), 0) << other.Err();
        paused.Resume();
        ExpectRefused(paused, paused.Finish(), m_file);
        EXPECT_EQ(Value(whole.Element, whole.Parameter), whole.Value) << "round " << round;
        if (whole.Element != stale.Element || whole.Parameter != stale.Parameter) {
            EXPECT_NE(Value(stale.Element, stale.Parameter), stale.Value) << "round " << round;
        }
    }
    EXPECT_EQ(qimtest::IntegrityCheck(m_file), "ok");
}

// Both runs read the file, then save one after the other, in either order:
// the first saves, the second refuses.
TEST_F(ConcurrentSave, OfTwoRunsThatReadTheSameFileTheFirstToSaveWins) {
    for (int round = 0; round < Rounds() && !HasFailure(); ++round) {
        auto [a, b] = Edits(round);
        qimtest::QimSheetRun first(a.Arguments(m_file), m_folder, kSaveOpen),
            second(b.Arguments(m_file), m_folder, kSaveOpen);
        ASSERT_TRUE(first.Paused() && second.Paused()) << first.Err() << second.Err();
        qimtest::QimSheetRun& winner = round % 4 < 2 ? first : second;
        qimtest::QimSheetRun& loser = round % 4 < 2 ? second : first;
        const Edit& won = round % 4 < 2 ? a : b;
        winner.Resume();
        ASSERT_EQ(winner.Finish(), 0) << winner.Err();
        loser.Resume();
        ExpectRefused(loser, loser.Finish(), m_file);
        EXPECT_EQ(Value(won.Element, won.Parameter), won.Value) << "round " << round;
    }
    EXPECT_EQ(qimtest::IntegrityCheck(m_file), "ok");
}

}  // namespace
