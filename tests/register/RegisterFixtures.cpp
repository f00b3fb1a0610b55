/*
 * Builds the shared inputs of the register tests: three rows made from one sample and one choice
 * changed between appends, the header saved with them, and golden files read from the source tree.
 */
#include "RegisterFixtures.h"

#include "Registration.h"

#include <QFile>

RegisterStore threeRows(bool channel1Active, std::optional<bool> continuous)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 10));
    RegisterStore store;
    RegisterSample sample{1.5,       {12.3456f, 200.5f, 359.99997f}, {true, channel1Active, true}, false, false, now,
                          continuous};
    RegisterChoice choice;
    store.append(registerRow(sample, choice));

    // Fields not set again carry over from the first row, so all three rows keep the same
    // wall-clock time.
    sample.measTime = 1.75;
    sample.shown = {-0.25f, 0.03125f, 100.0f};
    sample.pk1State = true;
    choice.pk1 = choice.pk2 = true;
    store.append(registerRow(sample, choice));

    sample.measTime = 1234.5678;
    sample.shown = {7.0f, 8.5f, std::nullopt};
    // The reset drops the PK columns chosen for the second row, so only the date and time columns
    // are added.
    choice = RegisterChoice();
    choice.date = choice.time = true;
    store.append(registerRow(sample, choice));
    return store;
}

RegisterFileInfo threeRowsInfo()
{
    RegisterFileInfo info;
    info.deviceTypeName = QStringLiteral("KX520S");
    info.periodMs = 100;
    info.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    return info;
}

QByteArray golden(const QString &name)
{
    QFile file(QStringLiteral(KX_SOURCE_DIR "/tests/data/register/") + name);
    // A missing golden file yields a message naming it, so a comparison fails instead of matching
    // empty output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing golden file " + name.toUtf8());
}
