// Two `qim-sheet set` runs on one document at once: the one that saves second
// read the file before the first saved, so it must refuse and write nothing;
// the other's edit stays. One run is a copy of qim-sheet that stops before its
// save opens the file (QIM_PAUSE_AT_OPEN), so the interleaving is exact:
// another whole save runs in between, or the two are let go in either order.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "DocumentFileFixture.h"
#include "FileSafety.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/ParameterPanel.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A qim-sheet process with pipes to its standard streams.
class Process {
public:
    // `pauseAtOpen`: the copy that stops before that opening of a file; 0: qim-sheet itself.
    Process(const std::vector<std::string>& arguments, const std::string& folder, int pauseAtOpen) {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const std::string program = pauseAtOpen ? QIM_SHEET_PAUSED : QIM_SHEET;
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QIM_PAUSE_AT_OPEN=", 0) != 0) variables.emplace_back(*e);
        if (pauseAtOpen) variables.push_back("QIM_PAUSE_AT_OPEN=" + std::to_string(pauseAtOpen));
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
    }
    ~Process() {
        if (m_pid > 0) Finish();
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits until the copy says it stopped; false when it ended first.
    bool Paused() {
        std::string said;
        char ch = 0;
        while (said.find("paused\n") == std::string::npos && ::read(m_err, &ch, 1) == 1) said += ch;
        m_errText += said.substr(0, said.find("paused\n"));
        return said.find("paused\n") != std::string::npos;
    }
    void Resume() {
        const char line = '\n';
        EXPECT_EQ(::write(m_in, &line, 1), 1);
    }
    // Its exit code (-1 when it did not exit); its streams are read to their ends.
    int Finish() {
        ::close(m_in);
        m_outText += ReadAll(m_out);
        m_errText += ReadAll(m_err);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

private:
    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return text;
    }

    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    std::string m_outText, m_errText;
};

// The read before a command's save is its first opening of the file; the save is the second.
constexpr int kSaveOpen = 2;

class ConcurrentSave : public qimtest::DocumentFileTest {
protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        Process demo({"demo"}, m_folder, 0);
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

    static void ExpectRefused(Process& run, int code, const std::string& file) {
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
        Process paused(stale.Arguments(m_file), m_folder, kSaveOpen);
        ASSERT_TRUE(paused.Paused()) << paused.Err();
        Process other(whole.Arguments(m_file), m_folder, 0);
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
        Process first(a.Arguments(m_file), m_folder, kSaveOpen), second(b.Arguments(m_file), m_folder, kSaveOpen);
        ASSERT_TRUE(first.Paused() && second.Paused()) << first.Err() << second.Err();
        Process& winner = round % 4 < 2 ? first : second;
        Process& loser = round % 4 < 2 ? second : first;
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
