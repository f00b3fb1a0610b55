// Publishes to the broker on the port given until it is killed, so that a test can see the will.
#include "MqttPublisher.h"
#include "Sample.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    MqttSettings settings;
    settings.publish = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = QString::fromLocal8Bit(argv[1]).toInt();
    settings.prefix = QString::fromLocal8Bit(argv[2]);
    settings.clientId = QStringLiteral("tst-victim");
    MqttPublisher publisher;
    QObject::connect(&publisher, &MqttPublisher::statusChanged, [&] {
        if (publisher.status().state == MqttPublisher::State::Connected) {
            std::puts("connected");
            std::fflush(stdout);
        }
    });
    publisher.configure(settings, QStringLiteral("stanowisko"));
    QTimer samples;
    QObject::connect(&samples, &QTimer::timeout, [&] { publisher.publish(Sample{}, {true, true, true}); });
    samples.start(10);
    return QCoreApplication::exec();
}
