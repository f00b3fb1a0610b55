/*
 * Builds the whole program and wires its parts together at start-up. These are the device link,
 * the main window and its companion windows, the measurement session with its chart and register
 * pages, the crash journal, reconnection, MQTT publishing and the recording schedule. The
 * constructor's order carries meaning: the journal is read, and the user asked about a left-over
 * run, before any window exists; the settings file is applied only once the pages are attached; a
 * recovered run is handed to the session last. Samples flow from the link to the readout and the
 * session, and from the session on to the journal, status line, publisher and schedule.
 */
#include "Program.h"

#include "SettingsFile.h"
#include "UserDialogs.h"

#include "AsystenLaczenia.h"
#include "ChartPage.h"
#include "Com_debugger.h"
#include "DeviceLink.h"
#include "Konfigliniform.h"
#include "Main.h"
#include "MeasurementSession.h"
#include "Mnoznikunit.h"
#include "O_programie_unit.h"
#include "RegisterPage.h"
#include "Wartoscunit.h"

#include "ExternalLauncher.h"
#include "FirmwareUpdate.h"
#include "HelpDocuments.h"

#include "BackgroundJob.h"
#include "ChartData.h"
#include "JobProgress.h"
#include "JournalRecovery.h"
#include "KeptRunOpening.h"
#include "KeptRuns.h"
#include "MqttPublisher.h"
#include "MqttSettingsKeeper.h"
#include "MqttWindow.h"
#include "Reconnection.h"
#include "RegisterStore.h"
#include "RunDetailsDialog.h"
#include "RunJournal.h"
#include "ScheduleWindow.h"
#include "ScheduledRecording.h"
#include "SpillFile.h"
#include "StatusLine.h"
#include "UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

/// The firmware update closes the port through the link.
class LinkPortControl : public PortControl {
public:
    explicit LinkPortControl(DeviceLink &link) : link(link) {}
    // Asked by the firmware update through the PortControl interface; both calls go straight to
    // the link, so the update sees the same port state as the rest of the program.
    bool portOpen() const override { return link.connection().portOpen(); }
    void closePort() override { link.close(); }

private:
    DeviceLink &link;
};

namespace {

// The housekeeping limits of the kept runs, written out on first use so that the user finds them:
// maxAgeDays 0 removes nothing by age, maxTotalGB only says when the kept runs take more.
KeptRunLimits keptRunLimits()
{
    // Starts from the defaults of KeptRunLimits; each stored value then either replaces a default
    // or is corrected in the user settings.
    KeptRunLimits limits;
    UserSettings settings;
    settings.beginGroup(QStringLiteral("KeptRuns"));
    // A stored positive number is used as it is. Anything else yields the fallback, written back
    // unless the stored value already equals it. Example: "abc" or -5 for a fallback of 30 is
    // rewritten to 30; 0 for a fallback of 0 returns 0 and is left alone.
    const auto read = [&settings](const QString &key, double fallback) {
        bool number = false;
        const double value = settings.value(key).toDouble(&number);
        if (number && value > 0)
            return value;
        if (!(number && value == fallback))
            settings.setValue(key, fallback); // missing, or nothing a limit can be
        return fallback;
    };
    limits.maxAgeDays = int(read(QStringLiteral("maxAgeDays"), limits.maxAgeDays));
    // Kept in decimal gigabytes for the user and in bytes here. A stored 2.5 gives 2 500 000 000
    // bytes, and the default in bytes is divided by 1e9 to serve as the fallback.
    limits.maxTotalBytes = qint64(read(QStringLiteral("maxTotalGB"), double(limits.maxTotalBytes) / 1e9) * 1e9);
    return limits;
}

} // namespace

