#include "MqttSettingsKeeper.h"

#include "BoundedThread.h"

#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {
constexpr auto Patience = std::chrono::milliseconds(1000);
}

/// The requests and the owner, shared with the thread, which may outlive the keeper.
struct MqttSettingsKeeper::Shared {
    std::mutex mutex;
    std::condition_variable wanted;
    /// Each does its work and gives what tells the owner of the result.
    std::deque<std::function<std::function<void()>()>> work;
    QObject *owner = nullptr; // none once the keeper ends
    bool stop = false;

    void serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wanted.wait(lock, [this] { return stop || !work.empty(); });
            if (work.empty())
                return;
            const auto next = std::move(work.front());
            work.pop_front();
            lock.unlock();
            const std::function<void()> tell = next();
            lock.lock();
            // Under the lock: the owner cannot go meanwhile, and the call goes with it when it does.
            if (owner)
                QMetaObject::invokeMethod(owner, tell, Qt::QueuedConnection);
        }
    }
};

MqttSettingsKeeper::MqttSettingsKeeper(Load load, Store store, QObject *parent)
    : QObject(parent), load_(std::move(load)), store_(std::move(store)), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
}

MqttSettingsKeeper::~MqttSettingsKeeper()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->owner = nullptr;
        shared_->stop = true;
    }
    shared_->wanted.notify_all();
    thread_.reset();
}

void MqttSettingsKeeper::load()
{
    request([this, load = load_] {
        const MqttSettings settings = load();
        return std::function<void()>([this, settings] { emit loaded(settings); });
    });
}

void MqttSettingsKeeper::store(const MqttSettings &settings)
{
    request([this, store = store_, settings] {
        const Outcome result = store(settings);
        return std::function<void()>([this, result] { emit stored(result); });
    });
}

void MqttSettingsKeeper::request(std::function<std::function<void()>()> work)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->work.push_back(std::move(work));
    }
    shared_->wanted.notify_all();
    if (!thread_)
        thread_ = std::make_unique<BoundedThread>(Patience, [shared = shared_] { shared->serve(); });
}
