// The clauses an IPAMIR solver keeps (KeptClauses.hpp).

#include "api/KeptClauses.hpp"

#include <algorithm>

void KeptClauses::keep(std::span<const int32_t> clause, std::span<const int32_t> assumptions, size_t lengthLimit,
                       size_t countLimit) {
    buffer_.assign(clause.begin(), clause.end());
    for (const int32_t a : assumptions) buffer_.push_back(-a);
    std::sort(buffer_.begin(), buffer_.end());
    buffer_.erase(std::unique(buffer_.begin(), buffer_.end()), buffer_.end());
    // The empty clause says the hard clauses are refuted, which every later
    // solve finds at once anyway.
    if (buffer_.empty() || buffer_.size() > lengthLimit) return;
    for (const int32_t l : buffer_)
        if (std::binary_search(buffer_.begin(), buffer_.end(), -l)) return;
    const auto [place, added] = known_.insert(buffer_);
    if (!added) return;
    order_.push_back(place);
    while (order_.size() > countLimit) {
        known_.erase(order_.front());
        order_.pop_front();
    }
}

void KeptClauses::clear() {
    order_.clear();
    known_.clear();
}
