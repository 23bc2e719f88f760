#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/Els62Simulator.h"

// A running simulator built from scenario text, for tests that talk to it over a real pty.
inline std::unique_ptr<sim::CEls62Simulator> StartSimulator(const std::string& scenarioText = "") {
    const sim::ScenarioResult parsed = sim::ParseScenario(scenarioText);
    EXPECT_TRUE(parsed.scenario) << parsed.error;
    auto simulator =
        std::make_unique<sim::CEls62Simulator>(parsed.scenario.value_or(sim::Scenario{}));
    std::string error;
    EXPECT_TRUE(simulator->Start(&error)) << error;
    return simulator;
}
