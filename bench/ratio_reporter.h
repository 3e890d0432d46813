// The console report of Google Benchmark, remembering each run's real time so that a
// benchmark can print how our path compares with its baseline at the end.
#ifndef ORX_BENCH_RATIO_REPORTER_H
#define ORX_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) ns_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // Prints ours / base by the runs' names; nothing when either did not run.
    void PrintRatio(const char* label, const std::string& ours, const std::string& base) {
        auto a = ns_.find(ours), b = ns_.find(base);
        if (a == ns_.end() || b == ns_.end() || b->second <= 0) return;
        printf("%-28s %6.2f x the baseline (%s)\n", label, a->second / b->second, base.c_str());
    }

private:
    std::map<std::string, double> ns_;
};

#endif
