#include "Prefetch.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace kwr {

namespace {

constexpr int kBatch = 256;
constexpr size_t kMaxBatches = 16;

class PrefetchReader : public SheetReader {
public:
    explicit PrefetchReader(std::unique_ptr<SheetReader> r) : inner_(std::move(r))
    {
        hint_ = inner_->rowCountHint();
        worker_ = std::thread([this] { run(); });
    }
    ~PrefetchReader() override
    {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    qint64 rowCountHint() const override { return hint_; }

    bool next(SheetRow& row) override
    {
        if (at_ >= current_.size()) {
            std::unique_lock<std::mutex> g(m_);
            cv_.wait(g, [this] { return !queue_.empty() || done_; });
            if (queue_.empty()) {
                if (error_)
                    std::rethrow_exception(error_);
                return false;
            }
            // spent rows are freed by the thread that made them
            spent_.push_back(std::move(current_));
            current_ = std::move(queue_.front());
            queue_.pop_front();
            at_ = 0;
            g.unlock();
            cv_.notify_all();
        }
        row.swap(current_[at_++]);
        return true;
    }

private:
    void run()
    {
        try {
            QVector<SheetRow> batch;
            batch.reserve(kBatch);
            SheetRow row;
            bool more = true;
            while (more) {
                more = inner_->next(row);
                if (more)
                    batch.append(std::move(row));
                if (batch.size() == kBatch || (!more && !batch.isEmpty())) {
                    std::unique_lock<std::mutex> g(m_);
                    cv_.wait(g, [this] { return queue_.size() < kMaxBatches || stop_; });
                    if (stop_)
                        return;
                    queue_.push_back(std::move(batch));
                    std::deque<QVector<SheetRow>> spent;
                    spent.swap(spent_);
                    g.unlock();
                    cv_.notify_all();
                    spent.clear();
                    batch = QVector<SheetRow>();
                    batch.reserve(kBatch);
                }
                row = SheetRow();
            }
        } catch (...) {
            std::lock_guard<std::mutex> g(m_);
            error_ = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> g(m_);
            done_ = true;
        }
        cv_.notify_all();
    }

    std::unique_ptr<SheetReader> inner_;
    qint64 hint_ = -1;
    std::thread worker_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<QVector<SheetRow>> queue_;
    std::deque<QVector<SheetRow>> spent_;
    bool done_ = false, stop_ = false;
    std::exception_ptr error_;
    QVector<SheetRow> current_;
    qsizetype at_ = 0;
};

}  // namespace

std::unique_ptr<SheetReader> prefetch(std::unique_ptr<SheetReader> reader)
{
    return std::make_unique<PrefetchReader>(std::move(reader));
}

}  // namespace kwr
