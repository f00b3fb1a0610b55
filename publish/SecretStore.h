#pragma once

#include <QString>

#include <optional>

/// The desktop's secret store (the Secret Service of GNOME Keyring or KWallet), asked only when
/// the session has a message bus: without one there is no store, and nothing to wait for.
namespace SecretStore {

/// The secret kept under `item`; none when the store has none or cannot be asked.
std::optional<QString> lookup(const QString &item);
/// Keeps `secret` under `item`; false when there is no store or it refused.
bool store(const QString &item, const QString &label, const QString &secret);
/// Forgets the secret under `item`, if there is a store to ask.
void remove(const QString &item);

} // namespace SecretStore
