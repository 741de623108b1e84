// The DRAT text output: lines are gathered in a buffer and written in
// blocks of about 1 MiB.

#include "sat/Proof.hpp"

#include <charconv>

namespace Glucose {

void ProofWriter::write(bool deletion, const Literal* lits, uint32_t count) {
    if (deletion) buffer_ += "d ";
    char digits[16];
    for (uint32_t i = 0; i < count; ++i) {
        const auto end = std::to_chars(digits, digits + sizeof digits, dimacsOf(lits[i])).ptr;
        buffer_.append(digits, end);
        buffer_ += ' ';
    }
    buffer_ += "0\n";
    if (buffer_.size() >= (1u << 20)) flush();
}

void ProofWriter::flush() {
    if (buffer_.empty()) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
}

}  // namespace Glucose
