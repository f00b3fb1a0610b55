#pragma once

#include "MqttSettings.h"

#include <QDialog>

class MqttPublisher;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;

/// "Publikacja MQTT...": the broker, the topics' prefix, the client's identity and credentials,
/// TLS, QoS and "publikuj", with a line that tells how publishing stands. Settings that cannot be
/// used are refused with the reason; what is accepted is kept and applied at once.
class MqttWindow : public QDialog {
    Q_OBJECT

public:
    MqttWindow(MqttPublisher &publisher, QWidget *parent = nullptr);

    /// Shows the settings in force.
    void showSettings(const MqttSettings &settings);
    /// The settings as the fields hold them.
    MqttSettings fields() const;

signals:
    /// OK with settings that can be used.
    void accepted(const MqttSettings &settings);

private:
    void tryAccept();
    void chooseCaFile();
    void showState();

    MqttPublisher &publisher_;
    QCheckBox *publish_;
    QLineEdit *host_;
    QSpinBox *port_;
    QLineEdit *prefix_;
    QLineEdit *clientId_;
    QLineEdit *user_;
    QLineEdit *password_;
    QCheckBox *tls_;
    QLineEdit *caFile_;
    QComboBox *qos_;
    QLabel *problem_;
    QLabel *state_;
    QTimer *refresh_;
};
