#pragma once

// The least the station's work can cost on its engine: a bare client that records every statement the
// station's connection runs, with its bound values, and runs the same statements with the same values in
// the same order on its own session on a copy of the database, each text prepared once, every value of
// every row read as the engine gives it.

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <map>

enum class Step { Lookup, Confirmation };

class Floor {
public:
    struct Cost {
        qint64 ns = 0;
        int count = 0;
    };

    virtual ~Floor() = default;

    // The station's statements are recorded as the step's until stopRecording().
    virtual void startRecording(Step step) = 0;
    virtual void stopRecording() = 0;
    // The time recording took since the last call, which the station's time must not count.
    virtual qint64 takeRecordingNs() = 0;
    // Runs the step's recorded statements and forgets them; answers the time taken in ms.
    virtual double replay(Step step) = 0;
    // Fills plans, for the texts the engine can explain without values.
    virtual void explain() = 0;

    std::map<QByteArray, Cost> costs;        // per text, over the whole run
    std::map<QByteArray, int> stationReuse;  // per text: most runs of one station statement (where known)
    std::map<QByteArray, QStringList> plans; // per text: the plan's steps that read a whole table
    qint64 recorded = 0;                     // statements recorded
    int unreadable = 0;                      // recorded statements whose values could not be read back
    int failed = 0;                          // statements the floor's engine refused
};
