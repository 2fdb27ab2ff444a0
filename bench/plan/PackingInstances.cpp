// The packer over the published data set of sub-palette packing: 10,986
// instances (../shared/packing beside the source tree) with the counts six
// published methods reached and 43 proven optima. An instance's capacity
// counts the colours of a sub-palette that holds no shared colour 0, so each
// is planned with K = capacity and no kept-first colour. Prints how palcut's
// counts compare and the time an instance takes (folding and packing, one
// instance a thread at a time).
//
//   palcut_packing_instances [--budget SECONDS] [--threads N] [--every N] [--each FILE.tsv] [FILE.jsonl.gz]
//
// --every N takes every Nth instance only, for a quick look; --each writes a
// line an instance (id, best published count, palcut's count, its bound,
// milliseconds) for comparing runs.

#include "core/plan/PackProblem.h"
#include "core/plan/Packer.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace palcut;

// Instances named where palcut needs more than the best published count.
constexpr int MaxListed = 20;

struct Instance {
    std::string id;
    int capacity = 0;
    std::vector<core::ColorSet> tiles;
    int bestPublished = 0;
    int optimum = 0;  // 0: not known
};

struct Outcome {
    int bins = 0;
    int lowerBound = 0;
    bool optimal = false;
    bool valid = false;  // every tile whole in its bin, no bin past the capacity
    double seconds = 0;
};

// Checked apart from the packer: each tile's colours inside its bin's, and
// no bin over the capacity.
bool validPlan(const Instance& instance, const core::FoldedSets& folded, const core::PackResult& result)
{
    for (std::size_t t = 0; t < instance.tiles.size(); ++t) {
        const int bin = result.binOf[std::size_t(folded.setOf[t])];
        if (bin < 0 || std::size_t(bin) >= result.bins.size() ||
            !instance.tiles[t].subsetOf(result.bins[std::size_t(bin)]))
            return false;
    }
    return std::all_of(result.bins.begin(), result.bins.end(),
                       [&](const core::ColorSet& bin) { return bin.count() <= instance.capacity; });
}

std::vector<std::string> linesOf(const char* path)
{
    std::vector<std::string> lines;
    gzFile file = gzopen(path, "rb");
    if (file == nullptr)
        return lines;
    std::string text;
    char buffer[1 << 16];
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    gzclose(file);
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        if (end > begin)
            lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

Instance instanceOf(const std::string& line)
{
    const nlohmann::json json = nlohmann::json::parse(line);
    Instance instance;
    instance.id = json.at("id").get<std::string>();
    instance.capacity = json.at("capacity").get<int>();
    for (const auto& tile : json.at("tiles")) {
        core::ColorSet set;
        for (const auto& colour : tile)
            set.add(colour.get<int>());
        instance.tiles.push_back(set);
    }
    instance.bestPublished = 1 << 30;
    for (const auto& [name, count] : json.at("solvers").items())
        instance.bestPublished = std::min(instance.bestPublished, count.get<int>());
    if (json.contains("optimum"))
        instance.optimum = json.at("optimum").get<int>();
    return instance;
}

Outcome plan(const Instance& instance, double budget)
{
    const auto start = std::chrono::steady_clock::now();
    const core::FoldedSets folded = core::foldSets(instance.tiles);
    const core::PackResult result =
        core::packSets(folded.sets, {instance.capacity, std::chrono::duration<double>(budget)});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {int(result.bins.size()), result.lowerBound, result.optimal, validPlan(instance, folded, result),
            took.count()};
}

void writeEach(const char* path, const std::vector<Instance>& instances, const std::vector<Outcome>& outcomes)
{
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::perror(path);
        return;
    }
    std::fprintf(file, "id\tpublished\tbins\tbound\tms\n");
    for (std::size_t i = 0; i < instances.size(); ++i)
        std::fprintf(file, "%s\t%d\t%d\t%d\t%.3f\n", instances[i].id.c_str(), instances[i].bestPublished,
                     outcomes[i].bins, outcomes[i].lowerBound, 1000 * outcomes[i].seconds);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv)
{
    double budget = 1.0;
    unsigned threads = 1;
    std::size_t every = 1;
    const char* path = PALCUT_PACKING_INSTANCES;
    const char* each = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc)
            budget = std::stod(argv[++i]);
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = unsigned(std::max(1, std::stoi(argv[++i])));
        else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc)
            every = std::size_t(std::max(1, std::stoi(argv[++i])));
        else if (std::strcmp(argv[i], "--each") == 0 && i + 1 < argc)
            each = argv[++i];
        else
            path = argv[i];
    }
    const std::vector<std::string> lines = linesOf(path);
    if (lines.empty()) {
        std::printf("skipped: the packing instances are not at %s (the shared data set beside the source tree)\n",
                    path);
        return 0;
    }
    std::vector<Instance> instances;
    for (std::size_t i = 0; i < lines.size(); i += every)
        instances.push_back(instanceOf(lines[i]));

    std::vector<Outcome> outcomes(instances.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < instances.size();)
                outcomes[i] = plan(instances[i], budget);
        });
    for (std::thread& worker : workers)
        worker.join();

    if (each != nullptr)
        writeEach(each, instances, outcomes);

    int worse = 0, better = 0, proven = 0, optima = 0, optimaReached = 0, invalid = 0, pastBudget = 0;
    double total = 0, longest = 0, provenTotal = 0;
    std::string worseIds;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const Instance& instance = instances[i];
        const Outcome& outcome = outcomes[i];
        if (outcome.bins > instance.bestPublished) {
            ++worse;
            if (worse <= MaxListed)
                worseIds += "  " + instance.id + ": " + std::to_string(outcome.bins) + " against " +
                    std::to_string(instance.bestPublished) + "\n";
        }
        better += outcome.bins < instance.bestPublished ? 1 : 0;
        proven += outcome.optimal ? 1 : 0;
        if (instance.optimum > 0) {
            ++optima;
            optimaReached += outcome.bins == instance.optimum ? 1 : 0;
        }
        invalid += outcome.valid ? 0 : 1;
        pastBudget += outcome.seconds > budget ? 1 : 0;
        total += outcome.seconds;
        provenTotal += outcome.optimal ? outcome.seconds : 0;
        longest = std::max(longest, outcome.seconds);
    }
    std::printf("instances: %zu, planned with K = capacity and no kept-first colour, budget %.3g s, %u thread%s\n",
                instances.size(), budget, threads, threads == 1 ? "" : "s");
    std::printf("invalid plans: %d\n", invalid);
    std::printf("more sub-palettes than the best published count: %d (goal: none)\n%s", worse, worseIds.c_str());
    std::printf("fewer sub-palettes than the best published count: %d (goal: as many as possible)\n", better);
    std::printf("proven optimal: %d\n", proven);
    std::printf("proven optima reached: %d of %d (goal: all)\n", optimaReached, optima);
    std::printf("time per instance: mean %.2f ms, largest %.2f ms (goal: mean <= 50 ms, none past the budget)\n",
                1000 * total / double(instances.size()), 1000 * longest);
    std::printf("past the budget: %d\n", pastBudget);
    // Every instance not proven takes the whole budget: the mean follows it.
    std::printf("time per instance proven optimal: mean %.2f ms\n", proven > 0 ? 1000 * provenTotal / proven : 0.0);
    return 0;
}
