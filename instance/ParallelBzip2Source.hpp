#pragma once
// bzip2 decoded on several cores.
//
// A bzip2 stream ("BZh" and the block size digit) is a sequence of blocks,
// each compressed on its own from at most 900 kB of input, and an end mark
// with the CRC of the whole stream; a file may hold several streams one
// after the other. Blocks start with a 48-bit magic number at any bit
// position (they are not byte-aligned) and end where the next block or the
// end mark begins. So the file can be cut into its blocks by searching for
// the two magic numbers, and each block decoded apart from the others: it
// is copied, shifted to a byte boundary, into a stream of its own (header,
// the block, an end mark whose stream CRC is the block's own CRC), which
// libbz2 decodes and checks as usual. Worker threads decode the blocks;
// `read` hands out their bytes in file order, a block's bytes already while
// it is still being decoded. The stream CRC of the file is checked against
// the CRCs of its blocks.
//
// Sameness with the one-thread decoder: anything out of the ordinary (a
// block that does not decode, a magic number found inside a block's data
// that cut it in two, a stream CRC that does not match, bytes after a
// stream that do not start another one) makes the source go over to the
// one-thread decoder, started afresh on the file, which skips the bytes
// already handed out and then gives the rest, or its complaint, exactly as
// it would have on its own. For that the caller must ask for the same
// capacity in every call (the reader always asks for one block), as then
// the one-thread decoder's calls break off at the same bytes.
//
// The compressed file is read with pread as the blocks are cut, and only
// the bytes from the block being cut on are kept; at most one block per
// worker and two more are decoded ahead of the reader, which bounds the
// memory. The worker threads run with every signal blocked, so that a
// termination signal always reaches the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "instance/DecompressingSource.hpp"

// The one-thread decoder of the file open as `descriptor`, which it takes
// over, reading from the first byte; null when it cannot be started.
using SequentialBzip2Opener = std::function<std::unique_ptr<DecompressingSource>(int descriptor)>;

// A parallel source for the bzip2 file open as `descriptor` (a regular file
// whose offset is still 0), with `workers` decoding threads. The source
// takes the descriptor over and hands it to `sequential` if it goes over to
// the one-thread decoder. Null when the file is not a regular file or no
// thread can be started: the descriptor then stays the caller's.
std::unique_ptr<DecompressingSource> openParallelBzip2Source(int descriptor, int workers,
                                                             SequentialBzip2Opener sequential);
