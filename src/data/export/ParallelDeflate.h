#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kwr {

// One raw deflate stream made on worker threads, the way pigz makes it: the
// input is cut into blocks, each block is deflated on its own (primed with
// the 32 KiB before it, so matches still reach across the cut) and ends
// with a sync flush on a byte boundary, so the blocks joined in order are
// one valid stream; the CRC-32 of the whole comes from the blocks' own.
//
// The caller appends to buffer() and calls pump(); the compressed bytes
// reach the sink on the caller's thread, in order. At most a few blocks per
// worker are in flight, so memory stays bounded whatever the stream's size.
class ParallelDeflate {
public:
    using Sink = std::function<void(const char* data, size_t size)>;

    // threads 0: one per processor (at most 8). Level 5 makes files within
    // half a percent of level 6 in two thirds of the time.
    explicit ParallelDeflate(Sink sink, int threads = 0, size_t blockSize = 256 * 1024, int level = 5);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // A piece of a raw deflate stream and what a zip entry records of it.
    struct Piece {
        std::string data;    // the compressed bytes (deflateOnce only)
        quint32 crc = 0;     // CRC-32 of the raw bytes
        quint64 rawSize = 0;
        quint64 size = 0;    // compressed
    };
    // data deflated on the calling thread; not final: it ends with a sync
    // flush, and another piece of the same stream may follow it.
    static Piece deflateOnce(std::string_view data, bool final, int level = 5);
    // The CRC-32 of two pieces joined.
    static quint32 combineCrc(quint32 first, quint32 second, quint64 secondSize);

    // Append the stream's bytes here, then call pump().
    std::string& buffer() { return buf_; }
    void pump()
    {
        if (buf_.size() >= blockSize_)
            submit(false);
    }
    // Ends the stream (its last block final): every byte deflated and handed
    // to the sink. The next bytes appended start a new stream.
    Piece finish();

private:
    struct Block {
        std::string in;
        std::string dict;  // the input's last 32 KiB before this block
        std::string out;
        quint32 crc = 0;
        bool last = false;
        bool done = false;
        std::exception_ptr error;
    };

    void submit(bool last);
    std::unique_ptr<Block> newBlock();
    void deliver(std::unique_ptr<Block> b);  // a done block to the sink, in order
    void deliverFront(std::unique_lock<std::mutex>& lock);  // the oldest block, done
    void work();

    Sink sink_;
    size_t blockSize_;
    int level_;
    int threads_;
    size_t maxInFlight_;
    std::string buf_;
    std::string tail_;  // last 32 KiB of the stream so far
    quint32 crc_ = 0;
    quint64 rawSize_ = 0;
    quint64 outSize_ = 0;

    std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<std::unique_ptr<Block>> inFlight_;  // in stream order
    size_t next_ = 0;                              // first block no worker took yet
    std::vector<std::unique_ptr<Block>> spare_;    // buffers to use again
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace kwr