Program::Program(UserDialogs &dialogs, ExternalLauncher *launcher, const ProgramFolders &folders)
{
    // The message and question boxes of MessageBoxDialogs take this name as their caption.
    QApplication::setApplicationName(QStringLiteral("KX520S-PC"));
    // The main window alone decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    // The journal lives in the working folder. It is asked about before any window exists, so
    // that nothing (the start-up connection above all) runs behind the question.
    journal_ = std::make_unique<RunJournal>(journalPath(folders.work));
    keptRunLimits_ = keptRunLimits();
    // Runs over the limits are removed before anything else reads the folder; parts the journal
    // still shares are passed along to be spared. The removed paths are logged further down, once
    // the monitor window exists.
    const QStringList tidied = tidyKeptRuns(keptRunsFolder(journal_->path()), keptRunLimits_,
                                            QDateTime::currentDateTime(), journal_->sharedParts());
    // Connected before the journal is read or written, so any stop it reports from here on reaches
    // the user.
    reportJournalStop(dialogs);
    // The chart's points and the register's rows leave memory for the working folder as they fill chunks.
    spillFile_ = SpillFile::create(folders.work);
    std::shared_ptr<RebuiltRun> left = readLeftOverJournal();
    // A declined run has already been set aside by askToRecover; dropping the pointer here starts
    // the program with an empty session.
    if (left && !askToRecover(dialogs, *left))
        left.reset();
    link_ = std::make_unique<DeviceLink>();
    form1 = std::make_unique<TForm1>(*link_, dialogs, folders);
    mnoznik = std::make_unique<TMnoznikForm>();
    wartosc = std::make_unique<TWartoscForm>();
    about = std::make_unique<TO_programieForm>(folders.work);
    lines = std::make_unique<TKonigLiniiForm>();
    debugger = std::make_unique<TCOM_DBG_Form>();
    asystent = std::make_unique<TAsystentForm>(*link_, dialogs);
    // Traffic of the link is echoed in the monitor window.
    link_->setTrace(debugger.get());
    // With no launcher passed in, the program owns a system launcher of its own; the firmware
    // update and help get a launcher either way.
    if (!launcher) {
        systemLauncher = std::make_unique<SystemLauncher>();
        launcher = systemLauncher.get();
    }
    linkPort = std::make_unique<LinkPortControl>(*link_);
    firmware = std::make_unique<FirmwareUpdate>(dialogs, *launcher, *linkPort, folders);
    help = std::make_unique<HelpDocuments>(dialogs, *launcher, folders);

    // The session reads and sets the run's time only through these calls into the link. The one
    // spill file serves both the chart points and the register rows.
    session_ = std::make_unique<MeasurementSession>(
        AcquisitionClock{.now = [this] { return link_->acquisitionTime(); },
                         .set = [this](double seconds) { link_->setAcquisitionTime(seconds); },
                         .goOnFrom = [this](double seconds) { link_->continueRunFrom(seconds); },
                         .timeBase = [this] { return link_->timeBase(); }},
        spillFile_, spillFile_);
    chartPage = new ChartPage(dialogs, *lines, *session_);
    QObject::connect(lines.get(), &TKonigLiniiForm::entryRefused, lines.get(),
                     [&dialogs](const QString &reason) { dialogs.message(reason); });
    QObject::connect(form1.get(), &TForm1::shown, chartPage, &ChartPage::FormShow);
    QObject::connect(form1.get(), &TForm1::readoutTicked, chartPage, &ChartPage::showRate);
    // Both slots hang on the same 50 ms tick: the chart shows the sampling rate and keeps its view
    // on the last page.
    QObject::connect(form1.get(), &TForm1::readoutTicked, chartPage, &ChartPage::followLastPage);
    QObject::connect(form1.get(), &TForm1::startUpConnection, chartPage, &ChartPage::resetPaging);
    QObject::connect(asystent.get(), &TAsystentForm::connected, chartPage,
                     [this] { chartPage->setInstrument(link_->deviceTypeName()); });
    // The chart's decimals change only when the handled reply carried Recv.decp; the value itself
    // is taken from Stan.decp.
    QObject::connect(link_.get(), &DeviceLink::replyHandled, chartPage, [this] {
        if (link_->device().Recv.decp)
            chartPage->setDecimals(link_->device().Stan.decp);
    });
    // The page asks for its file header through this callback when it needs one, so the device,
    // sampling and details are those of that moment.
    registerPage_ = new RegisterPage(dialogs, *session_, [this] { return registerFileInfo(); });
    // Before the main window takes its fixed size: the line is below the tabs, not over them.
    statusLine_ = new StatusLine([this] { return statusFacts(); });
    // StatusLine pulls its facts through the callback on its own schedule; the signals below only
    // tell it of samples and saved files.
    form1->setStatusBar(statusLine_);
    QObject::connect(session_.get(), &MeasurementSession::sampleTaken, statusLine_, &StatusLine::countSample);
    QObject::connect(chartPage, &ChartPage::fileSaved, statusLine_, &StatusLine::fileSaved);
    QObject::connect(registerPage_, &RegisterPage::fileSaved, statusLine_, &StatusLine::fileSaved);
    form1->attach({mnoznik.get(), wartosc.get(), debugger.get(), asystent.get(), about.get()},
                  {firmware.get(), help.get()}, {chartPage, registerPage_});
    // After the wizard connects, the settings panel and device labels are refreshed from what the
    // instrument reported.
    QObject::connect(asystent.get(), &TAsystentForm::connected, form1.get(), &TForm1::refreshPanel);
    // Wired before the settings are loaded: applySettings applies the "Aktywny" boxes as clicks,
    // and the activeChannelsChanged that follows must already reach the session.
    wireSession();
    loadSettings(dialogs);
    // The settings are written while the window is closing, from the state of every page at that
    // moment.
    QObject::connect(form1.get(), &TForm1::closing, form1.get(), [this, &dialogs] { saveSettings(dialogs); });
    form1->setCloseGuard([this, &dialogs] { return mayClose(dialogs); });
    wireJournal();
    wireReconnection(dialogs);
    wirePublishing(dialogs);
    wireSchedule();
    keptRuns_ = std::make_unique<KeptRunOpening>(dialogs, *journal_, *session_, form1.get());
    QObject::connect(form1.get(), &TForm1::keptRunsRequested, keptRuns_.get(), &KeptRunOpening::open);
    // The session's details are replaced only when the dialog is accepted; cancelling leaves them
    // as they were.
    QObject::connect(form1.get(), &TForm1::runDetailsRequested, session_.get(), [this] {
        RunDetailsDialog dialog(session_->details(), form1.get());
        if (dialog.exec() == QDialog::Accepted)
            session_->setDetails(dialog.details());
    });
    // The runs tidied away by age at start-up are reported now that the monitor window exists to
    // list them.
    reportKeptRunsRemoved(tidied, QStringLiteral("starszy niż %1 dni").arg(keptRunLimits_.maxAgeDays));
    QObject::connect(keptRuns_.get(), &KeptRunOpening::runsRemoved, keptRuns_.get(),
                     [this](const QStringList &paths) { reportKeptRunsRemoved(paths, QStringLiteral("na życzenie")); });
    // A recovered run is adopted last, when all the session's connections are in place; the
    // journal is first told to go on after what it scanned.
    if (left) {
        journal_->goOnAfter(left->scan);
        session_->adopt(std::move(left->chart), std::move(left->rows), left->scan.summary.lastTime, left->scan.details);
    }
}

