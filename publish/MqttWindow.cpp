/*
 * A dialog for editing the MQTT settings and watching the publisher's state. showSettings fills
 * the fields and starts a half-second refresh of the state line. On OK, tryAccept gathers the
 * fields into MqttSettings and validates them with problem(). It shows the first problem and keeps
 * the dialog open, or emits the settings and closes. The state line follows the publisher's
 * statusChanged signal as well as the timer, and the timer stops when the dialog finishes.
 */
#include "MqttWindow.h"

#include "MqttPublisher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

MqttWindow::MqttWindow(MqttPublisher &publisher, QWidget *parent)
    : QDialog(parent), publisher_(publisher), publish_(new QCheckBox(QStringLiteral("publikuj"), this)),
      host_(new QLineEdit(this)), port_(new QSpinBox(this)), prefix_(new QLineEdit(this)),
      clientId_(new QLineEdit(this)), user_(new QLineEdit(this)), password_(new QLineEdit(this)),
      tls_(new QCheckBox(QStringLiteral("TLS"), this)), caFile_(new QLineEdit(this)), qos_(new QComboBox(this)),
      problem_(new QLabel(this)), state_(new QLabel(this)), refresh_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Publikacja MQTT"));
    setObjectName(QStringLiteral("MqttWindow"));
    publish_->setObjectName(QStringLiteral("publikuj"));
    host_->setObjectName(QStringLiteral("host"));
    port_->setObjectName(QStringLiteral("port"));
    // Matches the range problem() accepts, so the port field alone can never cause a failure.
    port_->setRange(1, 65535);
    prefix_->setObjectName(QStringLiteral("prefiks"));
    // A default MqttSettings has an empty prefix, so this shows the prefix that this machine would
    // use when the field is left empty.
    prefix_->setPlaceholderText(MqttSettings().prefixFor(QSysInfo::machineHostName()));
    clientId_->setObjectName(QStringLiteral("idKlienta"));
    clientId_->setPlaceholderText(MqttSettings().clientIdInForce());
    user_->setObjectName(QStringLiteral("uzytkownik"));
    password_->setObjectName(QStringLiteral("haslo"));
    password_->setEchoMode(QLineEdit::Password);
    tls_->setObjectName(QStringLiteral("tls"));
    caFile_->setObjectName(QStringLiteral("plikCA"));
    caFile_->setPlaceholderText(QStringLiteral("urzędy certyfikacji systemu"));
    qos_->setObjectName(QStringLiteral("qos"));
    // The list index equals the QoS value: fields() reads index 0 as QoS 0 and index 1 as QoS 1.
    qos_->addItems({QStringLiteral("0 – najwyżej raz"), QStringLiteral("1 – co najmniej raz")});
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setStyleSheet(QStringLiteral("color: #c00000;"));
    problem_->setWordWrap(true);
    // Shown only after tryAccept finds a problem; showSettings and a successful accept hide it
    // again.
    problem_->hide();
    state_->setObjectName(QStringLiteral("stan"));
    state_->setWordWrap(true);

    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setMaximumWidth(32);
    connect(browse, &QPushButton::clicked, this, &MqttWindow::chooseCaFile);
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(caFile_);
    caRow->addWidget(browse);
    connect(tls_, &QCheckBox::toggled, caFile_, &QWidget::setEnabled);
    connect(tls_, &QCheckBox::toggled, browse, &QWidget::setEnabled);
    // Switching TLS on moves 1883 to 8883 and switching it off moves 8883 to 1883. A port such as
    // 9000 stays.
    connect(tls_, &QCheckBox::toggled, this, [this](bool on) {
        // The usual port of the other kind, unless the user chose one of their own.
        if (on && port_->value() == MqttSettings::DefaultPort)
            port_->setValue(MqttSettings::DefaultTlsPort);
        else if (!on && port_->value() == MqttSettings::DefaultTlsPort)
            port_->setValue(MqttSettings::DefaultPort);
    });

    auto *form = new QFormLayout;
    form->addRow(publish_);
    form->addRow(QStringLiteral("Broker (host):"), host_);
    form->addRow(QStringLiteral("Port:"), port_);
    form->addRow(QStringLiteral("Prefiks tematów:"), prefix_);
    form->addRow(QStringLiteral("Identyfikator klienta:"), clientId_);
    form->addRow(QStringLiteral("Użytkownik:"), user_);
    form->addRow(QStringLiteral("Hasło:"), password_);
    form->addRow(tls_);
    form->addRow(QStringLiteral("Plik urzędu certyfikacji:"), caRow);
    form->addRow(QStringLiteral("QoS:"), qos_);
    form->addRow(QStringLiteral("Stan:"), state_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MqttWindow::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    connect(&publisher_, &MqttPublisher::statusChanged, this, &MqttWindow::showState);
    // The dropped count and the waiting samples change without a signal for each.
    refresh_->setInterval(500);
    connect(refresh_, &QTimer::timeout, this, &MqttWindow::showState);
    // Stopped when the dialog closes by any button; showSettings starts it again.
    connect(this, &QDialog::finished, refresh_, &QTimer::stop);
}

void MqttWindow::showSettings(const MqttSettings &s)
{
    publish_->setChecked(s.publish);
    host_->setText(s.host);
    port_->setValue(s.port);
    prefix_->setText(s.prefix);
    clientId_->setText(s.clientId);
    user_->setText(s.user);
    password_->setText(s.password);
    // Stored TLS with port 1883 would be turned into 8883 by the toggle handler; the second
    // setValue restores 1883.
    tls_->setChecked(s.tls);
    port_->setValue(s.port); // after TLS, whose switch suggests a port
    caFile_->setText(s.caFile);
    caFile_->setEnabled(s.tls);
    // Any value other than 0 shows as QoS 1.
    qos_->setCurrentIndex(s.qos == 0 ? 0 : 1);
    problem_->hide();
    showState();
    refresh_->start();
}

MqttSettings MqttWindow::fields() const
{
    MqttSettings s;
    s.publish = publish_->isChecked();
    s.host = host_->text().trimmed();
    s.port = port_->value();
    s.prefix = prefix_->text().trimmed();
    s.clientId = clientId_->text().trimmed();
    // User and password are taken untrimmed, since spaces may be part of them, while the other
    // text fields are trimmed.
    s.user = user_->text();
    s.password = password_->text();
    s.tls = tls_->isChecked();
    s.caFile = caFile_->text().trimmed();
    s.qos = qos_->currentIndex();
    return s;
}

void MqttWindow::tryAccept()
{
    const MqttSettings s = fields();
    // On a problem the dialog stays open and nothing is emitted.
    if (const auto problem = s.problem()) {
        problem_->setText(*problem);
        problem_->show();
        return;
    }
    problem_->hide();
    // Emitted before accept(), so receivers have the settings before the dialog reports that it
    // finished.
    emit accepted(s);
    accept();
}

void MqttWindow::chooseCaFile()
{
    // The chooser opens at the current path; cancelling returns an empty string, which leaves the
    // field as it was.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Plik urzędu certyfikacji"), caFile_->text(),
                                                      QStringLiteral("Certyfikaty (*.pem *.crt);;Wszystkie pliki (*)"));
    if (!file.isEmpty())
        caFile_->setText(file);
}

void MqttWindow::showState()
{
    // The text comes from the publisher's own stateText, including counts that change without any
    // signal.
    state_->setText(MqttPublisher::stateText(publisher_.status()));
}
