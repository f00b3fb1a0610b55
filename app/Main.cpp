/*
 * TForm1 is the main window. It builds the per-sensor control rows and the helpers that drive
 * them, wires menu actions and DeviceLink's signals to its handlers, and forwards most menu clicks
 * to tools and windows handed in through attach. ResolutionControls and SettingsPanel are created
 * in the constructor, whereas LiveReadout, Corrections and DeviceView exist only after attach, so
 * attach has to run before the link reports replies or presence. applySettings, applyPortSetting
 * and storeSettings move values between the controls and a Settings record, and closeEvent
 * consults the close guard before ending the application.
 */
#include "Main.h"

#include "AsystenLaczenia.h"
#include "Corrections.h"
#include "DeviceLink.h"
#include "DeviceView.h"
#include "FirmwareUpdate.h"
#include "HelpDocuments.h"
#include "LiveReadout.h"
#include "NumberEntry.h"
#include "O_programie_unit.h"
#include "ResolutionControls.h"
#include "SettingsFile.h"
#include "SettingsPanel.h"
#include "StartDirPath.h"
#include "SteadyLabel.h"
#include "UserDialogs.h"
#include "WindowPlacement.h"
#include "ui_Main.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

TForm1::TForm1(DeviceLink &link, UserDialogs &dialogs, const ProgramFolders &folders, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), link(link), dialogs(dialogs), folders_(folders)
{
    ui->setupUi(this);
    // The port menu's own entry is hidden, yet its actions are still grouped and connected in
    // connectControls.
    ui->port1->menuAction()->setVisible(false);
    // Keeps each action's theme icon name and falls back to a standard style icon when the theme
    // has none.
    const auto icon = [this](QAction *item, QStyle::StandardPixmap fallback) {
        item->setIcon(QIcon::fromTheme(item->icon().name(), style()->standardIcon(fallback)));
    };
    icon(ui->zakocz1, QStyle::SP_DialogCloseButton);
    icon(ui->wizard1, QStyle::SP_DriveNetIcon);
    icon(ui->pomocprogramu1, QStyle::SP_DialogHelpButton);
    icon(ui->instrukcjaKX520Q1, QStyle::SP_FileIcon);
    ui->Label67->hide();
    // Label67 is where connectLink writes the measured sample period; it starts hidden.
    holdLabelSize(ui->Label67, QStringLiteral("88888,88"));
    ui->Label68->hide();
    // Beside the tabs, where it is seen whatever tab is open, and without changing the window's size.
    banner = new QLabel(ui->PageControl1);
    banner->setObjectName(QStringLiteral("connectionBanner"));
    banner->setStyleSheet(QStringLiteral("QLabel { background: #c00000; color: white; font-weight: bold; "
                                         "padding: 2px 8px; }"));
    banner->hide();
    ui->PageControl1->setCornerWidget(banner, Qt::TopRightCorner);

    // Three rows, one per sensor; the index here is the channel index used by activeChannels,
    // applySettings and storeSettings.
    sensors = {{
        {ui->GroupBox1, ui->CheckBox1, ui->Edit1, ui->Edit23, ui->CGauge1, ui->PaintBox1, ui->Label4, ui->Label5,
         ui->Label6, ui->SpeedButton1, ui->SpeedButton2, ui->SpeedButton3, ui->SpeedButton21, ui->SpeedButton18,
         ui->SpeedButton26},
        {ui->GroupBox2, ui->CheckBox2, ui->Edit2, ui->Edit24, ui->CGauge2, ui->PaintBox2, ui->Label10, ui->Label12,
         ui->Label11, ui->SpeedButton4, ui->SpeedButton5, ui->SpeedButton6, ui->SpeedButton22, ui->SpeedButton24,
         ui->SpeedButton27},
        {ui->GroupBox3, ui->CheckBox3, ui->Edit3, ui->Edit25, ui->CGauge3, ui->PaintBox3, ui->Label16, ui->Label18,
         ui->Label17, ui->SpeedButton7, ui->SpeedButton8, ui->SpeedButton9, ui->SpeedButton23, ui->SpeedButton25,
         ui->SpeedButton28},
    }};
    // Row i serves listClick(i) and UpDownChangingEx(i), in the same channel order as sensors.
    resolution = std::make_unique<ResolutionControls>(
        std::array<ResolutionControls::Row, 3>{{{ui->Edit8, ui->UpDown5, ui->ComboBox3},
                                                {ui->Edit10, ui->UpDown6, ui->ComboBox4},
                                                {ui->Edit11, ui->UpDown7, ui->ComboBox5}}},
        link, dialogs);
    panel = std::make_unique<SettingsPanel>(SettingsControls{ui->ComboBox1, ui->ComboBox2, ui->Image2, ui->Edit5,
                                                             ui->UpDown3, ui->Edit6, ui->Edit7, ui->Edit4, ui->UpDown1,
                                                             ui->Edit9, ui->UpDown4, ui->CheckBox15, ui->BitBtn3,
                                                             ui->Label63, ui->Label64, ui->Label65},
                                            link, dialogs, folders_);
    ui->CSpinEdit2->setLimits(limits::samplingPeriod, dialogs);
    connectControls();
    connectLink();
    // Toggling any channel emits the state of all three channels, not only the one that changed.
    for (const SensorControls &sensor : sensors)
        connect(sensor.active, &QCheckBox::toggled, this, [this] { emit activeChannelsChanged(activeChannels()); });
    // The link starts with the mode and period the controls hold now; later changes reach it
    // through CheckBox18Click and the spin box's valueChanged.
    link.setSampling(ui->CheckBox18->isChecked(), ui->CSpinEdit2->value());
    // The lists start at "10bit": their click actions make 1024 the wanted resolutions.
    ComboBox3Click();
    ComboBox4Click();
    ComboBox5Click();

    // The timers start here, before attach, so Timer1Timer has to return early until readout
    // exists.
    Timer1 = makeTimer("Timer1", 50);
    Timer2 = makeTimer("Timer2", 250);
    Timer3 = makeTimer("Timer3", 1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
}

TForm1::~TForm1() = default;

// Parented to the window, so each timer is deleted with it; the object name lets it be found by
// name.
QTimer *TForm1::makeTimer(const char *name, int intervalMs)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QLatin1String(name));
    timer->start(intervalMs);
    return timer;
}

