/*
 * Inspects documents and their files, picks operation numbers, and runs code or qim-sheet in child
 * processes. Both kinds of child answer through pipes: the parent closes the ends it does not use,
 * reads to the end of the stream and then collects the exit status. QimSheetRun starts its program
 * in the constructor; with the pausing copy a test calls Paused, Resume and Finish in that order,
 * and the destructor calls Finish if the test has not.
 */
#include "FileSafety.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "kest/Element.h"

namespace qimtest {

Content ContentOf(const kest::IDocument& document) {
    std::vector<kest::IElement*> elements = document.GetAllElements();
    // Each mixing step depends on the one before, so sorting by id keeps the order of
    // GetAllElements out of the checksum.
    std::sort(elements.begin(), elements.end(),
              [](const kest::IElement* a, const kest::IElement* b) { return a->GetElementId() < b->GetElementId(); });
    Content content{elements.size(), 1469598103934665603ull};
    auto mix = [&](uint64_t v) { content.Checksum = (content.Checksum ^ v) * 1099511628211ull; };
    for (const kest::IElement* element : elements) {
        mix(static_cast<uint64_t>(element->GetElementId().AsInt64()));
        const kest::IElementBasicInformation* info = element->GetBasicInformation();
        if (info)
            for (wchar_t c : info->GetName()) mix(static_cast<uint64_t>(c));
    }
    return content;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // If preparing fails, the statement stays null, stepping it yields no row, and the empty
        // answer is replaced by the connection's error message.
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) answer += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (answer.empty()) answer = sqlite3_errmsg(db);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return answer;
}

bool HasHotJournal(const std::string& path) {
    std::ifstream journal(path + "-journal", std::ios::binary);
    char first = 0;
    // A missing or empty journal yields no first byte and counts as not hot.
    return journal.get(first) && first != 0;
}

// With total 100, firstMainWrite 53 and count 10, `from` is 50: the first loop gives 50, 62, 75,
// 87, 100 and the second 1, 10, 20, 30, 40. The set sorts them and drops duplicates.
std::vector<int64_t> KillPoints(int64_t total, int64_t firstMainWrite, int count) {
    std::set<int64_t> points;
    const int64_t from = std::max<int64_t>(1, firstMainWrite - 3);
    const int half = count / 2;
    for (int i = 0; i < half; ++i) points.insert(from + (total - from) * i / std::max(half - 1, 1));
    for (int i = 0; i < count - half; ++i) points.insert(1 + (from - 1) * i / (count - half));
    // Duplicates in a short range leave the set too small, so unused numbers from `from` upwards
    // fill it; when those run out, fewer than count come back.
    for (int64_t op = from; static_cast<int>(points.size()) < count && op <= total; ++op) points.insert(op);
    return {points.begin(), points.end()};
}

std::string RunUnprivileged(const std::function<std::string()>& body) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        constexpr uid_t kNobody = 65534;
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        const std::string answer = body();
        const ssize_t written = ::write(pipe[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 3);
    }
    ::close(pipe[1]);
    std::string answer;
    char buffer[512];
    // Reading comes before waitpid: a child whose answer is larger than the pipe holds would
    // otherwise block and never exit.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The message carries the raw wait status, so exit code 2 reads as 512.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer
                                                         : "the child failed, status " + std::to_string(status);
}

bool UnderValgrind() {
    const char* value = std::getenv("QIM_UNDER_VALGRIND");
    return value && *value && std::string(value) != "0";
}

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

}  // namespace

QimSheetRun::QimSheetRun(const std::vector<std::string>& arguments, const std::string& folder, Options options) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
    // Everything the child needs is made before the fork.
    const std::string program = options.PauseAtOpen ? QIM_SHEET_PAUSED : QIM_SHEET;
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv and envp point into the strings of words and variables, so neither vector may change
    // once the pointers are taken.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QIM_PAUSE_AT_OPEN=", 18) != 0) variables.emplace_back(*e);
    if (options.PauseAtOpen) variables.push_back("QIM_PAUSE_AT_OPEN=" + std::to_string(options.PauseAtOpen));
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // A copy of in[1] left open in the child would keep its own standard input from ever
        // ending.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        // Done after the fork so that the test process itself is not limited; the limit and the
        // ignored signal both survive execve.
        if (options.FileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.FileSizeLimit), static_cast<rlim_t>(options.FileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (::chdir(folder.c_str()) == 0) ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
}

QimSheetRun::~QimSheetRun() {
    if (m_pid > 0) Finish();
}

// Reads byte by byte so that nothing after the marker is consumed; what came before it is kept for
// Err.
bool QimSheetRun::Paused() {
    static const std::string s_said = "paused\n";
    std::string said;
    char ch = 0;
    while (said.find(s_said) == std::string::npos && ::read(m_err, &ch, 1) == 1) said += ch;
    const size_t at = said.find(s_said);
    m_errText += said.substr(0, at);
    return at != std::string::npos;
}

void QimSheetRun::Resume() {
    const char line = '\n';
    if (::write(m_in, &line, 1) != 1) m_errText += "(could not resume the run)\n";
}

// Closing standard input first also frees a copy still waiting in its pause, since end of input
// ends that wait. A second call returns -1, because m_pid is reset.
int QimSheetRun::Finish() {
    if (m_pid <= 0) return -1;
    ::close(m_in);
    m_outText += ReadAll(m_out);
    m_errText += ReadAll(m_err);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qimtest
