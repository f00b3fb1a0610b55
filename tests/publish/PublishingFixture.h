#pragma once

#include "ConfigText.h"
#include "DeviceLink.h"
#include "EventLoop.h"
#include "Main.h"
#include "MqttPublisher.h"
#include "MqttSettings.h"
#include "Program.h"
#include "PtyInstrument.h"
#include "RecordingDialogs.h"
#include "Sample.h"
#include "ScopedWorkDir.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <vector>

inline MqttSettings brokerAt(int port, const QString &prefix = "tst/kx")
{
    MqttSettings settings;
    settings.publish = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.prefix = prefix;
    settings.clientId = QString("tst-kx-%1").arg(QCoreApplication::applicationPid());
    return settings;
}

inline bool stateIs(const MqttPublisher &publisher, MqttPublisher::State state, int withinMs = 5000)
{
    return runUntil([&] { return publisher.status().state == state; }, withinMs);
}

/// The program connected to a simulated instrument on a line of the real pace, publishing to
/// `settings`, sampling continuously; every decoded sample is kept to compare with what arrives.
struct PublishingRun {
    ScopedWorkDir dir;
    PtyInstrument sim;
    RecordingDialogs dialogs;
    std::unique_ptr<Program> program;
    std::vector<Sample> decoded;

    explicit PublishingRun(const MqttSettings &settings)
    {
        sim.setFaults({.lineTiming = true});
        dir.write("config.ini", configText(QString::fromStdString(sim.portName())));
        program = std::make_unique<Program>(dialogs);
        program->publishTo(settings);
        QObject::connect(&program->link(), &DeviceLink::sampleDecoded,
                         [this](const Sample &sample) { decoded.push_back(sample); });
    }

    bool start()
    {
        TForm1 &form = program->main();
        form.show();
        if (!runUntil([&] { return program->link().connection().deviceFound(); }, 15000))
            return false;
        for (const char *box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox18"})
            form.findChild<QCheckBox *>(box)->setChecked(true);
        form.SpeedButton10Click();
        return true;
    }
    void stop() { program->main().SpeedButton11Click(); }
};

inline QJsonObject parsed(const QString &line)
{
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

inline QString isoUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

/// Each sample arrived once or more (QoS 1 repeats what was not acknowledged before a
/// reconnection), with its values and times exactly; each run, named by its start, numbered from
/// 0 without a gap, its time never going back, and arrived whole before the next one began. All
/// sensors are taken as "Aktywny". `runs`: the runs' names, in order.
inline void checkEverySampleArrived(const QStringList &lines, const std::vector<Sample> &decoded,
                                    QStringList *runs = nullptr)
{
    QStringList order;
    QHash<QString, std::vector<const Sample *>> byRun;
    for (const Sample &sample : decoded) {
        const QString run = isoUtc(sample.base.startUtcMs);
        if (!byRun.contains(run))
            order << run;
        byRun[run].push_back(&sample);
    }
    QHash<QString, qint64> due;
    QHash<QString, double> elapsed;
    int current = 0;
    for (const QString &line : lines) {
        const QJsonObject message = parsed(line);
        const QString run = message["run"].toString();
        const int index = int(order.indexOf(run));
        QVERIFY2(index >= 0, qPrintable(QString("a message of no run taken: %1").arg(line)));
        const std::vector<const Sample *> &samples = byRun[run];
        const qint64 seq = message["seq"].toInteger(-1);
        QVERIFY2(seq >= 0 && seq <= due[run] && seq < qint64(samples.size()),
                 qPrintable(QString("seq %1 of run %2 where %3 was due").arg(seq).arg(run).arg(due[run])));
        if (seq == due[run]) {
            QVERIFY2(index == current ||
                         (index == current + 1 && due[order[current]] == qint64(byRun[order[current]].size())),
                     qPrintable(QString("run %1 began before run %2 had all arrived").arg(run, order[current])));
            current = index;
            ++due[run];
            // A message the broker hands over again (QoS 1 is at least once) may come after newer ones.
            const double time = samples[size_t(seq)]->time;
            QVERIFY2(time >= elapsed.value(run, 0),
                     qPrintable(QString("run %1 went back from %2 s to %3 s").arg(run).arg(elapsed[run]).arg(time)));
            elapsed[run] = time;
        }
        const Sample &sample = *samples[size_t(seq)];
        const QJsonArray values = message["values"].toArray();
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(message["active"].toArray()[k].toBool(), sample.present[size_t(k)]);
            if (sample.present[size_t(k)])
                QCOMPARE(float(values[k].toDouble()), sample.value[size_t(k)]);
            else
                QVERIFY(values[k].isNull());
        }
        QCOMPARE(message["pk1"].toInt(), int(sample.pk1));
        QCOMPARE(message["pk2"].toInt(), int(sample.pk2));
        QCOMPARE(message["elapsed"].toDouble(), sample.time);
        QCOMPARE(message["time"].toString(), isoUtc(sample.utcMs));
    }
    for (const QString &run : order)
        QCOMPARE(due[run], qint64(byRun[run].size()));
    if (runs)
        *runs = order;
}
