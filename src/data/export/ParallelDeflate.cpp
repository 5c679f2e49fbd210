#include "ParallelDeflate.h"

#include "data/Error.h"

#include <QString>
#include <algorithm>
#include <zlib.h>

namespace kwr {

namespace {

constexpr size_t kWindow = 32 * 1024;

struct Stream {
    z_stream z{};
    bool ok = false;
    explicit Stream(int level)
    {
        // raw deflate (no zlib header): the zip entry holds it as it is
        ok = deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Stream()
    {
        if (ok)
            deflateEnd(&z);
    }
};

// in -> out: a piece of a raw deflate stream; not final: it ends with a sync
// flush, so another piece may follow it.
void deflatePiece(Stream& s, std::string_view dict, std::string_view in, bool final, std::string& out)
{
    if (!s.ok || deflateReset(&s.z) != Z_OK)
        throw Error(QStringLiteral("Compresia datelor nu a putut porni (memorie insuficienta)."));
    if (!dict.empty())
        deflateSetDictionary(&s.z, reinterpret_cast<const Bytef*>(dict.data()), uInt(dict.size()));
    // text deflates to a fifth or so; the buffer grows when that is short
    out.resize(std::max<size_t>(out.capacity(), in.size() / 3 + 1024));
    s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.z.avail_in = uInt(in.size());
    size_t produced = 0;
    for (;;) {
        s.z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        s.z.avail_out = uInt(out.size() - produced);
        const int rc = deflate(&s.z, final ? Z_FINISH : Z_SYNC_FLUSH);
        produced = out.size() - s.z.avail_out;
        if (rc == Z_STREAM_ERROR)
            throw Error(QStringLiteral("Compresia datelor a esuat."));
        if (final ? rc == Z_STREAM_END : (s.z.avail_in == 0 && s.z.avail_out != 0))
            break;
        if (s.z.avail_out == 0)
            out.resize(out.size() * 2);
    }
    out.erase(produced);
}

}  // namespace

ParallelDeflate::Piece ParallelDeflate::deflateOnce(std::string_view data, bool final, int level)
{
    Stream s(level);
    Piece p;
    p.rawSize = data.size();
    deflatePiece(s, {}, data, final, p.data);
    p.size = p.data.size();
    p.crc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    return p;
}

quint32 ParallelDeflate::combineCrc(quint32 first, quint32 second, quint64 secondSize)
{
    return quint32(crc32_combine64(first, second, z_off64_t(secondSize)));
}

ParallelDeflate::ParallelDeflate(Sink sink, int threads, size_t blockSize, int level)
    : sink_(std::move(sink)), blockSize_(std::max<size_t>(blockSize, kWindow)), level_(level)
{
    if (threads <= 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    threads_ = threads;
    maxInFlight_ = size_t(threads_ + 2);
    buf_.reserve(blockSize_ + 64 * 1024);
}

ParallelDeflate::~ParallelDeflate()
{
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

std::unique_ptr<ParallelDeflate::Block> ParallelDeflate::newBlock()
{
    if (spare_.empty())
        return std::make_unique<Block>();
    std::unique_ptr<Block> b = std::move(spare_.back());
    spare_.pop_back();
    return b;
}

void ParallelDeflate::deliver(std::unique_ptr<Block> b)
{
    if (b->error)
        std::rethrow_exception(b->error);
    crc_ = combineCrc(crc_, b->crc, b->in.size());
    outSize_ += b->out.size();
    sink_(b->out.data(), b->out.size());
    spare_.push_back(std::move(b));
}

void ParallelDeflate::deliverFront(std::unique_lock<std::mutex>& lock)
{
    std::unique_ptr<Block> front = std::move(inFlight_.front());
    inFlight_.pop_front();
    --next_;
    lock.unlock();  // the sink writes; the workers go on meanwhile
    deliver(std::move(front));
    lock.lock();
}

void ParallelDeflate::submit(bool last)
{
    std::unique_ptr<Block> b = newBlock();
    b->in.swap(buf_);
    buf_.clear();
    b->dict.assign(tail_);
    b->last = last;
    b->done = false;
    b->error = nullptr;
    rawSize_ += b->in.size();
    // the window the next block starts from
    if (b->in.size() >= kWindow) {
        tail_.assign(b->in, b->in.size() - kWindow, kWindow);
    } else {
        tail_ += b->in;
        if (tail_.size() > kWindow)
            tail_.erase(0, tail_.size() - kWindow);
    }

    if (workers_.empty() && last) {
        // a stream of one block: no thread is worth starting
        Stream s(level_);
        deflatePiece(s, b->dict, b->in, true, b->out);
        b->crc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(b->in.data()), b->in.size()));
        deliver(std::move(b));
        return;
    }
    if (workers_.empty())
        for (int i = 0; i < threads_; ++i)
            workers_.emplace_back([this] { work(); });

    std::unique_lock lock(m_);
    for (;;) {
        if (!inFlight_.empty() && inFlight_.front()->done) {
            deliverFront(lock);
            continue;
        }
        if (inFlight_.size() < maxInFlight_)
            break;
        done_.wait(lock, [&] { return inFlight_.front()->done; });
    }
    inFlight_.push_back(std::move(b));
    lock.unlock();
    work_.notify_one();
}

ParallelDeflate::Piece ParallelDeflate::finish()
{
    submit(true);
    std::unique_lock lock(m_);
    while (!inFlight_.empty()) {
        done_.wait(lock, [&] { return inFlight_.front()->done; });
        deliverFront(lock);
    }
    lock.unlock();
    Piece p;
    p.crc = crc_;
    p.rawSize = rawSize_;
    p.size = outSize_;
    crc_ = 0;
    rawSize_ = 0;
    outSize_ = 0;
    tail_.clear();
    return p;
}

void ParallelDeflate::work()
{
    Stream s(level_);
    std::unique_lock lock(m_);
    for (;;) {
        work_.wait(lock, [&] { return stop_ || next_ < inFlight_.size(); });
        if (stop_)
            return;
        Block* b = inFlight_[next_++].get();
        lock.unlock();
        try {
            deflatePiece(s, b->dict, b->in, b->last, b->out);
            b->crc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(b->in.data()), b->in.size()));
        } catch (...) {
            b->error = std::current_exception();
        }
        lock.lock();
        b->done = true;
        done_.notify_all();
    }
}

}  // namespace kwr
