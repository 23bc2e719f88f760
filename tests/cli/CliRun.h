#pragma once

// qp715-cli as a user or a script runs it, for the console's tests.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/TestPaths.h"

struct Result {
    int status = -1;
    std::string output;  // standard output and standard error together
};

inline CChildProcess StartCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QP715_CLI);
    return CChildProcess(std::move(arguments), {}, CChildProcess::Errors::WithOutput);
}

// qp715-cli with these arguments, until it ends by itself.
inline Result RunCli(const std::vector<std::string>& arguments) {
    CChildProcess cli = StartCli(arguments);
    Result result;
    result.output = cli.ReadToEnd();
    result.status = cli.Wait();
    return result;
}

// qp715-cli with these arguments until it has printed the text, then ended with Ctrl-C as a user
// ends it: the run waits for what it expects, not for the clock.
inline Result RunCliUntil(const std::vector<std::string>& arguments, const std::string& text) {
    CChildProcess cli = StartCli(arguments);
    cli.ReadUntil(text);
    Result result;
    result.status = cli.End(SIGINT);
    result.output = cli.ReadToEnd();
    return result;
}

inline std::string ProfileName() {
    return TestScopedName("qp715-cli-test");
}

inline std::string ScenarioPath() {
    return ::testing::TempDir() + "/" + ProfileName() + ".scn";
}

// A scenario file of the running test's own, holding this text; removed when the test ends.
inline std::string ScenarioFile(const std::string& text) {
    const std::string path = ScenarioPath();
    std::ofstream(path) << text;
    return path;
}

class Cli : public ::testing::Test {
  protected:
    ~Cli() override {
        std::error_code error;
        std::filesystem::remove(ScenarioPath(), error);
    }
};

// qp715-cli on the simulator with that scenario and the test's own profile, until it has printed
// the text.
inline Result RunOnScenarioUntil(const std::string& scenario, std::vector<std::string> arguments,
                                 const std::string& text) {
    arguments.insert(arguments.end(),
                     {"--simulate=" + ScenarioFile(scenario), "--profile", ProfileName()});
    return RunCliUntil(arguments, text);
}
