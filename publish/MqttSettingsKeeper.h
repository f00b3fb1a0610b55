#pragma once

#include "MqttSettings.h"

#include <QObject>

#include <functional>
#include <memory>

class BoundedThread;

/// Reads and keeps the publishing settings on a thread of its own: the desktop's keyring, which
/// holds the password, may take long to answer (a locked one asks to be unlocked first), and the
/// windows must not wait for it. Requests are served one at a time, in the order made; each
/// result arrives on the thread that owns the keeper.
class MqttSettingsKeeper : public QObject {
    Q_OBJECT

public:
    using Load = std::function<MqttSettings()>;
    using Store = std::function<Outcome(const MqttSettings &settings)>;

    explicit MqttSettingsKeeper(Load load = loadMqttSettings, Store store = storeMqttSettings,
                                QObject *parent = nullptr);
    /// What was asked for is still done, but waited for only a second: a keyring that does not
    /// answer never holds the program's end.
    ~MqttSettingsKeeper() override;

    void load();
    void store(const MqttSettings &settings);

signals:
    void loaded(const MqttSettings &settings);
    /// A failure says why the password was not kept.
    void stored(const Outcome &result);

private:
    struct Shared;

    void request(std::function<std::function<void()>()> work);

    Load load_;
    Store store_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<BoundedThread> thread_; // from the first request on
};