// Stores the windows and tools, puts the chart and register pages into their tabs, creates the
// readout, corrections and view, then fixes the window at its laid-out size and centres it.
void TForm1::attach(const Windows &attached, const Tools &attachedTools, const Pages &pages)
{
    windows = attached;
    tools = attachedTools;
    ui->tab4Layout->addWidget(pages.chart);
    ui->tab5Layout->addWidget(pages.registerPage);
    readout = std::make_unique<LiveReadout>(sensors, std::array<QLabel *, 2>{ui->Panel1, ui->Panel2},
                                            LiveReadout::Labels{ui->Label51, ui->Label40});
    corrections = std::make_unique<Corrections>(sensors, link, dialogs, *windows.wartosc, *windows.mnoznik);
    view = std::make_unique<DeviceView>(sensors, *panel, *resolution, *corrections);
    // Sized after the pages are added so that the fixed size includes them; setFixedSize then
    // stops the user resizing.
    adjustSize();
    setFixedSize(size());
    centreOnScreen(*this);
}

void TForm1::connectControls()
{
    connect(ui->zakocz1, &QAction::triggered, this, &TForm1::zakocz1Click);
    connect(ui->otworzPrzebieg1, &QAction::triggered, this, &TForm1::otworzPrzebieg1Click);
    connect(ui->danePrzebiegu1, &QAction::triggered, this, &TForm1::runDetailsRequested);
    connect(ui->harmonogram1, &QAction::triggered, this, &TForm1::scheduleRequested);
    connect(ui->Aktualizacja1, &QAction::triggered, this, &TForm1::Aktualizacja1Click);
    connect(ui->pomocprogramu1, &QAction::triggered, this, &TForm1::pomocprogramu1Click);
    connect(ui->instrukcjaKX520Q1, &QAction::triggered, this, &TForm1::instrukcjaKX520Q1Click);
    connect(ui->orpogramie1, &QAction::triggered, this, &TForm1::orpogramie1Click);
    connect(ui->debugger1, &QAction::triggered, this, &TForm1::debugger1Click);
    // The monitor's menu item stays hidden, as on the instrument's service laptops: a key opens it.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this), &QShortcut::activated, this,
            &TForm1::debugger1Click);
    connect(ui->wizard1, &QAction::triggered, this, &TForm1::wizard1Click);
    connect(ui->BitBtn7, &QPushButton::clicked, this, &TForm1::BitBtn7Click);
    connect(ui->pocz1, &QAction::triggered, this, &TForm1::pocz1Click);
    connect(ui->rozcz1, &QAction::triggered, this, &TForm1::rozcz1Click);
    // Every port-menu action, auto1 included, joins one exclusive group so only one is checked;
    // auto1 alone gets its own handler instead of portItemClick.
    auto *ports = new QActionGroup(this);
    for (QAction *item : ui->port1->actions()) {
        ports->addAction(item);
        if (item != ui->auto1)
            connect(item, &QAction::triggered, this, [this, item] { portItemClick(item); });
    }
    connect(ui->auto1, &QAction::triggered, this, &TForm1::auto1Click);
    // setResumeSwitch changes this check with signals blocked, so only the user's toggles reach
    // resumeSwitchToggled.
    connect(ui->wznawiaj1, &QAction::toggled, this, &TForm1::resumeSwitchToggled);
    connect(ui->mqtt1, &QAction::triggered, this, &TForm1::mqttRequested);
    connect(ui->SpeedButton10, &QPushButton::clicked, this, &TForm1::SpeedButton10Click);
    connect(ui->SpeedButton11, &QPushButton::clicked, this, &TForm1::SpeedButton11Click);
    connect(ui->SpeedButton12, &QPushButton::clicked, this, &TForm1::SpeedButton12Click);
    connect(ui->CheckBox18, &QCheckBox::toggled, this, &TForm1::CheckBox18Click);
    // A new period is sent together with the current continuous setting, so the link gets both at
    // once.
    connect(ui->CSpinEdit2, &QSpinBox::valueChanged, this,
            [this](int periodMs) { link.setSampling(ui->CheckBox18->isChecked(), periodMs); });
}