QString Program::configPath() const
{
    return form1->folders().workFile(QStringLiteral("\\config.ini"));
}

// Three outcomes. A missing file is reported, and the port is still set from the defaults. An
// unreadable file keeps the defaults in use and blocks writing at exit. A readable file is applied
// part by part.
void Program::loadSettings(UserDialogs &dialogs)
{
    QFile file(configPath());
    if (!file.exists()) {
        dialogs.message(QStringLiteral("nie odnaleziono pliku konfiguracyjnego!"));
        form1->applyPortSetting(Settings{}); // a port kept per user is still the one to use
        asystent->showSavedPort();
        return;
    }
    QByteArray contents;
    // A failed open leaves the contents empty; the error check below then treats it as unreadable.
    if (file.open(QIODevice::ReadOnly))
        contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        // Writing the defaults over it at exit would lose the user's settings for good.
        settingsWritable_ = false;
        dialogs.message(QStringLiteral("Nie można odczytać pliku konfiguracyjnego „%1”: %2.\n"
                                       "Program użyje ustawień domyślnych i nie zapisze ich w tym pliku.")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        return;
    }
    // Each part applies its own lines, in the file's order.
    const Settings settings = readSettings(contents);
    // Register titles are written only after the register page has its settings, and the wizard
    // shows the saved port only after the main window has applied it.
    form1->applySettings(settings);
    chartPage->applySettings(settings);
    registerPage_->applySettings(settings);
    registerPage_->writeTitles();
    form1->applyPortSetting(settings);
    lines->applySettings(settings);
    asystent->showSavedPort();
}

