#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace palcut::core {

// The restricted linear relaxation of packing as covering, solved by Clp:
// a row a set, to be covered once at least; a column a bin (the sets it
// holds), taken in any fraction at a cost of 1; the least cost sought.
// Column generation adds bins to it; a dive takes bins whole.
class CoverMaster {
public:
    explicit CoverMaster(std::size_t sets);
    CoverMaster(const CoverMaster& other);
    CoverMaster& operator=(const CoverMaster&) = delete;
    ~CoverMaster();

    // Adds a bin (its sets ascending); false when it is there already.
    bool add(const std::vector<int>& bin);
    // Solves from the last solution, after bins were added (true when
    // solved to the optimum), or after bins were taken.
    bool solve();
    bool solveAfterTaking();

    // The cost of the last solution, the bins taken included.
    double value() const;
    // Each set's dual value, none below 0: its weight for pricing. A set
    // that a taken bin covers weighs nothing.
    std::vector<double> weights() const;
    // Each bin's share in the last solution.
    std::vector<double> shares() const;

    std::size_t bins() const;
    const std::vector<int>& bin(std::size_t column) const;

    // Takes the bin whole: it is in every solution from now on, and its
    // sets need no other.
    void take(std::size_t column);

private:
    struct Model;
    std::unique_ptr<Model> model_;
};

}  // namespace palcut::core
