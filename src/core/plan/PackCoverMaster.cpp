#include "core/plan/PackCoverMaster.h"

#include <ClpSimplex.hpp>

#include <algorithm>
#include <set>

namespace palcut::core {

struct CoverMaster::Model {
    ClpSimplex lp;
    std::set<std::vector<int>> known;
    std::vector<std::vector<int>> bins;
};

CoverMaster::CoverMaster(std::size_t sets) : model_(std::make_unique<Model>())
{
    ClpSimplex& lp = model_->lp;
    lp.setLogLevel(0);
    lp.resize(int(sets), 0);
    for (int r = 0; r < int(sets); ++r)
        lp.setRowBounds(r, 1.0, COIN_DBL_MAX);
}

CoverMaster::CoverMaster(const CoverMaster& other) : model_(std::make_unique<Model>(*other.model_)) {}

CoverMaster::~CoverMaster() = default;

bool CoverMaster::add(const std::vector<int>& bin)
{
    if (!model_->known.insert(bin).second)
        return false;
    const std::vector<double> ones(bin.size(), 1.0);
    model_->lp.addColumn(int(bin.size()), bin.data(), ones.data(), 0.0, COIN_DBL_MAX, 1.0);
    model_->bins.push_back(bin);
    return true;
}

bool CoverMaster::solve()
{
    model_->lp.primal();
    return model_->lp.isProvenOptimal();
}

bool CoverMaster::solveAfterTaking()
{
    model_->lp.dual();
    return model_->lp.isProvenOptimal();
}

double CoverMaster::value() const
{
    return model_->lp.objectiveValue();
}

std::vector<double> CoverMaster::weights() const
{
    const ClpSimplex& lp = model_->lp;
    const double* dual = lp.dualRowSolution();
    std::vector<double> weight(static_cast<std::size_t>(lp.numberRows()));
    for (std::size_t r = 0; r < weight.size(); ++r)
        weight[r] = std::max(0.0, dual[r]);
    return weight;
}

std::vector<double> CoverMaster::shares() const
{
    const double* x = model_->lp.primalColumnSolution();
    return std::vector<double>(x, x + model_->bins.size());
}

std::size_t CoverMaster::bins() const
{
    return model_->bins.size();
}

const std::vector<int>& CoverMaster::bin(std::size_t column) const
{
    return model_->bins[column];
}

void CoverMaster::take(std::size_t column)
{
    ClpSimplex& lp = model_->lp;
    lp.setColumnLower(int(column), 1.0);
    for (const int set : model_->bins[column])
        lp.setRowLower(set, 0.0);
}

}  // namespace palcut::core
