#pragma once
// KeptClauses: the clauses an IPAMIR solver keeps from its solves for the
// next ones (api/Ipamir.cpp says why they hold), oldest first, each sorted
// by literal and kept once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <vector>

class KeptClauses {
public:
    // Keeps `clause` | -a for each `assumptions` literal a, unless that has
    // more than `lengthLimit` literals, is a tautology, is empty or is kept
    // already; then drops the oldest clauses beyond `countLimit`.
    void keep(std::span<const int32_t> clause, std::span<const int32_t> assumptions, size_t lengthLimit,
              size_t countLimit);
    void clear();
    size_t size() const { return order_.size(); }
    template <typename Visit>
    void forEach(Visit visit) const {
        for (const auto& place : order_) visit(*place);
    }

private:
    std::set<std::vector<int32_t>> known_;
    std::deque<std::set<std::vector<int32_t>>::const_iterator> order_;
    std::vector<int32_t> buffer_;
};