// Each part writes its own lines into one Settings, which is then saved as a whole; a failure is
// shown with the path and the reason.
void Program::saveSettings(UserDialogs &dialogs)
{
    if (!settingsWritable_)
        return;
    Settings settings;
    form1->storeSettings(settings);
    chartPage->storeSettings(settings);
    registerPage_->storeSettings(settings);
    lines->storeSettings(settings);
    const QString path = configPath();
    const Outcome result = ::saveSettings(path, settings);
    if (!result.ok)
        dialogs.message(QStringLiteral("Ustawienia nie zostały zapisane w pliku „%1”: %2").arg(path, result.reason));
}

void Program::wireSession()
{
    // Each sample goes to the readout and to the session, which registers it and charts it; neither
    // reads what the other made of it.
    QObject::connect(link_.get(), &DeviceLink::sampleDecoded, form1.get(), &TForm1::UpdateReadout);
    QObject::connect(link_.get(), &DeviceLink::sampleDecoded, session_.get(), &MeasurementSession::takeSample);
    QObject::connect(link_.get(), &DeviceLink::closed, session_.get(), &MeasurementSession::lineClosed);
    QObject::connect(form1.get(), &TForm1::activeChannelsChanged, session_.get(),
                     &MeasurementSession::setActiveChannels);
    QObject::connect(lines.get(), &TKonigLiniiForm::outputLinesChanged, session_.get(),
                     &MeasurementSession::setOutputLines);
    // Signals only report later changes, so the session is given the current boxes and the two
    // output lines (index 0 and 1) now.
    session_->setActiveChannels(form1->activeChannels());
    session_->setOutputLines(lines->height(0), lines->offset(0), lines->height(1), lines->offset(1));
}

RegisterFileInfo Program::registerFileInfo() const
{
    RegisterFileInfo info;
    info.deviceTypeName = link_->deviceTypeName();
    info.continuous = link_->continuousSampling();
    info.periodMs = link_->samplingPeriodMs();
    info.now = QDateTime::currentDateTime();
    info.details = session_->details();
    const std::array<bool, 3> &active = session_->activeChannels();
    for (size_t i = 0; i < 3; ++i)
        info.channelShown[i] = link_->device().sensorPresent[i] && active[i];
    return info;
}

void Program::wireJournal()
{
    RunJournal *journal = journal_.get();
    // The journal mirrors every change to the chart and register, so a crash loses at most what
    // the journal had not yet written.
    QObject::connect(session_.get(), &MeasurementSession::pointAppended, journal, &RunJournal::chartPoint);
    QObject::connect(session_.get(), &MeasurementSession::chartCleared, journal, &RunJournal::chartCleared);
    QObject::connect(session_.get(), &MeasurementSession::gapMarked, journal, &RunJournal::chartGap);
    QObject::connect(session_.get(), &MeasurementSession::clockAnchored, journal, &RunJournal::chartClock);
    QObject::connect(session_.get(), &MeasurementSession::rowRegistered, journal, &RunJournal::registerRow);
    QObject::connect(session_.get(), &MeasurementSession::registerCleared, journal, &RunJournal::registerCleared);
    QObject::connect(session_.get(), &MeasurementSession::noteAdded, journal, &RunJournal::chartNote);
    QObject::connect(session_.get(), &MeasurementSession::detailsChanged, journal, &RunJournal::setDetails);
    QObject::connect(session_.get(), &MeasurementSession::chartWhollyExported, journal, &RunJournal::chartExported);
    QObject::connect(session_.get(), &MeasurementSession::registerWhollySaved, journal, &RunJournal::registerSaved);
    // The journal is finished while the window closes, after the user has agreed to close.
    QObject::connect(form1.get(), &TForm1::closing, journal, &RunJournal::finish);
}