void TForm1::connectLink()
{
    connect(&link, &DeviceLink::opened, this, &TForm1::showPortOpened);
    connect(&link, &DeviceLink::closed, this, &TForm1::showPortClosed);
    connect(&link, &DeviceLink::replyHandled, this,
            [this](const ReplyEffect &effect) { view->showReply(effect, link.device()); });
    connect(&link, &DeviceLink::presenceChanged, this, [this](int sensor, bool present) {
        view->showPresence(sensor, present);
        corrections->showPresence(sensor, present);
    });
    // Both a reload of parameters and a change of reported values redraw the panel.
    connect(&link, &DeviceLink::parametersReloaded, this, &TForm1::refreshPanel);
    connect(&link, &DeviceLink::reportedValuesChanged, this, &TForm1::refreshPanel);
    connect(&link, &DeviceLink::samplePeriodMeasured, this,
            [this](double periodMs) { ui->Label67->setText(FormatGeneral(RoundDecimal(periodMs, -2))); });
}

void TForm1::applySettings(const Settings &settings)
{
    // Only channels with a stored value are changed; an empty optional leaves the checkbox as it
    // is, and the sampling settings work the same way.
    for (size_t i = 0; i < 3; ++i)
        if (settings.channelActive[i])
            sensors[i].active->setChecked(*settings.channelActive[i]);
    if (settings.sampling.continuous)
        ui->CheckBox18->setChecked(*settings.sampling.continuous);
    if (settings.sampling.periodMs)
        ui->CSpinEdit2->setValue(*settings.sampling.periodMs);
}

void TForm1::applyPortSetting(const Settings &settings)
{
    // A port lost to a damaged file falls back to "COM1" instead of reaching the wizard empty.
    link.setPortName(startPort(settings.portName, UserPort::kept()));
}

