// A console reporter that keeps each run's time per iteration, so that a benchmark program can
// print, at its end, how its own figures compare with the baselines measured in the same run
// (on a loaded machine only ratios of one run mean anything).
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
    // Time per iteration of `ours` over that of `base`: above 1 is slower than the baseline.
    void PrintRatio(const char* label, const std::string& ours, const std::string& base) const {
        double a = 0, b = 0;
        if (Times(ours, base, &a, &b)) printf("%-40s %6.2f x the baseline (%s)\n", label, a / b, base.c_str());
    }
    // Speed of `ours` over that of `base`, for the same work per iteration: below 1 is slower.
    void PrintSpeedRatio(const char* label, const std::string& ours, const std::string& base) const {
        double a = 0, b = 0;
        if (Times(ours, base, &a, &b)) printf("%-40s %6.2f x the baseline's speed (%s)\n", label, b / a, base.c_str());
    }

private:
    bool Times(const std::string& ours, const std::string& base, double* a, double* b) const {
        auto x = ns_.find(ours), y = ns_.find(base);
        if (x == ns_.end() || y == ns_.end() || x->second <= 0 || y->second <= 0) return false;
        *a = x->second;
        *b = y->second;
        return true;
    }
    std::map<std::string, double> ns_;
};

#endif
