#include "kest/SheetDrawings.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "kest/SvgDrawing.h"

namespace kest {

// Each thread takes the next sheet not yet taken, so that a large sheet
// does not hold up the others; each picture goes to its own place.
std::vector<std::string> DrawSheets(const std::vector<const IDrawingLayout*>& sheets, unsigned jobs) {
    std::vector<std::string> pictures(sheets.size());
    std::atomic<size_t> next{0};
    auto draw = [&] {
        for (size_t i = next++; i < sheets.size(); i = next++) pictures[i] = SvgDrawing::DrawSheet(sheets[i]);
    };
    const size_t threads = std::min<size_t>(std::max(jobs, 1u), sheets.size());
    if (threads <= 1) {
        draw();
        return pictures;
    }
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    // A thread the system refuses leaves its share to the others.
    for (size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(draw);
        } catch (const std::system_error&) {
            break;
        }
    }
    draw();
    for (std::thread& worker : workers) worker.join();
    return pictures;
}

}  // namespace kest
