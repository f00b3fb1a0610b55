#pragma once

#include "ChartPage.h"
#include "Com_debugger.h"
#include "ConfigText.h"
#include "DeviceLink.h"
#include "EventLoop.h"
#include "Main.h"
#include "MeasurementSession.h"
#include "Program.h"
#include "PtyInstrument.h"
#include "Reconnection.h"
#include "RecordingDialogs.h"
#include "ScopedWorkDir.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

inline constexpr int AbsenceMs = 3000;
inline const QString kWaitingText = "Utracono połączenie z urządzeniem – czekam na ponowne podłączenie (od ";

/// The program connected to a simulated instrument behind a link that stays when the
/// instrument is unplugged and plugged back in, as a device's stable name does. The ports the
/// system lists are the test's to say, so that an adapter can be given a USB identity.
struct Rig {
    QTemporaryDir links;
    const std::string link = links.filePath("kxlink").toStdString();
    ScopedWorkDir dir;
    PtyInstrument sim{link};
    RecordingDialogs dialogs;
    std::unique_ptr<Program> program;
    std::mutex portsMutex;
    QList<PresentPort> present;

    explicit Rig(const QString &portName = "kxlink", const QList<PresentPort> &listed = {})
    {
        present = listed;
        dir.write("config.ini", configText(portName));
        program = std::make_unique<Program>(dialogs);
        // Every short name leads to the instrument's link: which names count is the listing's to say.
        program->link().setDevicePaths(
            [this](const char *name) { return QString::fromLatin1(name).startsWith("kx") ? link : std::string(); });
        program->reconnection().setPorts([this] {
            std::lock_guard lock(portsMutex);
            return present;
        });
    }

    void list(const QList<PresentPort> &ports)
    {
        std::lock_guard lock(portsMutex);
        present = ports;
    }

    TForm1 &form() { return program->main(); }
    DeviceLink &device() { return program->link(); }
    const MeasurementSession &session() { return program->session(); }
    QLabel *banner() { return form().findChild<QLabel *>("connectionBanner"); }
    QString status() { return form().findChild<QLabel *>("Label66")->text(); }

    /// Connected at start-up, the chart recording, every sample registered, sampling every
    /// 100 ms or continuously.
    bool sampling(bool continuous = false)
    {
        form().findChild<QCheckBox *>("CheckBox18")->setChecked(continuous);
        form().show();
        if (!runUntil([&] { return device().connection().deviceFound(); }, 15000))
            return false;
        for (const char *box : {"CheckBox1", "CheckBox2", "CheckBox3"})
            form().findChild<QCheckBox *>(box)->setChecked(true);
        // The panel's resolutions are written while stopped: a write left over would be no loss's doing.
        const DeviceState &state = device().device();
        if (!runUntil(
                [&] {
                    return std::equal(std::begin(state.Set.Res), std::end(state.Set.Res), std::begin(state.Stan.Res));
                },
                5000))
            return false;
        program->chart().SpeedButton15Click();
        form().SpeedButton10Click();
        return runUntil([&] { return session().rows().size() >= 10; }, 5000);
    }

    /// Unplugs the instrument for `ms`, then plugs it back in.
    bool unplugFor(int ms, const std::function<void()> &meanwhile = {})
    {
        sim.disconnect();
        if (!runUntil([&] { return !device().connection().portOpen(); }, 3000))
            return false;
        QElapsedTimer away;
        away.start();
        if (meanwhile)
            meanwhile();
        runUntil([] { return false; }, int(std::max<qint64>(0, ms - away.elapsed())));
        return sim.reconnect();
    }

    bool resumed(int withinMs = 8000)
    {
        return runUntil([&] { return device().connection().deviceFound() && !program->reconnection().waiting(); },
                        withinMs);
    }

    QString monitorText() { return program->monitor().findChild<QPlainTextEdit *>("Memo1")->toPlainText(); }
};
