#pragma once

#include "StatusFacts.h"

#include "KeptRuns.h"
#include "ProgramFolders.h"
#include "RegisterFileInfo.h"

#include <QElapsedTimer>
#include <QList>
#include <memory>
#include <optional>

class QWidget;
class UserDialogs;
class DeviceLink;
class TForm1;
class TMnoznikForm;
class TWartoscForm;
class TO_programieForm;
class StatusLine;
class TKonigLiniiForm;
class TCOM_DBG_Form;
class TAsystentForm;
class ChartPage;
class RegisterPage;
class ExternalLauncher;
class SystemLauncher;
class SpillFile;
class FirmwareUpdate;
class HelpDocuments;
class LinkPortControl;
class Reconnection;
class MqttPublisher;
class MqttWindow;
class MqttSettingsKeeper;
class ScheduledRecording;
class ScheduleWindow;
struct MqttSettings;
class RunJournal;
class KeptRunOpening;
class MeasurementSession;
struct JournalScan;
struct RebuiltRun;

/// The program: its link to the instrument, its seven windows, created in their fixed
/// order and destroyed in reverse, and the pages of the main window, wired together.
class Program {
public:
    /// External programs and documents start through the launcher; without one, for real.
    /// Without folders the program works in the current directory, as when not installed.
    explicit Program(UserDialogs &dialogs, ExternalLauncher *launcher = nullptr,
                     const ProgramFolders &folders = ProgramFolders::current());
    ~Program();

    DeviceLink &link() { return *link_; }
    TForm1 &main() { return *form1; }
    TAsystentForm &wizard() { return *asystent; }
    TCOM_DBG_Form &monitor() { return *debugger; }
    MeasurementSession &session() { return *session_; }
    ChartPage &chart() { return *chartPage; }
    RegisterPage &registerPage() { return *registerPage_; }
    KeptRunOpening &keptRuns() { return *keptRuns_; }
    Reconnection &reconnection() { return *reconnection_; }
    ScheduledRecording &schedule() { return *schedule_; }
    MqttPublisher &publisher() { return *publisher_; }
    /// Publishes with `settings`, under the prefix they give for the instrument connected; the
    /// stored settings stay as they are ("--mqtt=").
    void publishTo(const MqttSettings &settings);
    /// In the order of creation.
    QList<QWidget *> windows() const;

private:
    /// Reads the journal left by an unclean end, if any, into a chart and a register, once, behind
    /// a progress window: the question needs its counts, and a Yes needs nothing more.
    std::shared_ptr<RebuiltRun> readLeftOverJournal();
    void wireSession();
    RegisterFileInfo registerFileInfo() const;
    void wireJournal();
    void wireReconnection(UserDialogs &dialogs);
    void wirePublishing(UserDialogs &dialogs);
    /// "Harmonogram zapisu...": the recording that starts and stops by itself.
    void wireSchedule();
    void reportJournalStop(UserDialogs &dialogs);
    /// Names in the traffic monitor the kept runs removed, and counts them for the status line.
    void reportKeptRunsRemoved(const QStringList &paths, const QString &why);
    /// What the status line shows, read from the parts as they stand.
    StatusFacts statusFacts() const;
    /// Whether to take back the chart and register read from a journal left by an unclean end;
    /// one the user does not want, or whose reading was stopped, is kept aside.
    bool askToRecover(UserDialogs &dialogs, const RebuiltRun &left);
    void keepJournalAside(UserDialogs &dialogs, const JournalScan *partial = nullptr);
    /// Whether the main window may close: asked when something is unsaved.
    bool mayClose(UserDialogs &dialogs) const;
    QString configPath() const;
    void loadSettings(UserDialogs &dialogs);
    void saveSettings(UserDialogs &dialogs);

    std::unique_ptr<SystemLauncher> systemLauncher;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<LinkPortControl> linkPort;
    std::unique_ptr<MeasurementSession> session_;
    std::unique_ptr<FirmwareUpdate> firmware;
    std::unique_ptr<HelpDocuments> help;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TMnoznikForm> mnoznik;
    std::unique_ptr<TWartoscForm> wartosc;
    std::unique_ptr<TO_programieForm> about;
    std::unique_ptr<TKonigLiniiForm> lines;
    std::unique_ptr<TCOM_DBG_Form> debugger;
    std::unique_ptr<TAsystentForm> asystent;
    std::unique_ptr<RunJournal> journal_;
    std::shared_ptr<SpillFile> spillFile_; ///< none where the working folder takes no file
    std::unique_ptr<KeptRunOpening> keptRuns_;
    std::unique_ptr<Reconnection> reconnection_;
    std::unique_ptr<MqttPublisher> publisher_;
    std::unique_ptr<MqttWindow> mqttWindow_; // the main window its parent only for placement
    std::unique_ptr<MqttSettingsKeeper> mqttKeeper_;
    std::unique_ptr<ScheduledRecording> schedule_;
    std::unique_ptr<ScheduleWindow> scheduleWindow_; // the main window its parent only for placement
    std::optional<bool> autoRegisterBefore_;          // "autoodczyt" before the schedule turned it on
    bool publishingChosen_ = false; // the stored publishing settings are not wanted
    /// False when config.ini exists but could not be read: it is then left as it is.
    bool settingsWritable_ = true;
    // Owned by the main window's tabs once placed.
    ChartPage *chartPage = nullptr;
    StatusLine *statusLine_ = nullptr; // the main window's
    QString journalProblem_;           // why journaling stopped
    RegisterPage *registerPage_ = nullptr;
    KeptRunLimits keptRunLimits_;
    int keptRunsRemoved_ = 0;
    // The kept runs' room, counted again at most every few seconds; mutable as a cache of the folder.
    mutable qint64 keptRunsBytes_ = 0;
    mutable QElapsedTimer keptRunsCounted_;
};
