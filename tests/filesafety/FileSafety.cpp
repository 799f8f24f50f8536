#include "FileSafety.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "kest/Element.h"

namespace qimtest {

Content ContentOf(const kest::IDocument& document) {
    std::vector<kest::IElement*> elements = document.GetAllElements();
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
    return journal.get(first) && first != 0;
}

std::vector<int64_t> KillPoints(int64_t total, int64_t firstMainWrite, int count) {
    std::set<int64_t> points;
    const int64_t from = std::max<int64_t>(1, firstMainWrite - 3);
    const int half = count / 2;
    for (int i = 0; i < half; ++i) points.insert(from + (total - from) * i / std::max(half - 1, 1));
    for (int i = 0; i < count - half; ++i) points.insert(1 + (from - 1) * i / (count - half));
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
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        const std::string answer = body();
        const ssize_t written = ::write(pipe[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 3);
    }
    ::close(pipe[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer
                                                         : "the child failed, status " + std::to_string(status);
}

bool UnderValgrind() {
    const char* value = std::getenv("QIM_UNDER_VALGRIND");
    return value && *value && std::string(value) != "0";
}

}  // namespace qimtest