void Program::wireReconnection(UserDialogs &dialogs)
{
    reconnection_ = std::make_unique<Reconnection>(*link_, dialogs);
    Reconnection *reconnection = reconnection_.get();
    reconnection->setTrace(debugger.get());
    // A per-user choice, not an instrument setting: it stays out of config.ini.
    const QString key = QStringLiteral("Polaczenie/wznawiaj");
    // Missing from the user settings means on.
    reconnection->setEnabled(UserSettings().value(key, true).toBool());
    form1->setResumeSwitch(reconnection->enabled());
    // Switching off also ends any waiting for a lost instrument now in progress.
    QObject::connect(form1.get(), &TForm1::resumeSwitchToggled, reconnection, [reconnection, key](bool on) {
        reconnection->setEnabled(on);
        UserSettings().setValue(key, on);
        if (!on)
            reconnection->end();
    });
    // A lost connection marks a gap in the chart, so the lines are not joined across it.
    QObject::connect(reconnection, &Reconnection::lost, session_.get(), &MeasurementSession::markGap);
    QObject::connect(reconnection, &Reconnection::bannerChanged, form1.get(), &TForm1::showConnectionBanner);
    QObject::connect(reconnection, &Reconnection::resumed, asystent.get(), &TAsystentForm::showResumed);
    QObject::connect(reconnection, &Reconnection::resumed, form1.get(), &TForm1::refreshPanel);
    QObject::connect(reconnection, &Reconnection::ended, form1.get(), &TForm1::showRunEnded);
    // Waiting for the instrument ends on STOP, on closing and when the wizard starts a new
    // connection.
    QObject::connect(form1.get(), &TForm1::stopClicked, reconnection, &Reconnection::end);
    QObject::connect(form1.get(), &TForm1::closing, reconnection, &Reconnection::end);
    QObject::connect(asystent.get(), &TAsystentForm::connectingBegun, reconnection, &Reconnection::end);
}

void Program::wirePublishing(UserDialogs &dialogs)
{
    publisher_ = std::make_unique<MqttPublisher>();
    MqttPublisher *publisher = publisher_.get();
    QObject::connect(
        session_.get(), &MeasurementSession::sampleTaken, publisher,
        [this, publisher](const Sample &sample) { publisher->publish(sample, session_->activeChannels()); });
    QObject::connect(session_.get(), &MeasurementSession::detailsChanged, publisher, &MqttPublisher::setRunDetails);
    publisher->setRunDetails(session_->details());
    // The instrument as a dashboard sees it: identified and read, awaited after a loss, or gone.
    QObject::connect(link_.get(), &DeviceLink::connectionChanged, publisher, [publisher](const ConnectionState &now) {
        using Instrument = MqttPublisher::InstrumentState;
        if (now.phase == ConnectionPhase::Lost)
            return; // whether it is awaited is known once the loss has been told
        // A found device counts as Connected; otherwise a loss still waited out counts as Lost,
        // and anything else as Disconnected.
        publisher->setInstrumentState(now.deviceFound()      ? Instrument::Connected
                                      : now.awaitingReturn() ? Instrument::Lost
                                                             : Instrument::Disconnected);
    });

    mqttWindow_ = std::make_unique<MqttWindow>(*publisher, form1.get());
    QObject::connect(form1.get(), &TForm1::mqttRequested, mqttWindow_.get(), [this] {
        mqttWindow_->showSettings(publisher_->settings());
        mqttWindow_->show();
        mqttWindow_->raise();
    });
    // The keyring may keep the password waiting; publishing takes the new settings at once.
    mqttKeeper_ = std::make_unique<MqttSettingsKeeper>();
    QObject::connect(mqttWindow_.get(), &MqttWindow::accepted, publisher, [this](const MqttSettings &settings) {
        // The settings are handed to the keeper for storage and applied to the publisher at once,
        // without waiting for the store to finish.
        mqttKeeper_->store(settings);
        publishTo(settings);
    });
    QObject::connect(mqttKeeper_.get(), &MqttSettingsKeeper::stored, publisher, [&dialogs](const Outcome &result) {
        if (!result.ok)
            dialogs.message(QStringLiteral("Hasła brokera nie udało się zachować w pliku „%1”: %2.")
                                .arg(QDir::toNativeSeparators(mqttPasswordPath()), result.reason));
    });
    // Arrives once the command line has had its say: "--mqtt=" replaces them before anything is sent.
    QObject::connect(mqttKeeper_.get(), &MqttSettingsKeeper::loaded, publisher, [this](const MqttSettings &settings) {
        // Settings already chosen, in the window or by the command line, win over those loaded
        // later.
        if (!publishingChosen_)
            publishTo(settings);
    });
    mqttKeeper_->load();
}

