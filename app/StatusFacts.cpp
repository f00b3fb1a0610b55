/*
 * Turns one snapshot of StatusFacts into the status line's texts, each flagged when it is an
 * alert. statusParts appends the parts in a fixed order, building the connection and sampling
 * texts through small helpers and formatting counts and byte sizes in the default QLocale.
 * Optional parts are appended only when their fact is set.
 */
#include "StatusFacts.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// A mark, not words: the line must fit the window's width.
QString unsavedMark(bool unsaved)
{
    return unsaved ? QStringLiteral("*") : QString();
}

// The instrument is named only while connected or awaited; NotConnected leaves the switch and
// shares the final return with any other value.
QString connection(const StatusFacts &facts)
{
    QString text = facts.port.isEmpty() ? QStringLiteral("brak portu") : facts.port;
    if (!facts.instrument.isEmpty() && facts.connection != StatusFacts::Connection::NotConnected)
        text += QStringLiteral(" ") + facts.instrument;
    switch (facts.connection) {
    case StatusFacts::Connection::Connected:
        return text + QStringLiteral(": połączono");
    case StatusFacts::Connection::Awaited:
        return text + QStringLiteral(": czekam na urządzenie");
    case StatusFacts::Connection::NotConnected:
        break;
    }
    return text + QStringLiteral(": nie połączono");
}

QString sampling(const StatusFacts &facts)
{
    if (!facts.sampling)
        return QStringLiteral("próbkowanie zatrzymane");
    const QString mode =
        facts.continuous ? QStringLiteral("ciągłe") : QStringLiteral("co %1 ms").arg(facts.periodMs);
    return mode + QStringLiteral(", %1 próbek/s").arg(QLocale().toString(facts.samplesPerSecond, 'f', 0));
}

QString gigabytes(qint64 bytes)
{
    // Decimal gigabytes to one digit: 1'500'000'000 bytes read as 1.5 GB, with the default
    // locale's decimal separator.
    return QLocale().toString(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

} // namespace

QList<StatusPart> statusParts(const StatusFacts &facts)
{
    const QLocale locale;
    QList<StatusPart> parts;
    // Only a connection still awaited is an alert; a part built from its text alone, like
    // sampling, never is.
    parts.append({connection(facts), facts.connection == StatusFacts::Connection::Awaited});
    parts.append({sampling(facts)});
    parts.append({QStringLiteral("wykres%1: %2 pkt%3")
                      .arg(facts.recording ? QStringLiteral(" (nagrywa)") : QString(),
                           locale.toString(facts.chartPoints), unsavedMark(facts.chartUnsaved))});
    parts.append({QStringLiteral("tabela: %1 wierszy%2")
                      .arg(locale.toString(facts.registerRows), unsavedMark(facts.registerUnsaved))});
    if (!facts.schedule.isEmpty())
        parts.append({facts.schedule});
    if (facts.journalOn)
        parts.append({QStringLiteral("zabezpieczanie: tak")});
    else
        parts.append({QStringLiteral("zabezpieczanie wyłączone: ") + facts.journalProblem, true});
    if (facts.publishing) {
        const QString waiting = QStringLiteral(", czeka %1").arg(locale.toString(facts.brokerWaiting));
        if (!facts.brokerProblem.isEmpty())
            parts.append({QStringLiteral("MQTT: ") + facts.brokerProblem + waiting, true});
        else
            parts.append({(facts.brokerConnected ? QStringLiteral("MQTT: połączono") : QStringLiteral("MQTT: łączenie")) +
                          waiting});
    }
    // A zero limit turns this part off; free space is added only when known.
    if (facts.keptRunsLimit > 0 && facts.keptRunsBytes > facts.keptRunsLimit) {
        const QString free = facts.freeDiskBytes ? QStringLiteral(", wolne %1").arg(gigabytes(*facts.freeDiskBytes))
                                                 : QString();
        parts.append({QStringLiteral("zachowane przebiegi: %1 (limit %2%3) – usuń zbędne: Program → Otwórz zapisany "
                                     "przebieg...")
                          .arg(gigabytes(facts.keptRunsBytes), gigabytes(facts.keptRunsLimit), free),
                      true});
    }
    // A problem with the growing file replaces its name, so the two never show together; the name
    // is shown without its folder.
    if (!facts.liveFileProblem.isEmpty())
        parts.append({QStringLiteral("zapis na bieżąco: ") + facts.liveFileProblem, true});
    else if (!facts.liveFile.isEmpty())
        parts.append({QStringLiteral("na bieżąco do: ") + QFileInfo(facts.liveFile).fileName()});
    if (facts.keptRunsRemoved > 0)
        parts.append({QStringLiteral("usunięte przebiegi: %1 (zob. COM_debugger)").arg(facts.keptRunsRemoved)});
    if (facts.freeDiskBytes) {
        // A day at the present pace: 200 samples/s gives 200 × 86400 × 12 = 207,360,000 bytes,
        // under LeastFreeDiskBytes, so the fixed floor decides; 1000 samples/s gives 1,036,800,000
        // bytes and the day decides. The day counts only while sampling.
        const double perDay = facts.samplesPerSecond * 86400 * double(DiskBytesPerSample);
        if (*facts.freeDiskBytes < LeastFreeDiskBytes || (facts.sampling && double(*facts.freeDiskBytes) < perDay))
            parts.append({QStringLiteral("mało miejsca na dysku: wolne %1").arg(gigabytes(*facts.freeDiskBytes)), true});
    }
    if (!facts.lastSaved.isEmpty())
        parts.append({QStringLiteral("zapisano: ") + QFileInfo(facts.lastSaved).fileName()});
    return parts;
}
