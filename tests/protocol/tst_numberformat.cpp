/*
 * Tests the number helpers: rounding at a chosen power-of-ten digit, general formatting, rewriting
 * decimal points as commas, reading typed input against a NumberLimits, and describing the
 * accepted values. init makes Polish the default locale before every test and cleanup puts the C
 * locale back after it. Every expected comma relies on that order. The typed-number rows are built
 * once per locale, so each parsing case is checked under both a Polish and a US English default.
 */
#include "NumberFormat.h"

#include <QLocale>
#include <QtTest>
#include <cmath>
#include <limits>

// QTest can use NumberLimits as a column type and in QFETCH only once it is declared as a
// metatype.
Q_DECLARE_METATYPE(NumberLimits)

class NumberFormatTest : public QObject {
    Q_OBJECT

private slots:
    // The Polish default makes the comma the decimal separator that the expected texts below
    // contain.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    // Restores the C locale so that one test's default does not leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void roundDecimal_data();
    void roundDecimal();
    void formatGeneral_data();
    void formatGeneral();
    void formatGeneralFollowsTheLocale();
    void decimalComma();
    void typedNumber_data();
    void typedNumber();
    void acceptedValues();
};

namespace {

// The rows expect a roundTo of -3 to keep thousandths, so "12,3456" reads as 12.346. Zero is
// allowed here.
const NumberLimits kTurn{
    .field = "Próg", .lowest = 0, .highest = 360, .unit = "°", .whole = false, .roundTo = -3, .zeroRefused = false};
// Whole numbers from 0 to 9 with no rounding digit; this is the one limit set that exercises the
// whole-number refusal.
const NumberLimits kDigit{
    .field = "Cyfra", .lowest = 0, .highest = 9, .unit = {}, .whole = true, .roundTo = {}, .zeroRefused = false};
// A range on both sides of zero with zero refused, which catches both a typed 0 and input that
// rounds to 0 at thousandths.
const NumberLimits kFactor{
    .field = "Mnożnik", .lowest = -10, .highest = 10, .unit = {}, .whole = false, .roundTo = -3, .zeroRefused = true};

} // namespace

void NumberFormatTest::roundDecimal_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("digit");
    QTest::addColumn<double>("expected");
    // The digit is the power of ten of the last kept place: -3 keeps thousandths, 0 keeps units
    // and 2 keeps hundreds, so 1250 becomes 1200.
    QTest::newRow("thousandths") << 12.34567 << -3 << 12.346;
    // The rows expect ties to go to the even neighbour: 0.0125 becomes 0.01, 0.0375 becomes 0.04,
    // 2.5 becomes 2 and 3.5 becomes 4.
    QTest::newRow("half to even, down") << 0.0125 << -2 << 0.01;
    QTest::newRow("half to even, up") << 0.0375 << -2 << 0.04;
    QTest::newRow("whole half down") << 2.5 << 0 << 2.0;
    QTest::newRow("whole half up") << 3.5 << 0 << 4.0;
    QTest::newRow("negative") << -1.2345 << -3 << -1.234;
    QTest::newRow("hundreds") << 1250.0 << 2 << 1200.0;
}

void NumberFormatTest::roundDecimal()
{
    QFETCH(double, x);
    QFETCH(int, digit);
    QFETCH(double, expected);
    // For doubles, QCOMPARE uses a fuzzy comparison rather than exact equality.
    QCOMPARE(RoundDecimal(x, digit), expected);
}

void NumberFormatTest::formatGeneral_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    // The rows show fixed notation down to 0.00001 and at most 15 significant digits, and an E
    // exponent below that or from 16 integer digits on.
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole") << 1.0 << "1";
    QTest::newRow("fraction") << 12.346 << "12,346";
    // Widened to double, the float carries a binary tail (row 70 prints it as 12,3459997177124).
    // Rounding at thousandths first removes that tail.
    QTest::newRow("float tail rounded away") << RoundDecimal(12.346f, -3) << "12,346";
    QTest::newRow("float unrounded") << double(12.346f) << "12,3459997177124";
    QTest::newRow("negative") << -0.5 << "-0,5";
    QTest::newRow("smallest fixed") << 0.00001 << "0,00001";
    // The exponent is written with no plus sign and no leading zeros.
    QTest::newRow("exponent below") << 0.000001 << "1E-6";
    QTest::newRow("exponent with fraction") << 0.0000015 << "1,5E-6";
    QTest::newRow("15 integer digits") << 123456789012345.0 << "123456789012345";
    // Sixteen integer digits switch to exponent form, cut to 15 significant digits with the last
    // digit rounded up.
    QTest::newRow("16 integer digits") << 1234567890123456.0 << "1,23456789012346E15";
    QTest::newRow("hundredths") << RoundDecimal(123.456, -2) << "123,46";
    QTest::newRow("trailing zeros of a whole") << 1200.0 << "1200";
    // Not-a-number and infinity are written in capitals, and infinity keeps its sign.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << "-INF";
}

void NumberFormatTest::formatGeneral()
{
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(FormatGeneral(x), text);
}

void NumberFormatTest::formatGeneralFollowsTheLocale()
{
    // This overrides the Polish default set by init, which shows that the decimal separator comes
    // from the default locale.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(FormatGeneral(2.5), QString("2.5"));
}

