#pragma once

#include "data/extract/samplesource.h"

#include <QString>
#include <functional>
#include <memory>

// Shared by the extraction tests: a full dump of the store, and a sample source that can be
// told to fail, hand back other rows or go slowly at one step.
namespace extracttest {

// Every table's definition and rows, in a stable order.
QString dumpStore();

class ScriptedSource : public extract::Source {
public:
    explicit ScriptedSource(const QString& samplePath) : m_sample(samplePath) {}

    // Called for every step; returning a result replaces the sample's, throwing makes the step fail.
    std::function<std::unique_ptr<extract::Result>(const extract::Step&)> override_;
    int connects = 0;
    QString server;
    QString database;

    void setServer(const QString& s) override { server = s; }
    void setDatabase(const QString& d) override { database = d; }
    void connect() override
    {
        ++connects;
        m_sample.connect();
    }
    bool isOpen() const override { return m_sample.isOpen(); }
    std::unique_ptr<extract::Result> open(const extract::Step& step) override
    {
        if (override_)
            if (auto r = override_(step))
                return r;
        return m_sample.open(step);
    }

private:
    extract::SampleSource m_sample;
};

// A result that waits a little before every row, so a user can stop it.
std::unique_ptr<extract::Result> slowResult(int rows, int microsecondsPerRow);

} // namespace extracttest
