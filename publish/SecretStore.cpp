// Before any Qt header: GLib's structures have members named like Qt's keywords.
#include <libsecret/secret.h>

#include "SecretStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

const SecretSchema &schema()
{
    static const SecretSchema kept = [] {
        SecretSchema s{};
        s.name = "pl.kx520s.pc.Secret";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"program", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"item", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return kept;
}
constexpr const char *Program = "kx520s-pc";

/// A session bus named by the environment or at its usual place; an empty address (as the tests
/// set) means none. Without one GLib would try to start a bus of its own.
bool sessionBus()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

} // namespace

namespace SecretStore {

std::optional<QString> lookup(const QString &item)
{
    if (!sessionBus())
        return std::nullopt;
    GError *error = nullptr;
    const QByteArray name = item.toUtf8();
    gchar *secret =
        secret_password_lookup_sync(&schema(), nullptr, &error, "program", Program, "item", name.constData(), nullptr);
    if (error)
        g_error_free(error);
    if (!secret)
        return std::nullopt;
    const QString text = QString::fromUtf8(secret);
    secret_password_free(secret);
    return text;
}

bool store(const QString &item, const QString &label, const QString &secret)
{
    if (!sessionBus())
        return false;
    GError *error = nullptr;
    const QByteArray name = item.toUtf8(), title = label.toUtf8(), value = secret.toUtf8();
    const bool stored =
        secret_password_store_sync(&schema(), SECRET_COLLECTION_DEFAULT, title.constData(), value.constData(), nullptr,
                                   &error, "program", Program, "item", name.constData(), nullptr);
    if (error)
        g_error_free(error);
    return stored;
}

void remove(const QString &item)
{
    if (!sessionBus())
        return;
    GError *error = nullptr;
    const QByteArray name = item.toUtf8();
    secret_password_clear_sync(&schema(), nullptr, &error, "program", Program, "item", name.constData(), nullptr);
    if (error)
        g_error_free(error);
}

} // namespace SecretStore
