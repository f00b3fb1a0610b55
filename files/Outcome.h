#pragma once

#include <QString>

#include <utility>

/// What a piece of work that can fail came to: done, or not done with why in words the user
/// can be shown. `cancelled` when the user stopped it, which needs no words.
struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString reason;

    static Outcome done() { return {true, false, {}}; }
    static Outcome failed(QString reason) { return {false, false, std::move(reason)}; }
    static Outcome stopped() { return {false, true, {}}; }
};

/// The same for work that yields a value: `value` holds it when done.
template <class T> struct OutcomeOf : Outcome {
    T value{};

    static OutcomeOf done(T value)
    {
        OutcomeOf outcome;
        outcome.ok = true;
        outcome.value = std::move(value);
        return outcome;
    }
    static OutcomeOf failed(QString reason)
    {
        OutcomeOf outcome;
        outcome.reason = std::move(reason);
        return outcome;
    }
    static OutcomeOf stopped()
    {
        OutcomeOf outcome;
        outcome.cancelled = true;
        return outcome;
    }
};