void TForm1::storeSettings(Settings &settings)
{
    // Every channel and both sampling fields are written, whatever the settings held before.
    const std::array<bool, 3> active = activeChannels();
    for (size_t i = 0; i < 3; ++i)
        settings.channelActive[i] = active[i];
    settings.sampling.continuous = ui->CheckBox18->isChecked();
    // Text typed and not entered is entered, or gives way to the period in use.
    ui->CSpinEdit2->interpretText();
    settings.sampling.periodMs = ui->CSpinEdit2->value();
    // A name too long for line 21 is kept per user, and the line keeps what the file holds now.
    const QString inUse = link.connection().portName();
    QFile file(folders_.workFile(QStringLiteral("\\config.ini")));
    // The name the file holds now is read fresh, and is empty when the file cannot be opened.
    const QString held = file.open(QIODevice::ReadOnly) ? readSettings(file.readAll()).portName : QString();
    // With a wizard window, it chooses the name to keep for the port in use; without one, the name
    // in use goes to keepPort as it is.
    const PortKeeping kept = keepPort(windows.wizard ? windows.wizard->nameToKeep(inUse) : inUse, held);
    settings.portName = kept.line;
    UserPort::keep(kept.perUser);
    // The choice is marked only once the wizard reports that it has connected.
    if (windows.wizard && windows.wizard->hasConnected())
        UserPort::markChosen();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // closeUnasked bypasses the guard; otherwise a guard returning false keeps the window open,
    // and with no guard set the close goes ahead.
    if (!closingUnasked && closeGuard && !closeGuard()) {
        event->ignore();
        return;
    }
    // closing is emitted before the event is accepted and before quit, so its listeners still find
    // the window in place.
    FormClose();
    event->accept();
    // The main window's close ends the program, whatever other windows are open.
    QCoreApplication::quit();
}

void TForm1::closeUnasked()
{
    // The flag is never cleared, so every later close also skips the guard.
    closingUnasked = true;
    close();
}

void TForm1::FormShow()
{
    emit shown();
}

void TForm1::FormClose()
{
    emit closing();
}

void TForm1::zakocz1Click()
{
    close();
}

void TForm1::Aktualizacja1Click()
{
    tools.firmware->Aktualizacja1Click();
}

void TForm1::pomocprogramu1Click()
{
    tools.help->pomocprogramu1Click();
}

void TForm1::instrukcjaKX520Q1Click()
{
    tools.help->instrukcjaKX520Q1Click();
}

void TForm1::orpogramie1Click()
{
    // Centred over the main window only when it opens; an about window already shown keeps its
    // place.
    if (!windows.about->isVisible())
        centreOn(*windows.about, *this);
    windows.about->showAbout();
}

// Each list click and up-down change is forwarded with its row index 0, 1 or 2, matching the rows
// given to ResolutionControls.
void TForm1::ComboBox3Click()
{
    resolution->listClick(0);
}
void TForm1::ComboBox4Click()
{
    resolution->listClick(1);
}
void TForm1::ComboBox5Click()
{
    resolution->listClick(2);
}
void TForm1::UpDown5ChangingEx(int newValue)
{
    resolution->UpDownChangingEx(0, newValue);
}
void TForm1::UpDown6ChangingEx(int newValue)
{
    resolution->UpDownChangingEx(1, newValue);
}
void TForm1::UpDown7ChangingEx(int newValue)
{
    resolution->UpDownChangingEx(2, newValue);
}

void TForm1::UpdateReadout(const Sample &sample)
{
    // The readout also gets the instrument's current mode from the device state.
    readout->UpdateReadout(sample, link.device().Stan.mode);
}

void TForm1::Timer1Timer()
{
    // Does nothing before attach, or while the acquisition's idleStep is exactly zero.
    if (!readout || link.acquisition().idleStep == 0.0)
        return;
    emit readoutTicked(
        readout->Timer1Timer(link.acquisitionTime(), ui->CheckBox18->isChecked(), ui->CSpinEdit2->value()));
}

void TForm1::setResumeSwitch(bool on)
{
    // Blocks the toggled signal only for this change, so code setting the switch does not call
    // resumeSwitchToggled; the blocking ends when quiet goes out of scope.
    const QSignalBlocker quiet(ui->wznawiaj1);
    ui->wznawiaj1->setChecked(on);
}

std::array<bool, 3> TForm1::activeChannels() const
{
    // In sensor order 0, 1, 2, the same as the sensors array.
    return {sensors[0].active->isChecked(), sensors[1].active->isChecked(), sensors[2].active->isChecked()};
}
