#pragma once
// The bytes of an input file, decompressed, in blocks.
//
// The compression is recognised from the first bytes of the file, never
// from its name: xz (FD '7' 'z' 'X' 'Z' 00) is decoded with liblzma, bzip2
// ("BZh") with libbz2, and everything else goes through zlib's gzip stream
// interface, which reads gzip and uncompressed files alike. Concatenated
// streams are read as one, as the command-line decompressors do.
//
// Where the file consists of parts that can be decoded apart (the blocks of
// a bzip2 file; the blocks of an xz file written by a multi-threaded
// compressor), several threads decode them at once (decodingThreads()).

#include <cstdint>
#include <memory>
#include <string>

class DecompressingSource {
public:
    virtual ~DecompressingSource() = default;
    // Fills up to `capacity` bytes of `buffer`; returns the number filled,
    // 0 at the end of the data, -1 when the file is damaged or cannot be
    // read (then `failure` says why).
    virtual int32_t read(uint8_t* buffer, int32_t capacity) = 0;
    const std::string& failure() const { return failure_; }
    // The decompressed size of the file as far as it can be told without
    // reading it (the size of a plain file, the size a gzip file records at
    // its end), or 0 when unknown. Only a guess: a reader may use it to size
    // its containers, never to decide anything.
    uint64_t sizeHint() const { return sizeHint_; }
    void setSizeHint(uint64_t bytes) { sizeHint_ = bytes; }
    // True when the file is compressed (xz, bzip2, gzip), so that reading
    // it costs decoding; false for a plain file, whose bytes are only copied.
    bool compressed() const { return compressed_; }
    void setCompressed(bool compressed) { compressed_ = compressed; }
    // True when decoding is slower than the reader's parsing (xz and bzip2
    // give some tens of MB per second, gzip and a plain file several times
    // that), so that a reader whose source decodes in the background has
    // time to spare while it waits for bytes.
    bool decodesSlowly() const { return decodesSlowly_; }
    void setDecodesSlowly(bool slowly) { decodesSlowly_ = slowly; }
    // True when the source decodes in threads of its own, ahead of the
    // caller, so that one more thread in front of it would only copy.
    bool decodesInThreads() const { return decodesInThreads_; }
    void setDecodesInThreads(bool inThreads) { decodesInThreads_ = inThreads; }

protected:
    std::string failure_;
    uint64_t sizeHint_ = 0;
    bool compressed_ = false;
    bool decodesSlowly_ = false;
    bool decodesInThreads_ = false;
};

// The number of threads that decode one file: one less than the processors
// (the reader's own thread parses), at least 1, at most 4: more gain
// little, as the decoders then mostly wait for memory.
int decodingThreads();

// The xz decoder of the file open as `descriptor` (which it takes over, and
// closes), with `threads` decoding threads where the file has several
// blocks; the output, and where damage breaks it off, is the same for any
// number of threads. Null when liblzma cannot start (the descriptor is
// closed then too).
std::unique_ptr<DecompressingSource> openXzSource(int descriptor, int threads);

// The bzip2 decoder that works in the caller's thread, on the file open as
// `descriptor` (which it takes over, and closes), from the current offset;
// null when libbz2 cannot start (the descriptor is closed then too).
std::unique_ptr<DecompressingSource> openOneThreadBzip2Source(int descriptor);

// Null when the file cannot be opened.
std::unique_ptr<DecompressingSource> openDecompressingSource(const std::string& path);
