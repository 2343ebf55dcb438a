#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hash/blake3.h"

extern "C" {
#include <blake3_impl.h>
}

namespace hash {

namespace {

constexpr size_t kChunk = BLAKE3_CHUNK_LEN;
constexpr size_t kCv = BLAKE3_OUT_LEN;

// Chunks per call into the library's many-chunk routine, and per task.
constexpr size_t kChunksPerTask = 64;

// The chaining value of one chunk of 1 to 1,024 bytes that is not the whole input, block by
// block; used for the last chunk, the only one that may be short.
void chunk_cv(const uint8_t* bytes, size_t length, uint64_t counter, uint8_t* out) {
    uint32_t cv[8];
    std::memcpy(cv, IV, sizeof cv);
    const size_t blocks = std::max<size_t>((length + BLAKE3_BLOCK_LEN - 1) / BLAKE3_BLOCK_LEN, 1);
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t block[BLAKE3_BLOCK_LEN] = {};
        const size_t take = std::min<size_t>(BLAKE3_BLOCK_LEN, length - b * BLAKE3_BLOCK_LEN);
        std::memcpy(block, bytes + b * BLAKE3_BLOCK_LEN, take);
        uint8_t flags = 0;
        if (b == 0)
            flags |= CHUNK_START;
        if (b + 1 == blocks)
            flags |= CHUNK_END;
        blake3_compress_in_place(cv, block, static_cast<uint8_t>(take), counter, flags);
    }
    store_cv_words(out, cv);
}

}  // namespace

Blake3Tree::Blake3Tree(std::span<const uint8_t> head, std::span<const uint8_t> body) : head_(head), body_(body) {
    const size_t total = head.size() + body.size();
    if (total <= kChunk)
        return;  // one chunk is the root itself: finish hashes it whole
    chunks_ = (total + kChunk - 1) / kChunk;
    joined_chunks_ = (head.size() + kChunk - 1) / kChunk;
    cvs_.resize(chunks_ * kCv);
    done_.assign(chunks_, 0);
    // Settles the run-time choice of SIMD code before threads read it.
    (void)blake3_simd_degree();
}

void Blake3Tree::hash_within(size_t begin, size_t end) {
    end = std::min(end, body_.size());
    if (chunks_ == 0 || begin >= end)
        return;
    // Chunk c holds stream bytes from c × 1,024, body bytes from c × 1,024 - head size; only the
    // range from body byte 0 takes the chunks with head bytes.
    const size_t h = head_.size();
    const size_t first = begin == 0 ? 0 : std::max((begin + h + kChunk - 1) / kChunk, joined_chunks_);
    const size_t last = std::min((end + h) / kChunk, chunks_ - 1);  // the last chunk is finish's
    hash_chunks(first, last);
}

void Blake3Tree::hash_chunks(size_t first, size_t last) {
    if (first >= last)
        return;
    const size_t h = head_.size();
    if (first < joined_chunks_) {
        joined_.assign(std::min(joined_chunks_ * kChunk, h + body_.size()), 0);
        std::copy(head_.begin(), head_.end(), joined_.begin());
        std::copy_n(body_.begin(), joined_.size() - h, joined_.begin() + static_cast<ptrdiff_t>(h));
    }
    const uint8_t* inputs[kChunksPerTask];
    for (size_t at = first; at < last; at += kChunksPerTask) {
        const size_t n = std::min(kChunksPerTask, last - at);
        for (size_t k = 0; k < n; ++k) {
            const size_t c = at + k;
            inputs[k] = c < joined_chunks_ ? joined_.data() + c * kChunk : body_.data() + (c * kChunk - h);
            done_[c] = 1;
        }
        blake3_hash_many(inputs, n, kChunk / BLAKE3_BLOCK_LEN, IV, at, true, 0, CHUNK_START, CHUNK_END,
                         cvs_.data() + at * kCv);
    }
}

// The tree is the one the serial hasher builds: chunk chaining values, then parents of adjacent
// pairs level by level with an odd last value carried up unchanged, which is the same
// left-complete tree; only the final parent is marked as the root.
Digest Blake3Tree::finish() {
    if (chunks_ == 0)
        return Blake3().update(head_).update(body_).finalize();
    for (size_t c = 0; c + 1 < chunks_; ++c) {
        if (!done_[c]) {
            size_t end = c + 1;
            while (end + 1 < chunks_ && !done_[end])
                ++end;
            hash_chunks(c < joined_chunks_ ? 0 : c, end);
            c = end - 1;
        }
    }
    const size_t last = chunks_ - 1;
    const size_t total = head_.size() + body_.size();
    if (last < joined_chunks_) {
        joined_.assign(total, 0);
        std::copy(head_.begin(), head_.end(), joined_.begin());
        std::copy(body_.begin(), body_.end(), joined_.begin() + static_cast<ptrdiff_t>(head_.size()));
        chunk_cv(joined_.data() + last * kChunk, total - last * kChunk, last, cvs_.data() + last * kCv);
    } else {
        chunk_cv(body_.data() + (last * kChunk - head_.size()), total - last * kChunk, last, cvs_.data() + last * kCv);
    }

    size_t count = chunks_;
    std::vector<uint8_t> next(count / 2 * kCv);
    while (count > 2) {
        const size_t pairs = count / 2;
        tbb::parallel_for(tbb::blocked_range<size_t>(0, pairs, kChunksPerTask), [&](const tbb::blocked_range<size_t>& r) {
            const uint8_t* inputs[kChunksPerTask];
            for (size_t at = r.begin(); at < r.end(); at += kChunksPerTask) {
                const size_t n = std::min(kChunksPerTask, r.end() - at);
                for (size_t k = 0; k < n; ++k)
                    inputs[k] = cvs_.data() + (at + k) * 2 * kCv;
                blake3_hash_many(inputs, n, 1, IV, 0, false, PARENT, 0, 0, next.data() + at * kCv);
            }
        });
        std::memcpy(cvs_.data(), next.data(), pairs * kCv);
        if (count % 2 == 1)
            std::memmove(cvs_.data() + pairs * kCv, cvs_.data() + (count - 1) * kCv, kCv);
        count = pairs + count % 2;
    }
    uint32_t root[8];
    std::memcpy(root, IV, sizeof root);
    blake3_compress_in_place(root, cvs_.data(), BLAKE3_BLOCK_LEN, 0, PARENT | ROOT);
    Digest out{};
    store_cv_words(out.data(), root);
    return out;
}

Digest blake3_parallel(std::span<const uint8_t> head, std::span<const uint8_t> body) {
    Blake3Tree tree(head, body);
    // Pieces that start on chunk edges, so that finish has no chunk left over.
    constexpr size_t kPiece = kChunksPerTask * kChunk;
    const size_t skew = (kChunk - head.size() % kChunk) % kChunk;  // body bytes before the first edge
    const size_t pieces = body.size() / kPiece + 2;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, pieces), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t p = r.begin(); p != r.end(); ++p) {
            const size_t begin = p == 0 ? 0 : skew + (p - 1) * kPiece;
            const size_t end = skew + p * kPiece;
            if (begin < body.size())
                tree.hash_within(begin, end);
        }
    });
    return tree.finish();
}

}  // namespace hash
