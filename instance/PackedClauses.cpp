/*
 * Writes a clause list as varints, deflates them into blocks, and turns them back into clauses.
 * pack feeds a BlockWriter, then moves the weights over and empties the list; unpack and plain
 * reading share Reader::decodeClause, which gets its bytes through refill. The stream has no marks
 * between clauses, so pack and decodeClause must agree on the order length, weight position,
 * literals, and the kept clause count tells where to stop. Readers refer to the blocks and the
 * weight table, so no other Reader may be in use during unpack.
 */
#include "instance/PackedClauses.hpp"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <new>
#include <stdexcept>

#include "instance/FreeStorage.hpp"

namespace {

// Bytes deflated or inflated per call: small next to the stream, large
// enough that the calls cost nothing.
constexpr size_t kChunkBytes = size_t{32} << 10;
constexpr size_t kMaxVarintBytes = 5;  // 7 bits a byte for 32 bits
// Raw deflate: the stream never leaves the process, so it needs neither
// zlib's header nor its checksum.
constexpr int kWindowBits = -15;
constexpr int kMemoryLevel = 8;

// Variable 5 gives 10, its negation 11; codes up to 127, that is variables below 64, fit one
// varint byte.
uint32_t literalCode(ModelLiteral literal) {
    return (literalVariable(literal) << 1) | (literalIsPositive(literal) ? 0u : 1u);
}
ModelLiteral literalOfCode(uint32_t code) { return makeModelLiteral(code >> 1, (code & 1u) == 0); }

[[noreturn]] void damagedStream() { throw std::runtime_error("the packed clauses are damaged"); }

// Varints gathered in a chunk, deflated into blocks of kBlockBytes.
class BlockWriter {
public:
    explicit BlockWriter(std::vector<std::vector<uint8_t>>& blocks) : blocks_(blocks), chunk_(kChunkBytes) {
        if (deflateInit2(&stream_, 1, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~BlockWriter() { deflateEnd(&stream_); }
    // zlib's state keeps a pointer back to stream_, so the writer must stay where it was built.
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Room for the longest varint is made first, so the loop needs no check per byte. 300 becomes
    // 0xAC (its low seven bits, more to come), then 0x02.
    void putVarint(uint32_t value) {
        if (chunk_.size() - used_ < kMaxVarintBytes) deflateChunk(Z_NO_FLUSH);
        while (value >= 0x80u) {
            chunk_[used_++] = static_cast<uint8_t>(value | 0x80u);
            value >>= 7;
        }
        chunk_[used_++] = static_cast<uint8_t>(value);
    }
    // Ends the stream and cuts the last block to what it holds.
    void finish() {
        // Runs even with an empty chunk, as the end of the stream must be written; it also opens a
        // first block, so back() is valid for a list without clauses.
        deflateChunk(Z_FINISH);
        std::vector<uint8_t>& last = blocks_.back();
        last.resize(last.size() - stream_.avail_out);
        last.shrink_to_fit();
        // A stream that exactly fills a block can make deflate want one more call, and the block
        // opened for that call stays empty.
        if (last.empty()) blocks_.pop_back();
    }

private:
    // avail_out carries over between calls, so one block takes the output of several chunks; it
    // starts at 0, which opens the first block.
    void deflateChunk(int flush) {
        stream_.next_in = chunk_.data();
        stream_.avail_in = static_cast<uInt>(used_);
        for (;;) {
            if (stream_.avail_out == 0) {
                blocks_.emplace_back(PackedClauses::kBlockBytes);
                stream_.next_out = blocks_.back().data();
                stream_.avail_out = static_cast<uInt>(PackedClauses::kBlockBytes);
            }
            const int status = deflate(&stream_, flush);
            if (status == Z_STREAM_END) break;
            // Z_BUF_ERROR only says that this call had nothing to do, as when the one before took
            // all input and filled the block exactly.
            if (status != Z_OK && status != Z_BUF_ERROR) throw std::runtime_error("deflating the clauses failed");
            // Without a flush, deflate is done once it has taken every byte
            // and has room left: what it holds back comes with later input.
            if (flush == Z_NO_FLUSH && stream_.avail_in == 0 && stream_.avail_out > 0) break;
        }
        used_ = 0;
    }

    std::vector<std::vector<uint8_t>>& blocks_;
    z_stream stream_{};
    std::vector<uint8_t> chunk_;
    size_t used_ = 0;
};

}  // namespace

void PackedClauses::pack(ClauseList& list) {
    assert(!list.packed_ && !holding_);
    const ClauseWeights& weights = list.weights_;
    const WeightView positions = weights.view();
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<ClauseTally> tallies(weights.table_.size());
    size_t longest = 0;
    {
        BlockWriter writer(blocks);
        for (size_t k = 0; k < weights.count_; ++k) {
            const uint32_t begin = list.starts_[k];
            const uint32_t end = list.starts_[k + 1];
            const uint32_t position = positions.position(k);
            writer.putVarint(end - begin);
            writer.putVarint(position);
            ++tallies[position].clauses;
            tallies[position].literals += end - begin;
            for (uint32_t i = begin; i < end; ++i) writer.putVarint(literalCode(list.literals_[i]));
            longest = std::max<size_t>(longest, end - begin);
        }
        writer.finish();
    }

    // Nothing below allocates: the list changes only once the stream is whole.
    blocks_ = std::move(blocks);
    tallies_ = std::move(tallies);
    literalTotal_ = list.literals_.size();
    longestClause_ = longest;
    weights_ = std::move(list.weights_);
    // Each clause's position is in the stream, so only the indices go; table_ and count_ are still
    // needed for reading.
    freeStorage(weights_.indices_);
    list.weights_ = ClauseWeights();
    freeStorage(list.literals_);
    freeStorage(list.starts_);
    list.packed_ = true;
    holding_ = true;
}

void PackedClauses::unpack(ClauseList& list) {
    assert(holding_ && list.packed_);
    const size_t count = weights_.count_;
    std::vector<ModelLiteral> literals;
    literals.reserve(literalTotal_);
    std::vector<uint32_t> starts;
    // A list without clauses gets empty starts, not a lone 0.
    if (count > 0) {
        starts.reserve(count + 1);
        starts.push_back(0);
        weights_.indices_.assign((count << weights_.shift_) + ClauseWeights::kPadding, 0);
    }
    {
        Reader reader(*this, &blocks_);
        for (size_t k = 0; k < count; ++k) {
            // Checking the sum before inserting keeps the literals within the reserved room, so
            // the array never regrows.
            if (!reader.decodeClause() || literals.size() + reader.literals_.size() > literalTotal_) damagedStream();
            literals.insert(literals.end(), reader.literals_.begin(), reader.literals_.end());
            starts.push_back(static_cast<uint32_t>(literals.size()));
            weights_.store(k, reader.position_);
        }
    }
    if (literals.size() != literalTotal_) damagedStream();

    list.literals_ = std::move(literals);
    list.starts_ = std::move(starts);
    list.weights_ = std::move(weights_);
    list.packed_ = false;
    weights_ = ClauseWeights();
    freeStorage(blocks_);
    freeStorage(tallies_);
    literalTotal_ = 0;
    longestClause_ = 0;
    holding_ = false;
}

// Goes through the weight table, not the clauses, and assumes no order in it: weights 5, 1, 9 with
// 3, 10, 2 clauses give 5 clauses for weight 5.
PackedClauses::ClauseTally PackedClauses::tallyOfWeightsAtLeast(uint64_t weight) const {
    ClauseTally total;
    for (size_t position = 0; position < tallies_.size(); ++position)
        if (weights_.table_[position] >= weight) {
            total.clauses += tallies_[position].clauses;
            total.literals += tallies_[position].literals;
        }
    return total;
}

size_t PackedClauses::streamBytes() const {
    size_t bytes = 0;
    for (const std::vector<uint8_t>& block : blocks_) bytes += block.size();
    return bytes;
}

PackedClauses::Reader::Reader(const PackedClauses& packed) : Reader(packed, nullptr) {}

// at_ equals end_ and avail_in is 0, so the first readByte refills and the first refill fetches
// block 0.
PackedClauses::Reader::Reader(const PackedClauses& packed, std::vector<std::vector<uint8_t>>* blocks)
    : packed_(packed),
      releasedBlocks_(blocks),
      stream_(std::make_unique<z_stream_s>()),
      chunk_(kChunkBytes),
      at_(chunk_.data()),
      end_(chunk_.data()),
      clausesLeft_(packed.clauseCount()) {
    assert(packed.holding_);
    literals_.reserve(packed.longestClause_);
    // Last: nothing may throw once inflate holds memory of its own.
    if (inflateInit2(stream_.get(), kWindowBits) != Z_OK) throw std::bad_alloc();
}

PackedClauses::Reader::~Reader() { inflateEnd(stream_.get()); }

bool PackedClauses::Reader::next(ClauseView& clause) {
    if (!decodeClause()) return false;
    clause = ClauseView(literals_, packed_.weights_.table_[position_]);
    return true;
}

bool PackedClauses::Reader::decodeClause() {
    if (clausesLeft_ == 0) return false;
    --clausesLeft_;
    const uint32_t length = readVarint();
    position_ = readVarint();
    // Checked before use: a wrong length could demand huge memory, and next() indexes table_ with
    // position_ unchecked.
    if (length > packed_.longestClause_ || position_ >= packed_.weights_.table_.size()) damagedStream();
    literals_.resize(length);
    for (ModelLiteral& literal : literals_) literal = literalOfCode(readVarint());
    return true;
}

// The bytes 0xAC, 0x02 give 44 + (2 << 7) = 300. A fifth byte that still announces another is
// damage.
uint32_t PackedClauses::Reader::readVarint() {
    uint32_t value = 0;
    for (uint32_t shift = 0; shift < 7 * kMaxVarintBytes; shift += 7) {
        const uint8_t byte = readByte();
        value |= static_cast<uint32_t>(byte & 0x7Fu) << shift;
        if ((byte & 0x80u) == 0) return value;
    }
    damagedStream();
}

// Overwrites the chunk, so it may run only once at_ has reached end_. The loop is needed because
// inflate can take input without giving a byte yet.
void PackedClauses::Reader::refill() {
    z_stream_s& stream = *stream_;
    stream.next_out = chunk_.data();
    stream.avail_out = static_cast<uInt>(chunk_.size());
    while (stream.avail_out == chunk_.size()) {
        if (stream.avail_in == 0) {
            // inflate keeps no pointer into input it has taken.
            if (releasedBlocks_ != nullptr && nextBlock_ > 0) freeStorage((*releasedBlocks_)[nextBlock_ - 1]);
            if (nextBlock_ == packed_.blocks_.size()) damagedStream();
            const std::vector<uint8_t>& block = packed_.blocks_[nextBlock_++];
            stream.next_in = block.data();
            stream.avail_in = static_cast<uInt>(block.size());
        }
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            // The end with nothing new means a read past the last varint; if there are bytes, they
            // are handed out first and the next refill throws.
            if (stream.avail_out == chunk_.size()) damagedStream();
            break;
        }
        if (status != Z_OK) damagedStream();
    }
    at_ = chunk_.data();
    end_ = chunk_.data() + (chunk_.size() - stream.avail_out);
}