void NumberFormatTest::decimalComma()
{
    // Every point becomes a comma, and text without points comes back unchanged.
    QCOMPARE(DecimalComma("1.5 2.25"), QString("1,5 2,25"));
    QCOMPARE(DecimalComma("abc"), QString("abc"));
}

void NumberFormatTest::typedNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<NumberLimits>("limits");
    QTest::addColumn<double>("value"); ///< NaN: refused
    QTest::addColumn<QString>("reason");
    // A NaN in the value column marks a row that must be refused; typedNumber tests for it with
    // std::isnan because NaN never compares equal.
    const double refused = std::numeric_limits<double>::quiet_NaN();
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Each row is added under both locales: a point and a comma are both accepted whichever locale
    // is the default, while a group separator is refused even under English.
    for (const QLocale &locale : {polish, english}) {
        const QString in = QLocale::languageToString(locale.language());
        const auto row = [&](const char *name, const char *typed, const NumberLimits &limits, double value,
                             const char *reason = "") {
            // The language goes into the row name so that the names stay unique across the two
            // passes.
            QTest::addRow("%s, %s", name, qPrintable(in))
                << QString(typed) << locale << limits << value << QString(reason);
        };
        row("comma", "1,5", kTurn, 1.5);
        row("point", "1.5", kTurn, 1.5);
        row("blanks around", " 12,5 ", kTurn, 12.5);
        row("rounded to thousandths", "12,3456", kTurn, 12.346);
        row("lowest", "0", kTurn, 0);
        row("highest", "360", kTurn, 360);
        // 360,0004 rounds to 360.000 at thousandths and so falls inside the range, while 360,001
        // stays above it.
        row("rounded onto the highest", "360,0004", kTurn, 360);
        row("above", "360,001", kTurn, refused, "„360,001” jest poza zakresem.");
        row("below", "-0,001", kTurn, refused, "„-0,001” jest poza zakresem.");
        row("letters", "abc", kTurn, refused, "„abc” nie jest liczbą.");
        row("trailing letter", "12a", kTurn, refused, "„12a” nie jest liczbą.");
        row("two separators", "1,2.5", kTurn, refused, "„1,2.5” nie jest liczbą.");
        // The reason is matched only as a substring; the default empty reason matches any refusal.
        row("group separator", "1,000.5", kTurn, refused, "nie jest liczbą.");
        // Blank input trims to nothing and gets its own reason.
        row("nothing", " ", kTurn, refused, "nie wpisano wartości.");
        row("infinite", "inf", kTurn, refused, "„inf” nie jest liczbą.");
        row("whole", "7", kDigit, 7);
        row("fraction where whole", "7,5", kDigit, refused, "„7,5” nie jest liczbą całkowitą.");
        row("whole above", "10", kDigit, refused, "„10” jest poza zakresem.");
        row("factor", "-2,5", kFactor, -2.5);
        row("factor 0", "0", kFactor, refused, "„0” jest niedozwolone.");
        // 0,0004 lies inside the range but rounds to 0, so the zero refusal applies after
        // rounding.
        row("factor rounding to 0", "0,0004", kFactor, refused, "„0,0004” po zaokrągleniu daje 0");
    }
}

void NumberFormatTest::typedNumber()
{
    QFETCH(QString, typed);
    QFETCH(QLocale, locale);
    QFETCH(NumberLimits, limits);
    QFETCH(double, value);
    QFETCH(QString, reason);
    // The locale is set per row, and cleanup restores the C locale afterwards.
    QLocale::setDefault(locale);
    const TypedNumber number = ReadTypedNumber(typed, limits);
    if (std::isnan(value)) {
        QVERIFY(!number.value);
        // The field, why, and what it takes.
        QVERIFY2(number.refusal.startsWith(limits.field + ": ") && number.refusal.contains(reason) &&
                     number.refusal.endsWith("\n" + AcceptedValues(limits) + "."),
                 qPrintable(number.refusal));
    } else {
        // The refusal text becomes the failure message if an accepted row is refused.
        QVERIFY2(number.value, qPrintable(number.refusal));
        QCOMPARE(*number.value, value);
        QVERIFY(number.refusal.isEmpty());
    }
}

void NumberFormatTest::acceptedValues()
{
    // The unit follows the highest value directly, so a unit that needs a space (" ms" below)
    // carries it itself.
    QCOMPARE(AcceptedValues(kTurn), QString("Dozwolone wartości: od 0 do 360°"));
    QCOMPARE(AcceptedValues(kDigit), QString("Dozwolone wartości: od 0 do 9, liczby całkowite"));
    const NumberLimits narrow{.field = "x",
                              .lowest = -0.5,
                              .highest = 2.5,
                              .unit = " ms",
                              .whole = false,
                              .roundTo = {},
                              .zeroRefused = true};
    // The bounds are formatted with the Polish comma, and zeroRefused adds the closing exclusion
    // of 0.
    QCOMPARE(AcceptedValues(narrow), QString("Dozwolone wartości: od -0,5 do 2,5 ms, oprócz 0"));
}

// No application object is created, since these tests need only QLocale and no event loop.
QTEST_APPLESS_MAIN(NumberFormatTest)
#include "tst_numberformat.moc"