void Program::publishTo(const MqttSettings &settings)
{
    // Marks that settings have been chosen, so a later load does not replace them.
    publishingChosen_ = true;
    publisher_->configure(settings, QSysInfo::machineHostName());
}

bool Program::mayClose(UserDialogs &dialogs) const
{
    // With nothing unsaved the window closes without a question.
    if (!session_->unsavedWork())
        return true;
    if (!journal_->journaling()) // the run cannot be kept: nothing may be promised
        return dialogs.confirm(QStringLiteral("Pomiary nie zostały zapisane, a zabezpieczanie pomiarów jest "
                                              "wyłączone: nie zostaną zachowane.\nZamknąć program?"));
    return dialogs.confirm(QStringLiteral("Pomiary nie zostały zapisane. Zamknąć program? Przebieg zostanie zachowany "
                                          "i można go otworzyć z menu Program."));
}

void Program::wireSchedule()
{
    // The schedule records what the operator would: the chart's record button and "autoodczyt",
    // and the sampling when it is not on yet; at its end the recording stops and what was
    // recorded stays.
    ScheduledRecording::Actions actions;
    // Recording starts only when the schedule covers the chart and the session is not already
    // recording. The "autoodczyt" state is remembered only if nothing is remembered yet, so a
    // second start keeps the first one.
    actions.start = [this](const ScheduleSettings &settings) {
        if (settings.chart && !session_->recording())
            session_->record();
        if (settings.autoRegister) {
            if (!autoRegisterBefore_)
                autoRegisterBefore_ = registerPage_->autoRegister();
            registerPage_->setAutoRegister(true);
        }
        // START is pressed only with an instrument found and no sampling yet; otherwise the button
        // itself would open the wizard.
        if (!link_->acquisition().GO && link_->connection().deviceFound())
            form1->SpeedButton10Click();
    };
    // std::exchange empties the remembered value, so it is restored once and a second stop changes
    // nothing.
    actions.stop = [this](const ScheduleSettings &settings) {
        if (settings.chart && session_->recording())
            session_->pauseRecording();
        // "autoodczyt" goes back to what it was before the schedule.
        if (const std::optional<bool> before = std::exchange(autoRegisterBefore_, std::nullopt))
            registerPage_->setAutoRegister(*before);
    };
    schedule_ = std::make_unique<ScheduledRecording>(std::move(actions));
    QObject::connect(session_.get(), &MeasurementSession::sampleTaken, schedule_.get(),
                     &ScheduledRecording::sampleTaken);
    // Started while no instrument was connected: the sampling begins once one is.
    QObject::connect(asystent.get(), &TAsystentForm::connected, schedule_.get(), [this] {
        // Only a schedule that is in its recording phase starts the sampling on connection; one
        // that is only waiting does not.
        if (schedule_->schedule().phase() == RecordingSchedule::Phase::Recording && !link_->acquisition().GO)
            form1->SpeedButton10Click();
    });
    QObject::connect(form1.get(), &TForm1::scheduleRequested, schedule_.get(), [this] {
        // The window is made once, on first request, with the schedule last saved in the user
        // settings.
        if (!scheduleWindow_) {
            scheduleWindow_ =
                std::make_unique<ScheduleWindow>(*schedule_, ScheduleSettings::load(UserSettings()), form1.get());
            QObject::connect(scheduleWindow_.get(), &ScheduleWindow::runAsked, schedule_.get(),
                             [this](const ScheduleSettings &settings) {
                                 // The settings are saved before arming, so the next window opens
                                 // with them.
                                 UserSettings stored;
                                 settings.save(stored);
                                 schedule_->arm(settings);
                             });
        }
        scheduleWindow_->show();
        scheduleWindow_->raise();
    });
}

