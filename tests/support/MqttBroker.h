#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

/// A real broker, mosquitto, on a free loopback port with a configuration of the test's own;
/// its persistence lives in a folder of the test's, so that a restart keeps what it held.
class MqttBroker {
public:
    /// `extra` lines go into the listener's configuration (TLS, a password file).
    explicit MqttBroker(const QString &extra = {}) : port_(freePort()), extra_(extra) { start(); }
    ~MqttBroker() { stop(); }

    int port() const { return port_; }
    QString folder() const { return dir_.path(); }
    bool running() const { return process_.state() == QProcess::Running; }

    bool start()
    {
        QFile config(dir_.filePath("mosquitto.conf"));
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const passwd *user = getpwuid(getuid());
        config.write(QString("user %1\n"
                             "per_listener_settings false\n"
                             "persistence true\n"
                             "persistence_location %2/\n"
                             "max_queued_messages 0\n"
                             "listener %3 127.0.0.1\n"
                             "%4\n")
                         .arg(QString::fromLocal8Bit(user ? user->pw_name : "root"), dir_.path())
                         .arg(port_)
                         .arg(extra_.contains("password_file") ? extra_ : "allow_anonymous true\n" + extra_)
                         .toUtf8());
        config.close();
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start("mosquitto", {"-c", config.fileName()});
        if (!process_.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([this] { return accepts(); }, 5000);
    }

    /// Stops it as a service stop would: it writes what it holds to its persistence first.
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    bool accepts() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port_);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    QTemporaryDir dir_;
    int port_;
    QString extra_;
    QProcess process_;
};

/// mosquitto_sub on the broker, a persistent session at QoS 1, collecting each payload as a line.
class Subscriber {
public:
    Subscriber(int port, const QString &topic, const QStringList &extra = {})
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_ << QString::fromUtf8(process_.readLine()).trimmed();
        });
        process_.start("mosquitto_sub",
                       QStringList{"-h", "127.0.0.1", "-p", QString::number(port), "-t", topic, "-q", "1", "-c", "-i",
                                   QString("tst-sub-%1").arg(QCoreApplication::applicationPid())} +
                           extra);
        process_.waitForStarted(5000);
        QTest::qWait(300); // subscribed before the first message
    }
    ~Subscriber()
    {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    const QStringList &lines() const { return lines_; }

private:
    QProcess process_;
    QStringList lines_;
};

/// The retained message on `topic`, as a new subscriber gets it; empty when there is none.
inline QString retained(int port, const QString &topic, const QStringList &extra = {})
{
    QProcess sub;
    sub.start("mosquitto_sub", QStringList{"-h", "127.0.0.1", "-p", QString::number(port), "-t", topic, "-C", "1", "-W",
                                           "2", "--retained-only"} +
                                   extra);
    sub.waitForFinished(5000);
    return QString::fromUtf8(sub.readAllStandardOutput()).trimmed();
}
