#pragma once

#include "BackgroundJob.h"
#include "JobProgress.h"
#include "MeasurementSession.h"
#include "RecordingDialogs.h"
#include "RegisterPage.h"
#include "RegisterTableModel.h"
#include "SettingsFile.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

inline const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

/// The page over a session whose clocks and readings the test sets, with the recorded dialogs.
struct Fixture {
    RecordingDialogs dialogs;
    double measTime = 1.5;
    std::uint64_t timeBase = 1; ///< a new one at each START
    MeasurementSession session{{.now = [this] { return measTime; },
                                .set = [this](double s) { measTime = s; },
                                .localTime = [] { return kNow; },
                                .timeBase =
                                    [this] {
                                        return TimeBase{timeBase, 0};
                                    }}};
    RegisterFileInfo info{QStringLiteral("KX520S"), false, 100, kNow, {true, true, true}, {}};
    RegisterPage page{dialogs, session, [this] { return info; }};

    /// The readout shows a sample taken while the given channels were active; it is not registered.
    explicit Fixture(const std::array<bool, 3> &active = {true, true, true},
                     const std::array<float, 3> &values = {12.3456f, 200.5f, 5.0f})
    {
        session.setActiveChannels(active);
        session.setAutoRegister(false);
        session.takeSample(sample(values));
        session.setAutoRegister(box("CheckBox16")->isChecked());
        session.setActiveChannels({true, true, true});
        // The table holds the rows its height shows.
        page.resize(940, 600);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("the register page was not shown");
    }
    /// A sample as the device service hands it on.
    Sample sample(const std::array<float, 3> &values = {12.3456f, 200.5f, 5.0f}) const
    {
        Sample s;
        s.time = measTime;
        s.utcMs = kNow.toMSecsSinceEpoch();
        s.base = {timeBase, 0};
        s.value = values;
        s.present = {true, true, true};
        s.pk1 = true;
        return s;
    }

    /// Waits for the save in the background to end.
    bool saved()
    {
        return QTest::qWaitFor([this] { return !page.saving(); }, 10000);
    }
    QTableView *grid() { return page.findChild<QTableView *>(QStringLiteral("StringGrid1")); }
    QCheckBox *box(const char *name) { return page.findChild<QCheckBox *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return page.findChild<QPushButton *>(QLatin1String(name)); }
    /// The cells of the register's row `r`, as the table shows it (within the rows it shows).
    QStringList row(qint64 r)
    {
        QStringList cells;
        for (int column = 0; column < 7; ++column)
            cells << page.table().index(int(r - page.table().firstRow()), column).data().toString();
        return cells;
    }
};

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