// Gathered on each request of the status line, from the link, session, schedule, journal,
// publisher and disk.
StatusFacts Program::statusFacts() const
{
    StatusFacts facts;
    const ConnectionState &connection = link_->connection();
    facts.port = connection.portName();
    if (link_->device().deviceType != 0)
        facts.instrument = link_->deviceTypeName();
    // A waiting for a lost instrument is told before a found device is checked.
    if (connection.awaitingReturn())
        facts.connection = StatusFacts::Connection::Awaited;
    else if (connection.deviceFound())
        facts.connection = StatusFacts::Connection::Connected;
    facts.sampling = link_->acquisition().GO;
    facts.continuous = link_->continuousSampling();
    facts.periodMs = link_->samplingPeriodMs();
    facts.recording = session_->recording();
    facts.chartPoints = session_->chart().longestSeries();
    facts.chartUnsaved = session_->chartUnsaved();
    facts.registerRows = session_->rows().size();
    facts.registerUnsaved = session_->registerUnsaved();
    if (schedule_)
        facts.schedule = schedule_->statusText();
    facts.journalOn = journal_->journaling();
    // With no stored reason the line points to the message box instead of staying blank.
    facts.journalProblem = journalProblem_.isEmpty() ? QStringLiteral("zob. komunikat") : journalProblem_;
    if (publisher_ && publisher_->publishing()) {
        const MqttPublisher::Status status = publisher_->status();
        facts.publishing = true;
        facts.brokerConnected = status.state == MqttPublisher::State::Connected;
        if (status.state == MqttPublisher::State::Failed)
            facts.brokerProblem = status.reason;
        facts.brokerWaiting = qint64(status.waiting);
    }
    // Runs are kept aside as the session goes: their room is counted again now and then.
    if (!keptRunsCounted_.isValid() || keptRunsCounted_.hasExpired(10'000)) {
        keptRunsBytes_ = keptRunsBytes(keptRunsFolder(journal_->path()));
        keptRunsCounted_.start();
    }
    facts.keptRunsBytes = keptRunsBytes_;
    facts.keptRunsLimit = keptRunLimits_.maxTotalBytes;
    facts.keptRunsRemoved = keptRunsRemoved_;
    facts.liveFile = registerPage_->liveFile();
    facts.liveFileProblem = registerPage_->liveFileProblem();
    // The free space is that of the drive holding the journal; an invalid drive leaves the field
    // at its default.
    const QStorageInfo disk(QFileInfo(journal_->path()).absolutePath());
    if (disk.isValid())
        facts.freeDiskBytes = disk.bytesAvailable();
    return facts;
}

void Program::reportKeptRunsRemoved(const QStringList &paths, const QString &why)
{
    for (const QString &path : paths)
        debugger->appendLine(
            QStringLiteral("Usunięto zachowany przebieg (%1): %2").arg(why, QDir::toNativeSeparators(path)));
    keptRunsRemoved_ += int(paths.size());
    // Invalidated so the next status request counts the kept runs again right away.
    keptRunsCounted_.invalidate();
}

void Program::reportJournalStop(UserDialogs &dialogs)
{
    // Possibly reported from the writer's thread: the message waits for the user-interface
    // thread, and sampling goes on meanwhile.
    QObject::connect(
        journal_.get(), &RunJournal::stopped, journal_.get(),
        [this, &dialogs](const QString &reason) {
            // Stored as well as shown, so the status line keeps the reason after the box is
            // closed.
            journalProblem_ = reason; // the status line keeps saying it once the box is gone
            dialogs.message(QStringLiteral("Zabezpieczanie pomiarów na wypadek awarii zostało wyłączone: %1.\n"
                                           "Pomiary trwają dalej; wykres i tabelę rejestracji można zapisać "
                                           "jak zwykle.")
                                .arg(reason));
        },
        Qt::QueuedConnection);
}

std::shared_ptr<RebuiltRun> Program::readLeftOverJournal()
{
    // No journal file means no left-over run.
    if (!QFileInfo::exists(journal_->path()))
        return {};
    // The rebuilt chart and rows use the spill file, as the session's own would.
    auto left = std::make_shared<RebuiltRun>();
    left->chart = ChartData(spillFile_);
    left->rows = RegisterStore(spillFile_);
    BackgroundJob reading;
    auto *progress = new JobProgress(reading, QStringLiteral("Odczyt zapisu awaryjnego pomiarów..."), nullptr);
    progress->showCount(journalReadingText);
    // No window exists yet, so nothing else can run meanwhile; the loop serves the progress window.
    QEventLoop wait;
    QObject::connect(&reading, &BackgroundJob::finished, &wait, &QEventLoop::quit);
    const RunJournal *journal = journal_.get();
    // The rebuild runs in the job; the shared pointer keeps the run alive for it while this thread
    // waits in the local loop.
    reading.start([journal, left](const Progress &report) {
        left->scan = journal->rebuild(left->chart, left->rows, report);
        // A stop by the user reports the job as stopped; the partly rebuilt scan is kept in the
        // run.
        return left->scan.stopped ? Outcome::stopped() : Outcome::done();
    });
    wait.exec();
    return left;
}

bool Program::askToRecover(UserDialogs &dialogs, const RebuiltRun &left)
{
    // No question is asked after a stop: the partial scan goes into the aside copy.
    if (left.scan.stopped) { // "Przerwij" while reading: kept aside as a No is
        keepJournalAside(dialogs, &left.scan);
        return false;
    }
    const std::optional<JournalSummary> summary = journal_->leftOver(left.scan);
    // When the journal finds nothing to offer, the file is neither kept aside nor offered.
    if (!summary)
        return false;
    QString question = journalQuestion(*summary, QFileInfo(journal_->path()).lastModified());
    // Any damage found in the journal is appended to the question, so the user knows before
    // choosing.
    if (const QString damage = journalDamageText(left.scan); !damage.isEmpty())
        question += QStringLiteral("\n\n") + damage;
    if (dialogs.confirm(question))
        return true;
    keepJournalAside(dialogs);
    return false;
}

void Program::keepJournalAside(UserDialogs &dialogs, const JournalScan *partial)
{
    // With a partial scan only what was read is set aside; otherwise the whole journal is.
    const Outcome kept = partial ? journal_->keepAside(*partial) : journal_->keepAside();
    if (!kept.ok)
        dialogs.message(QStringLiteral("Zapisu pomiarów nie udało się odłożyć: %1.\n"
                                       "Pozostaje w pliku „%2”; nowe pomiary nie będą zabezpieczane "
                                       "na wypadek awarii.")
                            .arg(kept.reason, QDir::toNativeSeparators(journal_->path())));
}

Program::~Program()
{
    // The port stops first; the windows then go in reverse order of creation (the members'
    // order), each before the main window whose state it refers to, and the link last.
    link_->shutdown();
}

QList<QWidget *> Program::windows() const
{
    // Seven windows in a fixed order; the pages, schedule and MQTT windows are not among them.
    return {form1.get(), mnoznik.get(), wartosc.get(), about.get(), lines.get(), debugger.get(), asystent.get()};
}
