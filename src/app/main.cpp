#include "app/CommandLine.h"
#include "app/TApplication.h"
#include "main/TMainForm.h"

#include <QFile>

#include <csignal>
#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    using palcut::app::QtOptions;
    using palcut::app::readCommandLine;

    // --help and --version are answered before Qt starts: they need no display.
    if (const auto early = readCommandLine(argc, argv, QtOptions::Present, std::cout, std::cerr); early.exitStatus)
        return *early.exitStatus;

    // A write past the file size limit (ulimit -f) fails with EFBIG and is
    // reported and taken back like any failed save, instead of the signal
    // ending the window with files half written.
    std::signal(SIGXFSZ, SIG_IGN);
    palcut::app::TApplication app(argc, argv);
    const auto options = readCommandLine(argc, argv, QtOptions::Removed, std::cout, std::cerr);
    if (options.exitStatus)
        return *options.exitStatus;
    return app.run([](palcut::main::Dialogs& dialogs) { return std::make_unique<palcut::main::TMainForm>(dialogs); },
                   options.file.empty() ? QString() : QFile::decodeName(options.file.c_str()));
}
