#pragma once
// The engine's share of a regeneration: each iteration times a run of the
// engine and the same calculators' own work done by hand; the difference is
// the engine's. Medians, because the machine is shared and a run and its twin
// see the same load.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

class EngineShareSamples {
public:
    // The engine's run from t0 to t1, the calculators alone from t1 to t2; answers the run in seconds.
    double Add(Clock::time_point t0, Clock::time_point t1, Clock::time_point t2) {
        const double run = std::chrono::duration<double, std::nano>(t1 - t0).count();
        const double alone = std::chrono::duration<double, std::nano>(t2 - t1).count();
        m_runNs.push_back(run);
        m_share.push_back((run - alone) / alone);
        return run * 1e-9;
    }
    double EngineShare() const { return Median(m_share); }
    double RunNs() const { return Median(m_runNs); }

private:
    std::vector<double> m_runNs;
    std::vector<double> m_share;
};

}  // namespace bench
