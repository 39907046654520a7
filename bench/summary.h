#pragma once

// How a benchmark says whether it met its targets: one line per figure,
//   target | <figure> | <value> | <target> | met (or MISSED)
// which bench/run gathers from every benchmark into one table at its end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace summary {

inline void check(const std::string& figure, double value, const char* unit, const std::string& target,
                  bool met) {
    std::printf("target | %s | %.2f %s | %s | %s\n", figure.c_str(), value, unit, target.c_str(),
                met ? "met" : "MISSED");
    std::fflush(stdout);
}

// Prints as the console reporter does and keeps, per benchmark (its whole name, arguments included), the
// mean real time of an iteration in seconds and the counters of its last run.
class Reporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: bench/run reads the lines from a pipe.
    Reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto& kept = kept_[r.benchmark_name()];
            kept.seconds += r.real_accumulated_time;
            kept.iterations += static_cast<double>(r.iterations);
            for (const auto& [name, counter] : r.counters)
                kept.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 when the benchmark did not run.
    double mean(const std::string& name) const {
        const auto it = kept_.find(name);
        return it == kept_.end() || it->second.iterations == 0 ? 0
                                                               : it->second.seconds / it->second.iterations;
    }
    double meanMs(const std::string& name) const { return mean(name) * 1e3; }
    bool ran(const std::string& name) const { return kept_.contains(name); }
    double counter(const std::string& name, const std::string& key) const {
        const auto it = kept_.find(name);
        if (it == kept_.end()) return 0;
        const auto c = it->second.counters.find(key);
        return c == it->second.counters.end() ? 0 : c->second;
    }

    // A time in milliseconds below `limit`, when the benchmark ran.
    void below(const std::string& name, const std::string& figure, double limit) const {
        if (ran(name))
            check(figure, meanMs(name), "ms", "< " + std::to_string(static_cast<int>(limit)) + " ms",
                  meanMs(name) < limit);
    }

private:
    struct Kept {
        double seconds = 0, iterations = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Kept> kept_;
};

} // namespace summary
