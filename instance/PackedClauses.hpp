#pragma once
// A clause list held as one deflate stream while nothing needs random
// access to it.
//
// The CDCL start reads the clauses of a large instance once, to load the
// solver, and not again until it rebuilds the instance after the solve;
// meanwhile the solver holds its own copy of the hard clauses. Packed, the
// list's literals, clause starts and weight indices (4 bytes per literal,
// 5 or 6 per clause) shrink to about a quarter on the large instances, and
// the solver's peak comes without them.
//
// The stream holds, clause after clause, the clause's length and the table
// position of its weight as varints, then each literal as the varint of
// variable * 2 + (negated ? 1 : 0). A varint takes a byte per 7 bits of
// its number, so that lengths, positions and low variables take a byte or
// two and the repetitions deflate finds are byte-aligned: on the large
// instances raw 4-byte literals packed 15 % larger, and deflate level 6
// gained 2 % in four times the time of level 1. The stream goes into blocks
// of kBlockBytes, so that no array as large as the stream is ever allocated
// or regrown; the weight table stays as it is (it is small).
//
// unpack gives the list back exactly: the same literals, clause starts,
// weight table (entries no clause uses included) and index width, so that
// everything that read the list before (the search shares starts()) sees
// the same list after. A Reader walks the clauses in order without
// unpacking, inflating a small chunk at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "instance/ClauseList.hpp"

struct z_stream_s;

class PackedClauses {
public:
    static constexpr size_t kBlockBytes = size_t{64} << 10;

    PackedClauses() = default;
    PackedClauses(const PackedClauses&) = delete;
    PackedClauses& operator=(const PackedClauses&) = delete;

    // Moves the clauses of `list` into the stream and frees the list's
    // arrays; the list is packed until unpack. If compressing fails (an
    // allocation), the list is left as it was. Requires an unpacked list and
    // an empty PackedClauses.
    void pack(ClauseList& list);
    // Writes the clauses back into `list`, which must be the list packed
    // here, and frees each block of the stream as soon as it is read.
    void unpack(ClauseList& list);

    struct ClauseTally {
        uint64_t clauses = 0;
        uint64_t literals = 0;
    };
    // The clauses of weight at least `weight` and their literals, counted
    // while packing: sizing the solver's arena for the hard clauses takes no
    // pass over the stream.
    ClauseTally tallyOfWeightsAtLeast(uint64_t weight) const;

    bool holdsClauses() const { return holding_; }
    size_t clauseCount() const { return weights_.size(); }
    size_t literalTotal() const { return literalTotal_; }
    // Bytes of the compressed stream.
    size_t streamBytes() const;

    // The clauses in order, each with its literals and its weight: a view
    // that stays valid until the next call of next().
    class Reader {
    public:
        explicit Reader(const PackedClauses& packed);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // The next clause into `clause`; false after the last one.
        bool next(ClauseView& clause);

    private:
        friend class PackedClauses;
        // Unpacking: each block of `blocks` (the stream of `packed`) is
        // freed once inflated.
        Reader(const PackedClauses& packed, std::vector<std::vector<uint8_t>>* blocks);

        // The next clause's literals into literals_ and its weight's table
        // position into position_; false after the last clause.
        bool decodeClause();
        uint32_t readVarint();
        uint8_t readByte() {
            if (at_ == end_) refill();
            return *at_++;
        }
        // At least one more inflated byte in the chunk; throws when the
        // stream ends or is damaged.
        void refill();

        const PackedClauses& packed_;
        std::vector<std::vector<uint8_t>>* releasedBlocks_ = nullptr;
        std::unique_ptr<z_stream_s> stream_;
        size_t nextBlock_ = 0;                // first block not yet handed to inflate
        std::vector<uint8_t> chunk_;           // inflated bytes
        const uint8_t* at_ = nullptr;          // next unread byte of chunk_
        const uint8_t* end_ = nullptr;
        size_t clausesLeft_ = 0;
        std::vector<ModelLiteral> literals_;   // the current clause
        uint32_t position_ = 0;                // its weight's table position
    };

private:
    // The stream, in blocks of kBlockBytes; the last one is cut to size.
    std::vector<std::vector<uint8_t>> blocks_;
    // The list's weights without their per-clause indices: the table, its
    // lookup, the index width and the clause count.
    ClauseWeights weights_;
    // Per weight table position: the clauses of that weight and their literals.
    std::vector<ClauseTally> tallies_;
    size_t literalTotal_ = 0;
    size_t longestClause_ = 0;
    bool holding_ = false;
};

// The clauses of `list` packed from construction until unpack() or the end
// of the scope, exceptions included, when `pack` is set; otherwise the list
// stays as it is and packed() is null.
class PackedClauseScope {
public:
    PackedClauseScope(ClauseList& list, bool pack) : list_(list) {
        if (pack) packed_.pack(list);
    }
    // An unpack that fails to allocate here ends the program.
    ~PackedClauseScope() { unpack(); }
    PackedClauseScope(const PackedClauseScope&) = delete;
    PackedClauseScope& operator=(const PackedClauseScope&) = delete;

    // The list back; does nothing when it is not packed (any more).
    void unpack() {
        if (packed_.holdsClauses()) packed_.unpack(list_);
    }
    // The packed clauses while the list is packed, else null.
    const PackedClauses* packed() const { return packed_.holdsClauses() ? &packed_ : nullptr; }

private:
    ClauseList& list_;
    PackedClauses packed_;
};

// visit(clause) for the clauses of `list` in order, read from `packed`
// instead when it is not null (the list is then packed there), until visit
// returns false.
template <class Visit>
void forEachClause(const ClauseList& list, const PackedClauses* packed, Visit visit) {
    if (packed == nullptr) {
        for (const ClauseView clause : list)
            if (!visit(clause)) return;
        return;
    }
    PackedClauses::Reader reader(*packed);
    ClauseView clause;
    while (reader.next(clause))
        if (!visit(clause)) return;
}
