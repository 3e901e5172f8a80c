#pragma once
// A byte ring buffer between one writer (the download thread) and readers (the decoder side).
// The writer waits while the buffer is full (backpressure: nothing is dropped or
// overwritten); readers wait while it is empty. close() marks the end of the stream: readers
// get what is left, then 0. abort() wakes everybody at once; afterwards reads return 0 and
// writes write nothing. The capacity can change while data is in it (the bitrate becomes
// known); data already held is kept even when the new capacity is smaller.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace audio {

class RingBuffer {
public:
    explicit RingBuffer(size_t capacity) : buf_(std::max<size_t>(capacity, 1)), cap_(buf_.size()) {}

    size_t capacity() const {
        std::lock_guard<std::mutex> l(m_);
        return cap_;
    }
    size_t size() const {
        std::lock_guard<std::mutex> l(m_);
        return size_;
    }
    bool closed() const {
        std::lock_guard<std::mutex> l(m_);
        return closed_;
    }

    void setCapacity(size_t capacity) {
        capacity = std::max<size_t>(capacity, 1);
        std::lock_guard<std::mutex> l(m_);
        if (capacity == cap_) return;
        std::vector<uint8_t> nb(std::max(capacity, size_));
        copyOut(nb.data(), size_);
        buf_.swap(nb);
        head_ = 0;
        cap_ = capacity;
        spaceCv_.notify_all();
    }

    // Writes without waiting; returns the bytes taken (0 when full, closed or aborted).
    size_t tryWrite(const uint8_t* src, size_t n) {
        std::lock_guard<std::mutex> l(m_);
        return put(src, n);
    }

    // Writes all n bytes, waiting for room as needed. Returns fewer only after abort/close.
    size_t write(const uint8_t* src, size_t n) {
        std::unique_lock<std::mutex> l(m_);
        size_t done = 0;
        while (done < n) {
            spaceCv_.wait(l, [&] { return aborted_ || closed_ || size_ < cap_; });
            if (aborted_ || closed_) break;
            done += put(src + done, n - done);
        }
        return done;
    }

    // Reads up to n bytes; waits until at least one is there, the end or abort.
    size_t read(uint8_t* dst, size_t n) {
        if (n == 0) return 0;
        std::unique_lock<std::mutex> l(m_);
        dataCv_.wait(l, [&] { return aborted_ || closed_ || size_ > 0; });
        if (aborted_) return 0;
        size_t k = std::min(n, size_);
        copyOut(dst, k);
        head_ = (head_ + k) % buf_.size();
        size_ -= k;
        totalRead_ += k;
        spaceCv_.notify_all();
        return k;
    }

    // Copies the first bytes without consuming them; waits until n bytes are there (or as
    // many as the capacity allows), the end or abort.
    size_t peek(uint8_t* dst, size_t n) {
        if (n == 0) return 0;
        std::unique_lock<std::mutex> l(m_);
        dataCv_.wait(l, [&] { return aborted_ || closed_ || size_ >= std::min(n, cap_); });
        if (aborted_) return 0;
        size_t k = std::min(n, size_);
        copyOut(dst, k);
        return k;
    }

    uint64_t totalRead() const {
        std::lock_guard<std::mutex> l(m_);
        return totalRead_;
    }
    uint64_t totalWritten() const {
        std::lock_guard<std::mutex> l(m_);
        return totalWritten_;
    }

    void close() {
        std::lock_guard<std::mutex> l(m_);
        closed_ = true;
        dataCv_.notify_all();
        spaceCv_.notify_all();
    }
    void abort() {
        std::lock_guard<std::mutex> l(m_);
        aborted_ = true;
        dataCv_.notify_all();
        spaceCv_.notify_all();
    }

private:
    // Caller holds m_.
    size_t put(const uint8_t* src, size_t n) {
        if (aborted_ || closed_ || size_ >= cap_) return 0;
        size_t k = std::min(n, cap_ - size_);
        size_t tail = (head_ + size_) % buf_.size();
        size_t first = std::min(k, buf_.size() - tail);
        std::memcpy(buf_.data() + tail, src, first);
        std::memcpy(buf_.data(), src + first, k - first);
        size_ += k;
        totalWritten_ += k;
        if (k) dataCv_.notify_all();
        return k;
    }
    void copyOut(uint8_t* dst, size_t k) const {
        size_t first = std::min(k, buf_.size() - head_);
        std::memcpy(dst, buf_.data() + head_, first);
        std::memcpy(dst + first, buf_.data(), k - first);
    }

    mutable std::mutex m_;
    std::condition_variable dataCv_, spaceCv_;
    std::vector<uint8_t> buf_;  // storage; at least cap_ bytes (more while a shrink drains)
    size_t cap_;
    size_t head_ = 0;
    size_t size_ = 0;
    uint64_t totalRead_ = 0;
    uint64_t totalWritten_ = 0;
    bool closed_ = false;
    bool aborted_ = false;
};

}  // namespace audio
